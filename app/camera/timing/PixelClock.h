#pragma once

#include <cstdint>

// The pixel clock: cameras of types 1 to 3, 6 and 7 take it as the setting
// word of a phase-locked loop, types 4 and 5 in kHz. The word holds M - 2 in
// bits 0-6 (reference divider M, 3 to 129), P in bits 7-9 (output divider
// 2^P), N - 3 in bits 10-16 (feedback multiplier N, 21 to 130) and bit 22;
// bit 21 is added in the word sent to the camera. It gives 7.3728 MHz / 2^P
// x N / M, with the loop's 7.3728 MHz x N / M above 50 MHz. The last word
// and its frequency are kept in CamValueBlock; user-interface thread only.
namespace CamControl {

inline constexpr int32_t PLL_WORD_BASE = 0x400000;  // bit 22 of every word
inline constexpr int32_t PLL_SEND_BIT = 0x200000;   // bit 21 of a word sent

// The best setting word for the wanted frequency (limited to 120 MHz in the
// caller's variable), without bit 21, and the frequency it gives; the
// search keeps the first of equal candidates in the order divider, N, M.
int32_t FindPllRegister(double& wanted, double& achieved);
// Bits 7-9 of the output divider 1, 2, 4 ... 128 (0, 128 ... 896); any other
// divider 0.
int32_t DividerToPllBits(int32_t divider);
// The frequency in MHz of a setting word, rounded to two decimals when
// `round` is True.
double PllBitsToFrequency(int32_t word, int16_t round);

// The pixel clock word of the active parameter set ("ActPixelFreq", or the
// camera type's gdblPixelClock when it lies outside 1 to 100): types 4 and
// 5 the kHz; other types the setting word with bit 21 (0 when none), which
// is searched only when the frequency differs from the last one and whose
// frequency then goes back into "ActPixelFreq". With LOG_CAMERA_REQUEST the
// setup dialog's label shows "pixelclock = " + MHz + " Mhz".
int32_t GetPixelClockText(int32_t& cameraType);

}  // namespace CamControl
