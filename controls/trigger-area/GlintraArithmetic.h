#pragma once

// The arithmetic of the image-trigger area control with the faults its
// members report instead of dividing by zero or overflowing: each checked
// operation throws GlintraFault with the platform's run-time error number.
// The control catches the fault inside the member or handler that ran into
// it (no fault leaves the library). Plain functions.

#include <cmath>
#include <cstdint>
#include <limits>

struct GlintraFault {
  int32_t number;
};

namespace glintra {

constexpr int32_t kOverflow = 6;
constexpr int32_t kSubscriptOutOfRange = 9;
constexpr int32_t kDivisionByZero = 11;

// To the nearest whole number, halves to the even neighbour.
inline double RoundHalfEven(double x) {
  if (std::fabs(x - std::trunc(x)) == 0.5) return 2.0 * std::round(x / 2.0);
  return std::round(x);
}

// A 32-bit value (Long); beyond its range an overflow.
inline int32_t Long(int64_t value) {
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
    throw GlintraFault{kOverflow};
  }
  return int32_t(value);
}

// A real number rounded into a Long or an Integer.
inline int32_t CLng(double value) {
  const double rounded = RoundHalfEven(value);
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) throw GlintraFault{kOverflow};
  return int32_t(rounded);
}

inline int16_t CInt(double value) {
  const double rounded = RoundHalfEven(value);
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) throw GlintraFault{kOverflow};
  return int16_t(rounded);
}

// a / b in floating point.
inline double Div(double a, double b) {
  if (b == 0) throw GlintraFault{kDivisionByZero};
  return a / b;
}

// a \ b: the fraction dropped towards zero.
inline int32_t IntDiv(int64_t a, int64_t b) {
  if (b == 0) throw GlintraFault{kDivisionByZero};
  return Long(a / b);
}

// (x \ s) x s.
inline int32_t Snap(int64_t x, int64_t s) { return Long(int64_t(IntDiv(x, s)) * s); }

// The largest whole number not above x, as a Long.
inline int32_t Floor(double x) { return CLng(std::floor(x)); }

inline int32_t Abs(int32_t x) { return Long(x < 0 ? -int64_t(x) : int64_t(x)); }

// Width x Height and the like, as Longs.
inline int32_t Mul(int64_t a, int64_t b) { return Long(a * b); }

}  // namespace glintra
