#pragma once

#include <cstdint>

// Exposure times between the camera's register units and microseconds, the
// exposure range of a frame rate, the power-of-two steps of the setup
// dialog, and the exposure time of a parameter set. A frame rate, line count
// or sensor frequency of 0 fails the call (vb::VbError 11), so that the
// caller skips its step. User-interface thread only.
namespace CamControl {

// Rounded (halves to even): types 6 and 7 keep the value; type group 1
// converts by the line clocks and the set's "ActSensorFreq"; other types
// count line times of the frame.
int32_t ConvertExposure(int16_t toRegister, int32_t value, double frameRate, int32_t lines);
// The allowed exposure range in microseconds for a frame rate, or for the
// slowest one when `slowest` is True.
void ConvertExposureLimits(double frameRate, int32_t lineLen, int32_t lines, int32_t& minimum, int32_t& maximum,
                           int16_t slowest);
// Mode 0: the exponent log2(x); any other mode 2 to the power x; rounded
// halves to even. The log2 of a value that is not positive fails (vb::
// VbError 5).
int16_t ConvertPowerOfTwo(int32_t mode, int16_t x);

// The exposure time of parameter set `setBase` in microseconds.
int32_t GetExposureTime(int16_t setBase);

}  // namespace CamControl
