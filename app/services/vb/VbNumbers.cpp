/*
 * Rounding, whole-number conversion and checked arithmetic after the application's number rules.
 * CInt and CLng round through Round before they test the range; IntDiv and Mod take their operands
 * through CLng, and IntDiv passes its quotient on to CheckedLong. Errors leave as VbError, and
 * nothing is kept between calls.
 */
#include "VbNumbers.h"

#include <cmath>
#include <limits>

#include "VbError.h"

namespace vb {

double Round(double value) {
  if (!std::isfinite(value)) return value;
  return std::nearbyint(value);  // the default rounding mode: halves to even
}

double Round(double value, int digits) {
  if (digits <= 0) return Round(value);
  // Scales, rounds and scales back: 0.125 with 2 digits becomes 12.5, then 12, then 0.12.
  double scale = std::pow(10.0, digits);
  double scaled = value * scale;
  if (!std::isfinite(scaled)) return value;
  return std::nearbyint(scaled) / scale;
}

double Fix(double value) { return std::trunc(value); }

double Int(double value) { return std::floor(value); }

int16_t CInt(double value) {
  double r = Round(value);
  // Negated so that NaN fails too. Testing after rounding lets 32767.4 pass as 32767, while
  // 32767.5 becomes 32768 and overflows.
  if (!(r >= -32768.0 && r <= 32767.0)) throw VbError(VB_ERR_OVERFLOW);
  return static_cast<int16_t>(r);
}

int32_t CLng(double value) {
  double r = Round(value);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw VbError(VB_ERR_OVERFLOW);
  return static_cast<int32_t>(r);
}

int16_t CheckedInteger(int64_t value) {
  if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max()) {
    throw VbError(VB_ERR_OVERFLOW);
  }
  return static_cast<int16_t>(value);
}

int32_t CheckedLong(int64_t value) {
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
    throw VbError(VB_ERR_OVERFLOW);
  }
  return static_cast<int32_t>(value);
}

int32_t IntDiv(double a, double b) {
  int64_t x = CLng(a);
  int64_t y = CLng(b);
  if (y == 0) throw VbError(VB_ERR_DIVISION_BY_ZERO);
  return CheckedLong(x / y);
}

int32_t Mod(double a, double b) {
  int64_t x = CLng(a);
  int64_t y = CLng(b);
  if (y == 0) throw VbError(VB_ERR_DIVISION_BY_ZERO);
  return static_cast<int32_t>(x % y);
}

double Divide(double a, double b) {
  if (b == 0) throw VbError(a == 0 ? VB_ERR_OVERFLOW : VB_ERR_DIVISION_BY_ZERO);
  const double q = a / b;
  if (!std::isfinite(q)) throw VbError(VB_ERR_OVERFLOW);
  return q;
}

}  // namespace vb
