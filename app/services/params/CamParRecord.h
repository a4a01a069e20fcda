#pragma once

#include <cstdint>

// A fixed-layout copy of the user-defined parameter set of one camera type,
// as the camera setup dialog edits it. Whole numbers are taken from the
// parameter table rounded halves to even.
struct CamParRecord {
  int32_t lngFrameLeft = 0;
  int32_t lngFrameTop = 0;
  int32_t lngDisplayLineLen = 0;  // line length scaled for display
  int32_t lngDisplayNumLin = 0;   // lines scaled for display
  int32_t lngLineLen = 0;
  int32_t lngNumLin = 0;
  double dblSensorFreq = 0;
  int32_t lngFrameRate = 0;  // whole frames per second
  double dblExactFrameRate = 0;
  int16_t bolCenterRoi = 0;
  int16_t bolFixedGeometry = 0;
  int32_t lngExposure = 0;
  int32_t lngExposureLow = 0;
  int16_t intUseMaxShutter = 0;
  int16_t intUseLowLight = 0;
  int32_t lngTimingParam = 0;  // always 64
  // The window's wanted centre (sensor pixels) and the frame rate last
  // typed in fixed-frame-rate mode: kept by the setup dialog's editor.
  int32_t lngWantedX = 0;
  int32_t lngWantedY = 0;
  int32_t lngEnteredFrameRate = 0;
  int32_t lngMaxFixFrameRate = 0;
  int32_t lngFixFrameRateMaxY = 0;
};
