#include "VbFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vb {

namespace {

// The decimal digits of |value| rounded to `decimals` places, half away from
// zero, from its 15 significant digits: whole part and fraction part.
void DecimalDigits(double value, int decimals, std::string& whole, std::string& fraction) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
  // buf: d.dddddddddddddde[+-]xx
  std::string digits;
  digits += buf[0];
  digits.append(buf + 2, 14);
  int exponent = std::atoi(std::strchr(buf, 'e') + 1);
  // Digit k of `digits` has weight 10^(exponent - k). Build a fixed string
  // with enough digits on both sides.
  int intCount = exponent + 1;  // digits before the point (may be <= 0)
  std::string fixedInt(intCount > 0 ? 0 : 1, '0'), fixedFrac;
  if (intCount > 0) {
    for (int k = 0; k < intCount; ++k) fixedInt += k < 15 ? digits[k] : '0';
    for (int k = intCount; k < 15; ++k) fixedFrac += digits[k];
  } else {
    fixedFrac = std::string(static_cast<size_t>(-intCount), '0').append(digits);
  }
  // Round half away from zero at `decimals`.
  bool roundUp = static_cast<int>(fixedFrac.size()) > decimals && fixedFrac[decimals] >= '5';
  if (static_cast<int>(fixedFrac.size()) < decimals) fixedFrac.append(decimals - fixedFrac.size(), '0');
  fixedFrac.resize(decimals);
  std::string all = fixedInt + fixedFrac;
  if (roundUp) {
    int i = static_cast<int>(all.size()) - 1;
    while (i >= 0 && all[i] == '9') all[i--] = '0';
    if (i >= 0) {
      ++all[i];
    } else {
      all.insert(all.begin(), '1');
    }
  }
  whole = all.substr(0, all.size() - decimals);
  fraction = all.substr(all.size() - decimals);
  size_t nz = whole.find_first_not_of('0');
  whole = nz == std::string::npos ? std::string() : whole.substr(nz);
}

}  // namespace

std::string Format(double value, std::string_view fullMask) {
  // Characters before the first and after the last placeholder stand as
  // they are around the digits.
  const size_t first = fullMask.find_first_of("0#.");
  if (first == std::string_view::npos) return std::string(fullMask);
  const size_t last = fullMask.find_last_of("0#.");
  const std::string_view prefix = fullMask.substr(0, first);
  const std::string_view suffix = fullMask.substr(last + 1);
  const std::string_view mask = fullMask.substr(first, last + 1 - first);
  size_t point = mask.find('.');
  std::string_view intMask = mask.substr(0, point);
  std::string_view fracMask = point == std::string_view::npos ? std::string_view() : mask.substr(point + 1);
  int intZeros = 0;
  for (char c : intMask) intZeros += c == '0';
  int fracPlaces = 0, fracZeros = 0;
  for (char c : fracMask) {
    if (c == '0' || c == '#') ++fracPlaces;
    if (c == '0') fracZeros = fracPlaces;
  }
  std::string whole, fraction;
  DecimalDigits(value, fracPlaces, whole, fraction);
  bool zero = whole.empty() && fraction.find_first_not_of('0') == std::string::npos;
  while (static_cast<int>(fraction.size()) > fracZeros && fraction.back() == '0') fraction.pop_back();
  if (static_cast<int>(whole.size()) < intZeros) whole.insert(0, intZeros - whole.size(), '0');
  std::string out = (value < 0 && !zero) ? "-" : "";
  out += prefix;
  out += whole;
  if (point != std::string_view::npos) out += "." + fraction;
  out += suffix;
  return out;
}

}  // namespace vb
