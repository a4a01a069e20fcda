#pragma once

#include <cstdint>

#include "timing/SensorTimingRecord.h"

// The sensor-clock module of camera types 1 to 5: the formulas that link
// sensor clock, lines and frame rate, the choice of a clock setting the
// camera can produce (from the frequency table, or in kHz on types 4 and 5),
// and the fit of line count and clock to a wanted frame rate. Module state
// lives in CamState; user-interface thread only. A computation that cannot
// be made (a division by 0, a value beyond 32 bits) raises vb::VbError, so
// that the caller skips its step as after a run-time error.
namespace modSensorClock {

// The least common multiple of two positive numbers; VbError 5 when one is
// not positive.
int32_t LeastCommonMultiple(int32_t a, int32_t b);

// 2 while double speed is set, else 1: as applied (CamVers.
// bolDoubleSpeedActive) when `applied` is True, as chosen in the setup
// dialog (CamVers.bolDoubleSpeedChosen) when False.
int32_t GetModeFactor(int16_t applied);

// clock (MHz) x 1000000 / ((lines + glngFrameOverheadLines) x
// gdblLineClocks), times the chosen mode factor on camera types 4 and 5.
double FrameRateFromClock(double clock, int32_t lines);
// The inverse: the sensor clock in MHz that gives the frame rate.
double ClockFromFrameRate(double frameRate, int32_t lines);

// Lowers the clock to the read-out limit of the pixel clock for a data
// width of 16 or less; wider data leave it.
void LimitClockByDataWidth(double& clock, int32_t lineLen, int32_t lines, int32_t dataWidth);

// The clock setting for one line count: direction 0 rounds the clock down,
// 1 up (set to 0 when the clock is at the maximum). Types other than 4 and
// 5 take it from the frequency table (its status, 0 or -10, is returned);
// types 4 and 5 use the clock in kHz as register and the frame rate that the
// camera's frame timer can divide from glngOscillatorHz (status 0).
int32_t FindPllSetting(int32_t& direction, int32_t lineLen, int32_t lines, int32_t dataWidth, double frameRate,
                       double& achievedRate, double& clock, int32_t& clockRegister, int32_t cameraType);

// Completes the record under the mode's rule (TimingFitMode); types 6 and 7
// are handed to modFrameRateforVYMencor::FitWindowTiming. A result more than
// a frame from the wish runs a second pass FIT_NEAREST at the rounded result
// (never for FIT_NEAREST_ONCE, never within a second pass). Returns 0.
int32_t FitFrameTiming(int32_t mode, SensorTimingRecord& record);

}  // namespace modSensorClock
