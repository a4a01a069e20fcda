#pragma once

#include <optional>
#include <string>
#include <string_view>

// Numbers in the user's regional format (the locale the program runs in):
// the decimal separator, a number as text the way the forms and settings
// files of the application write it, and such a text read back. Files
// written under one locale are read under another: reading takes "." and
// "," alike as the decimal separator. User-interface thread only.
namespace vb {

// The user's decimal separator ('.' or ',').
char DecimalSeparator();

// CStr with the user's decimal separator: 2.5 gives "2.5" or "2,5".
std::string CStrRegional(double value);
// Format with the user's decimal separator: Format(5, "#.00") gives "5.00"
// or "5,00".
std::string FormatRegional(double value, std::string_view mask);

// The number a text holds: blanks around it, a sign, digits with one
// decimal separator ("." or ","), an optional exponent; nothing else. No
// number gives nothing.
std::optional<double> CDblRegional(std::string_view text);

}  // namespace vb
