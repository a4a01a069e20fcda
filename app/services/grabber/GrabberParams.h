#pragma once

#include <cstdint>
#include <string>

// Grabber parameters by name, the camera's clock base, the automatic save
// after a recording, the key filters of numeric entry fields and the
// main window's resize permission.
namespace KGRAB {

// KgrabSetParamLogged with the value as decimal text and gDeviceNumber.
int32_t SetGrabberParam(const std::string& name, int32_t value);
// kgrab_setparam, logged with LOG_DEBUG or LOG_GRAB (LOG_GRAB is added for
// a failing call, whose line therefore always reaches the window).
int32_t KgrabSetParamLogged(const std::string& name, const std::string& value, int32_t deviceNumber);

void SetClockBase(int32_t value);
// (b + b / 1000) x the double-speed factor of the setup dialog, halves to
// even; b is the clock base, 1005 while none is set.
int32_t GetClockBaseScaled();

// Saves each recorded sequence after a recording when auto-save is on; stops
// at the first sequence that fails (a negative result). A last result of 1
// is reported with text 12, -3 with text 11. True when the last one was 0.
bool RunAutoSaveAction(int16_t& freeDiskSpaceFlag);

// Key filters of the entry fields: the key code, or 0 with a beep.
int16_t KeyAsciiDigitsOnly(int16_t& keyAscii);
int16_t KeyAsciiDecimalChars(int16_t& keyAscii);
// Digits, and with integerOnly False "," (and "." turned into ",").
int16_t KeyAsciiDecimal(int16_t& keyAscii, bool integerOnly);

// Command 0 gives the flag, 1 stores the value (result 0).
int16_t ResizeAllowed(int16_t command, int16_t value);

// Always empty.
std::string GetEmptyText(int32_t baudRate);

}  // namespace KGRAB
