/*
 * Turns typed values into text and back, independent of the process's locale. Numbers are written
 * through one stream template. On the way back the ReadValue overloads hand the text to
 * ReadInteger, ReadFloating or ReadBoolean; integers are gathered as 32 unsigned bits first and
 * then compared with the limits of the target type. The outcome keeps a bad form apart from a bad
 * range, matching the two kinds of message that TextsOf supplies for each type, and FillText puts
 * the name into such a message.
 */
#include "XmlValueText.h"

#include <locale.h>

#include <cstdlib>
#include <locale>
#include <sstream>

namespace qv::utils {

namespace {

template <typename T>
std::string Stream(T value) {
  std::ostringstream stream;
  // A new stream takes the global locale, which could group digits or use a decimal comma; the
  // classic one keeps 1234567 free of separators.
  stream.imbue(std::locale::classic());
  stream << value;
  return stream.str();
}

// Reinterprets the 32 bits as two's complement: "-1" arrives as 4294967295 and becomes -1, while
// "4294967295" gives -1 as well.
bool ReadSigned(const std::string& text, int32_t& value) {
  uint32_t bits;
  if (!ReadInteger(text, bits)) {
    return false;
  }
  value = static_cast<int32_t>(bits);
  return true;
}

template <typename T>
ReadOutcome ReadSignedIn(const std::string& text, T& value, int32_t low, int32_t high) {
  int32_t read;
  if (!ReadSigned(text, read)) {
    return ReadOutcome::kBadForm;
  }
  // The limits apply to the number after its reduction to 32 bits. For a char, "200" is out of
  // range and `value` keeps its old content.
  if (read < low || read > high) {
    return ReadOutcome::kOutOfRange;
  }
  value = static_cast<T>(read);
  return ReadOutcome::kAccepted;
}

template <typename T>
ReadOutcome ReadUnsignedIn(const std::string& text, T& value, uint32_t high) {
  uint32_t read;
  if (!ReadInteger(text, read)) {
    return ReadOutcome::kBadForm;
  }
  // A minus sign is not a form error here: "-1" has become 4294967295, which is out of range for 8
  // and 16 bits but accepted where `high` is UINT32_MAX.
  if (read > high) {
    return ReadOutcome::kOutOfRange;
  }
  value = static_cast<T>(read);
  return ReadOutcome::kAccepted;
}

// The 32-bit types use these texts for both form and range; the narrower ones have range texts of
// their own.
constexpr const char* kAttributeLong = "Attribute \"%s\" must be a long integer value";
constexpr const char* kAttributeUnsignedLong = "Attribute \"%s\" must be an unsigned long integer value";
constexpr const char* kElementLong = "Element \"%s\" must be a long integer value.";
constexpr const char* kElementUnsignedLong = "Element \"%s\" must be an unsigned long integer value.";

}  // namespace

// Without the cast the stream would write a character: 65 would come out as "A" instead of "65".
std::string FormatValue(char value) { return Stream(static_cast<int>(value)); }
std::string FormatValue(unsigned char value) { return Stream(static_cast<unsigned int>(value)); }
std::string FormatValue(short value) { return Stream(value); }
std::string FormatValue(unsigned short value) { return Stream(value); }
std::string FormatValue(int value) { return Stream(value); }
std::string FormatValue(unsigned int value) { return Stream(value); }
std::string FormatValue(long value) { return Stream(static_cast<int32_t>(value)); }
std::string FormatValue(unsigned long value) { return Stream(static_cast<uint32_t>(value)); }
std::string FormatValue(float value) { return Stream(value); }
std::string FormatValue(double value) { return Stream(value); }
std::string FormatValue(bool value) { return value ? "true" : "false"; }

bool ReadInteger(const std::string& text, uint32_t& value) {
  // This tests the character set, not the order, so a minus may stand anywhere. The loop below
  // stops at a later one: "12-3" gives 12 and "--5" gives 0.
  if (text.find_first_not_of("-0123456789") != std::string::npos) {
    return false;
  }
  size_t at = 0;
  bool negative = !text.empty() && text[0] == '-';
  if (negative) {
    at = 1;
  }
  uint32_t accumulated = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    accumulated = accumulated * 10u + static_cast<uint32_t>(text[at] - '0');
  }
  // Unsigned subtraction wraps by definition, so "-5" yields 4294967291, the bit pattern of -5.
  value = negative ? 0u - accumulated : accumulated;
  return true;
}

bool ReadFloating(const std::string& text, double& value) {
  // Exponents, plus signs and blanks are refused here, before strtod_l could accept them.
  if (text.find_first_not_of("-.0123456789") != std::string::npos) {
    return false;
  }
  // The C library's conversion, independent of the process's locale.
  static locale_t classic = newlocale(LC_ALL_MASK, "C", nullptr);
  // No end pointer is passed, so an unread tail goes unnoticed: "1.2.3" gives 1.2.
  value = strtod_l(text.c_str(), nullptr, classic);
  return true;
}

