#pragma once

#include <cstdint>

// The record of one frame-timing fit: the caller fills the wish (frame rate,
// window, data width, camera type) and modSensorClock::FitFrameTiming (or,
// for types 6 and 7, modFrameRateforVYMencor::FitWindowTiming) completes the
// chosen setting. A plain value record; whoever holds it owns it.
struct SensorTimingRecord {
  double dblFrameRate = 0;        // in: wanted frame rate (frames per second)
  double dblFrameRateResult = 0;  // out: the chosen setting's rate; -10000000 none
  double dblSensorClock = 0;      // out: the chosen sensor clock in MHz
  double dblTolerance = 0;        // set to 0.5 at every fit
  int32_t lngClockRegister = 0;   // out: the chosen clock register value
  int32_t lngLineLen = 0;         // in: line length (image width) asked for
  int32_t lngNumLin = 0;          // in: lines asked for
  int32_t lngLineLenUsed = 0;     // out: line length after alignment
  int32_t lngNumLinResult = 0;    // in/out: lines of the chosen setting
  int32_t lngDataWidth = 0;       // in: video data width ("Videodatenbreite")
  int16_t bolFixedLines = 0;      // in: True: only lngNumLin lines are tried
  int32_t lngCameraType = 0;      // in: camera type of the parameter set
};

// The rule of a fit.
enum TimingFitMode : int32_t {
  FIT_NOT_ABOVE = 0,     // closest rate not half a frame or more above the wish
  FIT_NOT_BELOW = 1,     // its mirror
  FIT_KEEP_LINES = 2,    // within half a frame, lines nearest those asked for
  FIT_WITHIN = 3,        // closest rate within half a frame
  FIT_NEAREST = 4,       // closest rate at any distance
  FIT_NEAREST_ONCE = 5,  // the same without the second pass
};

// The value of dblFrameRateResult while no setting was chosen.
constexpr double FIT_NO_RESULT = -10000000;
