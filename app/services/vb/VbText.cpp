/*
 * Turns text into numbers and numbers into text by the application's rules. Val strips the skipped
 * characters, then either hands a "&" prefix to RadixValue or collects a decimal prefix for
 * strtod. In the other direction Str builds on CStr, and CStr on General15, so a change to the
 * number format reaches both. Trimming works on views and returns new strings.
 */
#include "VbText.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "VbError.h"

namespace vb {

namespace {

bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }

double RadixValue(const std::string& s, size_t pos, int radix) {
  uint64_t value = 0;
  int digits = 0;
  for (; pos < s.size(); ++pos) {
    int c = std::tolower(static_cast<unsigned char>(s[pos]));
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (radix == 16 && c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else {
      break;
    }
    if (d >= radix) break;
    value = value * radix + d;
    // Checked after each digit, so the 64-bit value cannot wrap before the overflow is noticed.
    if (value > 0xFFFFFFFFull) throw VbError(VB_ERR_OVERFLOW);
    ++digits;
  }
  if (digits == 0) return 0.0;
  // Hexadecimal goes by the digit count as well as the value: "&HFFFF" is -1, but "&H0FFFF" has
  // five digits and stays 65535. Octal goes by the value alone, so "&O177777" is -1.
  if (value <= 0xFFFF && (radix == 16 ? digits <= 4 : value <= 0xFFFF)) {
    return static_cast<double>(static_cast<int16_t>(value));
  }
  return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(value)));
}

// The %.15g text of a number rewritten the way the application prints it:
// exponent as E+nn / E-nn.
std::string General15(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", value);
  std::string s = buf;
  size_t e = s.find('e');
  if (e == std::string::npos) return s;
  std::string mantissa = s.substr(0, e);
  char sign = s[e + 1];
  // Cuts leading zeros but keeps two digits, so an exponent of 005 becomes 05.
  std::string digits = s.substr(e + 2);
  while (digits.size() > 2 && digits[0] == '0') digits.erase(0, 1);
  return mantissa + "E" + sign + digits;
}

}  // namespace

double Val(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (char c : text) {
    // Removed before parsing, so "1 2 3" reads as 123.
    if (!IsSkipped(c)) s += c;
  }
  if (s.size() >= 2 && s[0] == '&') {
    char k = static_cast<char>(std::tolower(static_cast<unsigned char>(s[1])));
    if (k == 'h') return RadixValue(s, 2, 16);
    if (k == 'o') return RadixValue(s, 2, 8);
    return 0.0;
  }
  // Collect the longest prefix that forms a decimal number.
  std::string number;
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) number += s[i++];
  // Tells a number from a lone sign or point: "-.5" is -0.5, while "-." gives 0.
  bool digits = false;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) number += s[i++], digits = true;
  if (i < s.size() && s[i] == '.') {
    number += s[i++];
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) number += s[i++], digits = true;
  }
  if (!digits) return 0.0;
  // strtod does not take D as a decimal exponent letter, so it is rewritten as e: "2D3" gives
  // 2000. The exponent is added once it has a digit; "5E+" therefore reads as 5.
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    std::string exponent = "e";
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent += s[j++];
    bool expDigits = false;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) exponent += s[j++], expDigits = true;
    if (expDigits) number += exponent;
  }
  double value = std::strtod(number.c_str(), nullptr);
  if (!std::isfinite(value)) throw VbError(VB_ERR_OVERFLOW);
  return value;
}

std::string CStr(double value) {
  if (value == 0.0) return "0";  // also -0
  return General15(value);
}

std::string Str(double value) {
  std::string s = CStr(value);
  bool negative = s[0] == '-';
  std::string body = negative ? s.substr(1) : s;
  // 0.5 becomes " .5" and -0.5 becomes "-.5"; a plain "0" keeps its digit.
  if (body.size() > 1 && body[0] == '0' && body[1] == '.') body.erase(0, 1);
  return (negative ? "-" : " ") + body;
}

std::string Hex16(int16_t value) {
  char buf[8];
  // Going through uint16_t first prevents sign extension; otherwise -1 would need eight digits and
  // not fit the buffer.
  std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(static_cast<uint16_t>(value)));
  return buf;
}

std::string Hex32(int32_t value) {
  char buf[12];
  std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(static_cast<uint32_t>(value)));
  return buf;
}

std::string LTrim(std::string_view text) {
  size_t b = text.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string() : std::string(text.substr(b));
}

std::string RTrim(std::string_view text) {
  size_t e = text.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string() : std::string(text.substr(0, e + 1));
}

std::string Trim(std::string_view text) { return LTrim(RTrim(text)); }

std::string TrimAtNull(std::string_view text) {
  size_t nul = text.find('\0');
  return std::string(nul == std::string_view::npos ? text : text.substr(0, nul));
}

}  // namespace vb
