#pragma once

#include <cstdint>

class CameraSetup;

// The exposure frame fraShutter of the camera setup dialog: the exposure
// entry and slider, the max-shutter and low-light boxes, the conversion of
// an exposure time into the camera's register and the exposure limits that
// the window and frame rate give. Writes the camera record of the selected
// entry and the active set, sends the timing request at once. Part of the
// dialog's code; user-interface thread only.
class ExposureControls {
 public:
  explicit ExposureControls(CameraSetup& dialog) : f(dialog) {}
  void Register();

  void showSutterTime(int32_t lngHeight, double dblFps, int32_t lngPhoto, int32_t lngPhotoLow, bool bolLowLightUsed);
  void handleLowLight(bool bolSendToCamera = false);
  // The time limited and converted; the register value, lngExpTime the
  // time the camera can do.
  int32_t CheckExposureTimeConvert2Reg(double dblFps, int32_t lngFrameheight, int32_t& lngExpTime,
                                       int32_t lngMinTime, int32_t lngMaxTime, bool bolLowLight);
  void SaveExposureRegisterValue(int16_t iParSet, int32_t lngExposureTime, bool bolLowLight);
  void ShowExposureLimits();
  void ApplyMaxShutterLimit();

  // Handlers.
  void chkLowLight_Click();
  void chkMaxShutter_Click();
  void txtExposureTime_Change();
  int16_t txtExposureTime_KeyPress(int16_t keyAscii);
  void txtExposureTime_LostFocus();
  void sldShutterTime_KeyDown(int16_t keyCode);
  void sldShutterTime_Change();

 private:
  void ApplyExposureEntry(bool bolStore);

  CameraSetup& f;
};
