#pragma once

#include <cstdint>

// Gain between the camera's register and the factor the operator sees.
// User-interface thread only.
namespace CamControl {

enum GainOp : int32_t {
  GAIN_TO_FACTOR = 0,     // reg -> gain
  GAIN_TO_REGISTER = 1,   // gain -> reg
  GAIN_TO_DISPLAY = 2,    // the factor's display value (returned only)
  GAIN_FROM_DISPLAY = 3,  // a display value's factor (returned only)
};

// The gain conversions of camera types 6 and 7 (type 7 in steps of 1/1024
// up to 2047, every other type by the type 6 table of factors 1.0 to 4.0 in
// halves); returns the value the op produced, 0 for an unknown op.
double ConvertGainRegister(int32_t op, int16_t& reg, double& gain);
// Types 6 and 7 as above; other types keep the factor as the register
// value (op 0 gain := reg, any other op reg := gain rounded). Returns gain.
double ConvertGain(int32_t op, int16_t& reg, double& gain);

}  // namespace CamControl
