#pragma once

// The text forms of the typed values of QvXMLDocument: how each type is
// written, and the rules by which a text is read back.

#include <cstdint>
#include <string>

namespace qv::utils {

// Written as a standard output stream writes them by default: integers in
// decimal (8-bit values as numbers), floating point with at most 6
// significant digits, bool as "true" or "false". `long` and `unsigned long`
// are written as their low 32 bits.
std::string FormatValue(char value);
std::string FormatValue(unsigned char value);
std::string FormatValue(short value);
std::string FormatValue(unsigned short value);
std::string FormatValue(int value);
std::string FormatValue(unsigned int value);
std::string FormatValue(long value);
std::string FormatValue(unsigned long value);
std::string FormatValue(float value);
std::string FormatValue(double value);
std::string FormatValue(bool value);

// How a read went: accepted, a text of the wrong form, or a number out of
// the type's range.
enum class ReadOutcome { kAccepted, kBadForm, kOutOfRange };

// The integer text rule: only minus signs and digits (the empty text too);
// an optional leading minus, then the digits up to the first non-digit,
// accumulated modulo 2^32 (no digits give 0).
bool ReadInteger(const std::string& text, uint32_t& value);
// The floating-point text rule: only minus signs, points and digits; the
// longest leading part that reads as a number (none gives 0).
bool ReadFloating(const std::string& text, double& value);
// Exactly "true"/"1" or "false"/"0".
bool ReadBoolean(const std::string& text, bool& value);

// The typed reads; `value` is written only when the read is accepted.
ReadOutcome ReadValue(const std::string& text, char& value);
ReadOutcome ReadValue(const std::string& text, unsigned char& value);
ReadOutcome ReadValue(const std::string& text, short& value);
ReadOutcome ReadValue(const std::string& text, unsigned short& value);
ReadOutcome ReadValue(const std::string& text, int& value);
ReadOutcome ReadValue(const std::string& text, unsigned int& value);
ReadOutcome ReadValue(const std::string& text, long& value);
ReadOutcome ReadValue(const std::string& text, unsigned long& value);
ReadOutcome ReadValue(const std::string& text, float& value);
ReadOutcome ReadValue(const std::string& text, double& value);
ReadOutcome ReadValue(const std::string& text, bool& value);

// The failure texts of a read of an attribute (`name` is the attribute's
// name) or of an element's value (`name` is the element's tag name).
struct ReadTexts {
  const char* attributeForm;
  const char* attributeRange;
  const char* elementForm;
  const char* elementRange;
};
ReadTexts TextsOf(char);
ReadTexts TextsOf(unsigned char);
ReadTexts TextsOf(short);
ReadTexts TextsOf(unsigned short);
ReadTexts TextsOf(int);
ReadTexts TextsOf(unsigned int);
ReadTexts TextsOf(long);
ReadTexts TextsOf(unsigned long);
ReadTexts TextsOf(float);
ReadTexts TextsOf(double);
ReadTexts TextsOf(bool);

// Fills one of the texts above: every "%s" becomes `name`.
std::string FillText(const char* text, const std::string& name);

}  // namespace qv::utils
