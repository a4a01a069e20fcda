#pragma once

#include <cstdint>

// The clock settings of a parameter set for the settings write.
// User-interface thread only.
namespace CamControl {

// Fits the sensor clock to the set's frame rate and window (the nearest
// rate, lines fixed, the set's data width): sensorRegister receives the
// clock register (0 when the camera has none), pixelRegister the pixel
// clock word of GetPixelClockText (with bit 21; plain kHz on types 4 and
// 5), and for type group 1 frequency the sensor clock in kHz. A chosen
// clock goes back into "ActSensorFreq" of the set (types 1 to 5).
void CalcSensorFrequencies(int16_t set, int32_t& sensorRegister, int32_t& pixelRegister, int32_t& frequency);

}  // namespace CamControl
