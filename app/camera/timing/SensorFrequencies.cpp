#include "timing/SensorFrequencies.h"

#include "AppState.h"
#include "CamState.h"
#include "timing/PixelClock.h"
#include "timing/SensorClock.h"
#include "vb/VbNumbers.h"

namespace CamControl {

void CalcSensorFrequencies(int16_t set, int32_t& sensorRegister, int32_t& pixelRegister, int32_t& frequency) {
  auto& par = App().gaCamPar;
  const auto& vers = Cam().CamVers;
  SensorTimingRecord record;
  record.dblFrameRate = par(set, CP_FrameRate);
  record.lngLineLen = vb::CLng(par(set, CP_LineLen));
  record.lngNumLin = vb::CLng(par(set, CP_NumLin));
  record.lngDataWidth = vb::CLng(par(set, CP_Videodatenbreite));
  record.bolFixedLines = vb::VB_TRUE;
  record.lngCameraType = vers.CameraType;
  modSensorClock::FitFrameTiming(FIT_NEAREST, record);
  sensorRegister = record.lngClockRegister;
  int32_t type = vers.CameraType;
  pixelRegister = GetPixelClockText(type);
  if (vers.lngTypeGroup == 1) frequency = vb::CLng(record.dblSensorClock * 1000);
  const bool vymar = type == 6 || type == 7;
  if (!vymar && record.dblFrameRateResult != FIT_NO_RESULT) par(set, CP_ActSensorFreq) = record.dblSensorClock;
}

}  // namespace CamControl
