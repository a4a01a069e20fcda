#pragma once

#include <string>
#include <string_view>

namespace vb {

// Format of a number with a digit mask: "0" stands for a digit that is always
// written (zero-padded), "#" for one written only when significant, one "."
// for the decimal point ("0", "000", "0000.0", "###0.0", "#.####"). The value
// is rounded to the mask's decimals with halves away from zero, taken from
// its 15 significant digits; a negative value that does not round to zero
// gets "-". Format(-2.5, "0000.0") is "-0002.5", Format(0.75, "#.####") ".75".
// Characters before the first and after the last placeholder are written as
// they stand around the number, the sign first: Format(71, " ####0 ") is
// " 71 ", Format(-5, "[0]") "-[5]"; a mask without placeholders is itself.
std::string Format(double value, std::string_view mask);

}  // namespace vb
