#pragma once

#include <cstdint>
#include <span>
#include <string>

// Reading the camera's hexadecimal replies and building the register query
// of type 6 and 7 cameras.
namespace CamControl {

// The hexadecimal number in the `count` characters from position `start`
// (1 = the first character) of the reply, read as a 32-bit value ("8000" is
// 32768, "FFFFFFFF" -1) up to the first character that is not a hexadecimal
// digit. No digit, a start before the text, or more than eight digits: 0.
int32_t HexToLong(const std::string& reply, int16_t start, int16_t count);

// ":m" + the register number as one hexadecimal digit + "?" (":mA?" for 10).
std::string BuildSettingsQuery(int16_t registerNumber);

// Every two characters of the text from the start, read as hexadecimal (a
// pair that is none gives 0), into the next element, until the text or the
// array ends; the elements after the text keep their values.
void HexStringToIntArray(const std::string& text, std::span<int16_t> values);

}  // namespace CamControl
