#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Text rules of the application's code: Val, Str, CStr, Hex and Trim as the
// application's routines rely on them.
namespace vb {

// Val: blanks, tabs and line feeds are skipped anywhere; then a sign, digits,
// a decimal point and an E or D exponent, or "&H" / "&O" and hexadecimal or
// octal digits (up to four digits read as a 16-bit, up to eight as a 32-bit
// value, so "&HFFFF" is -1); reading ends at the first character that cannot
// continue the number. No number gives 0. More than eight hexadecimal digits
// fail with error 6.
double Val(std::string_view text);

// Str: the number with a blank in front when it is not negative; up to 15
// significant digits, no "0" before the decimal point (" .5"), exponent form
// ("1E+15", "1E-05") outside 1E-4 .. 1E15.
std::string Str(double value);
// CStr of a number: the same text without the blank and with "0" before a
// leading decimal point.
std::string CStr(double value);

// Hex of an Integer (up to 4 digits) and of a Long (up to 8 digits), upper
// case, negatives in two's complement: Hex16(-1) "FFFF", Hex32(-1) "FFFFFFFF".
std::string Hex16(int16_t value);
std::string Hex32(int32_t value);

// Trim, LTrim and RTrim remove blanks (only the character ' ').
std::string Trim(std::string_view text);
std::string LTrim(std::string_view text);
std::string RTrim(std::string_view text);

// The text before the first NUL character (the whole text without one).
std::string TrimAtNull(std::string_view text);

}  // namespace vb
