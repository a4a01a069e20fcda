#pragma once

#include <cstdint>

// The sensor timing of a parameter set: the clock fitted to its frame rate
// and window, the pixel clock, and for cameras of type group 1 the sensor
// frequency derived from the fit, limited, stored in the set with its
// exposure converted to the new clock. User-interface thread only.
namespace CamControl {

// Fits the sensor clock to the set's frame rate and window (the nearest
// rate, lines fixed, the set's data width): sensorRegister receives the
// fit's clock register (0 when the camera has none), pixelRegister the pixel
// clock word of GetPixelClockText (with bit 21; plain kHz on types 4 and
// 5). Type group 1: the fitted frequency times 1.008, at most the camera's
// maximum and at least 48 MHz (type 4 above "LimitSensorFrqKestra4" raised
// to its upper band's edge unless service item 16 is on), `frequency` in
// kHz, "Photo" kept as the same exposure time at that clock. The frequency
// goes into "ActSensorFreq" of the set except on type 7 (and not when the
// fit found no setting).
void CalcSensorFrequencies(int16_t set, int32_t& sensorRegister, int32_t& pixelRegister, int32_t& frequency);

}  // namespace CamControl