// The comparison is exact, so "True" or a text with blanks around it fails and leaves `value`
// alone.
bool ReadBoolean(const std::string& text, bool& value) {
  if (text == "true" || text == "1") {
    value = true;
    return true;
  }
  if (text == "false" || text == "0") {
    value = false;
    return true;
  }
  return false;
}

ReadOutcome ReadValue(const std::string& text, char& value) { return ReadSignedIn(text, value, -128, 127); }
ReadOutcome ReadValue(const std::string& text, unsigned char& value) { return ReadUnsignedIn(text, value, 255); }
ReadOutcome ReadValue(const std::string& text, short& value) { return ReadSignedIn(text, value, -32768, 32767); }
ReadOutcome ReadValue(const std::string& text, unsigned short& value) { return ReadUnsignedIn(text, value, 65535); }
// These limits span all of int32_t, so kOutOfRange cannot occur; an overlong number wraps instead.
ReadOutcome ReadValue(const std::string& text, int& value) { return ReadSignedIn(text, value, INT32_MIN, INT32_MAX); }
ReadOutcome ReadValue(const std::string& text, unsigned int& value) { return ReadUnsignedIn(text, value, UINT32_MAX); }
ReadOutcome ReadValue(const std::string& text, long& value) { return ReadSignedIn(text, value, INT32_MIN, INT32_MAX); }
ReadOutcome ReadValue(const std::string& text, unsigned long& value) { return ReadUnsignedIn(text, value, UINT32_MAX); }
ReadOutcome ReadValue(const std::string& text, float& value) {
  double read;
  if (!ReadFloating(text, read)) {
    return ReadOutcome::kBadForm;
  }
  value = static_cast<float>(read);
  return ReadOutcome::kAccepted;
}
ReadOutcome ReadValue(const std::string& text, double& value) {
  // The target can be passed straight through, since ReadFloating writes to it only on success.
  return ReadFloating(text, value) ? ReadOutcome::kAccepted : ReadOutcome::kBadForm;
}
ReadOutcome ReadValue(const std::string& text, bool& value) {
  return ReadBoolean(text, value) ? ReadOutcome::kAccepted : ReadOutcome::kBadForm;
}

// The argument serves only to select the overload by its type; its value is ignored. That is why
// other overloads can forward with int(), 0u or 0.0f.
ReadTexts TextsOf(char) {
  return {kAttributeLong, "Attribute \"%s\" must have a value within -128 to 127.", kElementLong,
          "Element \"%s\" must be within -128 to 127."};
}
ReadTexts TextsOf(unsigned char) {
  return {kAttributeUnsignedLong, "Attribute \"%s\" must have a value within 0 to 255.", kElementUnsignedLong,
          "Element \"%s\" must be within 0 to 255."};
}
ReadTexts TextsOf(short) {
  return {kAttributeLong, "Attribute \"%s\" must have a value within -37768 to 32767.", kElementLong,
          "Element \"%s\" must be within -32768 to 32767."};
}
ReadTexts TextsOf(unsigned short) {
  return {kAttributeUnsignedLong, "Attribute \"%s\" must have a value within 0 to 65535.", kElementUnsignedLong,
          "Element \"%s\" must be within 0 to 65535."};
}
ReadTexts TextsOf(int) { return {kAttributeLong, kAttributeLong, kElementLong, kElementLong}; }
ReadTexts TextsOf(unsigned int) {
  return {kAttributeUnsignedLong, kAttributeUnsignedLong, kElementUnsignedLong, kElementUnsignedLong};
}
ReadTexts TextsOf(long) { return TextsOf(int()); }
ReadTexts TextsOf(unsigned long) { return TextsOf(0u); }
ReadTexts TextsOf(float) {
  return {"Attribute \"%s\" must be a floating point value", "Attribute \"%s\" must be a floating point value",
          "Element \"%s\" must be a floating poing value.", "Element \"%s\" must be a floating poing value."};
}
ReadTexts TextsOf(double) { return TextsOf(0.0f); }
ReadTexts TextsOf(bool) {
  return {"Attribute \"%s\" must be a Boolean value", "Attribute \"%s\" must be a Boolean value",
          "Element \"%s\" must be a Boolean value.", "Element \"%s\" must be a Boolean value."};
}

std::string FillText(const char* text, const std::string& name) {
  std::string filled;
  for (const char* at = text; *at; ++at) {
    // Looking one character ahead is fine at the end of the text, where at[1] is the terminator.
    // The inserted name is not scanned again, so a "%s" inside it stays as it is, and a lone
    // percent sign is copied.
    if (at[0] == '%' && at[1] == 's') {
      filled += name;
      ++at;
    } else {
      filled += *at;
    }
  }
  return filled;
}

}  // namespace qv::utils
