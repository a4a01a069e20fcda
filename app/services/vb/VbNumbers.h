#pragma once

#include <cstdint>

// Number rules of the application's code: Integer is 16-bit, Long 32-bit,
// Boolean True is -1; conversions to whole numbers round halves to the even
// neighbour and fail with error 6 (overflow) when the value does not fit.
namespace vb {

constexpr int16_t VB_TRUE = -1;
constexpr int16_t VB_FALSE = 0;

inline int16_t ToVbBool(bool value) { return value ? VB_TRUE : VB_FALSE; }

// Round to the nearest whole number, halves to even (Round, CInt, CLng).
double Round(double value);
// Round to `digits` decimals, halves to even.
double Round(double value, int digits);

// Whole part towards zero (Fix) and towards minus infinity (Int).
double Fix(double value);
double Int(double value);

// Checked conversions: error 6 when the rounded value leaves the type.
int16_t CInt(double value);
int32_t CLng(double value);

// Integer arithmetic with the overflow checks of 16- and 32-bit variables.
int16_t CheckedInteger(int64_t value);
int32_t CheckedLong(int64_t value);

// a \ b: both operands rounded to whole numbers first, then divided with the
// quotient cut towards zero; error 11 for b = 0, error 6 when the quotient
// does not fit a Long.
int32_t IntDiv(double a, double b);
// a Mod b on rounded operands; the sign follows a; error 11 for b = 0.
int32_t Mod(double a, double b);

// a / b on Doubles: error 11 for b = 0 (error 6 for 0 / 0), error 6 when the
// quotient is beyond a Double.
double Divide(double a, double b);

}  // namespace vb
