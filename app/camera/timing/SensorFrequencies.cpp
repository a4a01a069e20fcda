/*
 * Runs the frame-timing fit on a parameter set's own values and returns the resulting sensor and
 * pixel clock settings. For type group 1 it then adjusts the fitted clock and carries the exposure
 * over to it, which depends on reading the exposure before the set's sensor frequency is
 * overwritten.
 */
#include "timing/SensorFrequencies.h"

#include <optional>

#include "AppState.h"
#include "CamState.h"
#include "conversions/ExposureConversion.h"
#include "requests/SkipOnFault.h"
#include "timing/PixelClock.h"
#include "timing/SensorClock.h"
#include "vb/VbNumbers.h"

namespace CamControl {

namespace {

constexpr double kClockMargin = 1.008;
constexpr double kMinimumClock = 48.0;
constexpr int16_t kLinearKestra4Item = 16;  // "Kestra4: Sensorfreq linear 48-90 MHz"

}  // namespace

void CalcSensorFrequencies(int16_t set, int32_t& sensorRegister, int32_t& pixelRegister, int32_t& frequency) {
  auto& par = App().gaCamPar;
  const auto& cam = Cam();
  const auto& vers = cam.CamVers;
  SensorTimingRecord record;
  record.dblFrameRate = par(set, CP_FrameRate);
  record.lngLineLen = vb::CLng(par(set, CP_LineLen));
  record.lngNumLin = vb::CLng(par(set, CP_NumLin));
  record.lngDataWidth = vb::CLng(par(set, CP_Videodatenbreite));
  record.bolFixedLines = vb::VB_TRUE;
  record.lngCameraType = vers.CameraType;
  modSensorClock::FitFrameTiming(FIT_NEAREST, record);
  sensorRegister = record.lngClockRegister;
  // GetPixelClockText takes its argument by reference and the camera state is const here, so it
  // gets a copy.
  int32_t type = vers.CameraType;
  pixelRegister = GetPixelClockText(type);
  const bool fitted = record.dblFrameRateResult != FIT_NO_RESULT;
  double clock = record.dblSensorClock;
  if (vers.lngTypeGroup == 1) {
    // The exposure as a time at the clock in force.
    std::optional<int32_t> exposure;
    // This must run before ActSensorFreq changes below. If the conversion faults, the optional
    // stays empty and "Photo" is left as it was.
    SkipQuietly([&] {
      exposure = ConvertExposure(vb::VB_FALSE, vb::CLng(par(set, CP_Photo)), par(set, CP_FrameRate),
                                 vb::CLng(par(set, CP_NumLin)));
    });
    // A fitted 60 MHz becomes 60.48 MHz and is returned as 60480; a fitted 47 MHz becomes 47.376
    // and is raised to 48.
    clock *= kClockMargin;
    if (clock > cam.gdblMaxSensorClock) {
      clock = cam.gdblMaxSensorClock;
    } else if (clock < kMinimumClock) {
      clock = kMinimumClock;
    }
    if (type == CAMTYPE_KESTRA4 && clock > par(set, CP_LimitSensorFrqKestra4) &&
        App().gaServiceMenuState[kLinearKestra4Item] == 0 && clock < cam.gdblMaxSensorClock3) {
      clock = cam.gdblMaxSensorClock3;
    }
    frequency = vb::CLng(clock * 1000);
    if (type != CAMTYPE_KESTRA7 && fitted) par(set, CP_ActSensorFreq) = clock;
    if (exposure) {
      SkipQuietly([&] {
        par(set, CP_Photo) = ConvertExposure(vb::VB_TRUE, *exposure, par(set, CP_FrameRate),
                                             vb::CLng(par(set, CP_NumLin)));
      });
    }
  }
  // For other type groups this stores the fitted clock without margin or limits; for group 1 it
  // repeats the value stored above.
  if (type != CAMTYPE_KESTRA7 && fitted) par(set, CP_ActSensorFreq) = clock;
}

}  // namespace CamControl
