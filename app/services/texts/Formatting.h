#pragma once

#include <cstdint>
#include <string>

// Fixed-width number texts of the camera commands, a reply's hexadecimal
// dump, digit characters, the wrapping of the frame information text and the
// scale conversions of the current frame source.
namespace KGRAB {

// The number's text brought to `width` characters: up to ten "0" put in
// front when it is shorter, only its last `width` characters when longer.
// FormatHexPadded: hexadecimal of the 16-bit value; FormatHexPadded2: of the
// byte; FormatHexPadded3: of the 32-bit value; FormatDecPadded: the decimal
// text (zeros go in front of a sign: -5 in 3 gives "0-5").
std::string FormatHexPadded(int16_t value, int16_t width);
std::string FormatHexPadded2(uint8_t value, int16_t width);
std::string FormatHexPadded3(int32_t value, int16_t width);
std::string FormatDecPadded(int32_t value, int16_t width);

// Each of the first maxChars characters as two hexadecimal digits and a
// blank (Windows-1252 codes): ":v" gives "3A 76 ".
std::string HexDumpText(const std::string& text, int32_t maxChars);

// The digit of n And 15, never above "9"; NibbleText: the digits of n \ 16
// and n And 15 (0xAB gives "99").
std::string DigitChar(int32_t n);
std::string NibbleText(int32_t n);

// The character widths of the info text (gaInfoTextCharWidth).
void InitInfoTextTable();
// The sum of the characters' widths minus 0.49.
double InfoTextWidth(const std::string& text);
// The word with a blank put before each character that would make its piece
// wider than maxWidth.
std::string BreakLongWord(const std::string& word, int16_t maxWidth);
// The text with its words wider than maxWidth broken by BreakLongWord.
std::string WrapInfoText(const std::string& text, int16_t maxWidth);

// Sizes and times between the camera's scale modes (factors X and Y of the
// current frame source); divisions round halves to even.
int32_t MulScaleX(int32_t value);
int32_t MulScaleY(int32_t value);
int32_t DivScaleX(int32_t value);
int32_t DivScaleY(int32_t value);
int32_t MulCompressionX2(int32_t value);
int32_t DivCompressionX2(int32_t value);
// The 2x2 mode's factor 0.9748 between camera timing and shown values.
double ApplyQuadModeFactor(double value);
int32_t RemoveQuadModeFactor(int32_t value, int32_t size);

}  // namespace KGRAB
