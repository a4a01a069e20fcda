#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace KGRAB {

// The frame-grabber error codes that have a language text, with the number
// of that text, in search order; -500 is the application's own code for a
// camera held by another process.
struct ErrorTextEntry {
  int32_t code;
  int32_t textNumber;
};
extern const std::array<ErrorTextEntry, 27> ErrorTextTable;

// The code's text in the current language; empty when the code has none.
std::string ErrorCodeToText(int32_t code);

// The message line of a code: "Error: " + text + "," + " Error-Code = " +
// Str(code); "Error," + " Error-Code = " + Str(code) without a text; the text
// and "!" for -405 and -500.
std::string GetErrorText(int32_t code);

}  // namespace KGRAB
