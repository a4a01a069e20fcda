#pragma once

#include <cstdint>
#include <functional>
#include <string>

// What the take-geometry dialog's controls show, by the controls' names.
struct TakeGeometryControls {
  std::string caption = "Parameter der letzten Aufnahme-Sequenz";
  std::string lblTakeWidthText = "width / pixel", lblTakeWidthValue = "1696";
  std::string lblTakeHeightText = "height / pixel", lblTakeHeightValue = "1710";
  std::string lblTakeFpsText = "Frame Rate", lblTakeFpsValue = "110750";
  std::string lblTakeCompressionText = "CompressionMode", lblTakeCompressionValue;
  std::string lblTakeGainText = "Gain", lblTakeGainValue;
  std::string cmdApply = "\xC3\x9C" "bernehmen";
  bool cmdApplyEnabled = true;
  std::string cmdClose = "Schlie\xC3\x9F" "en";
};

// The take-geometry dialog frmSetTakeGeo without widgets: shows the
// geometry, frame rate, size factor and gain of the last recording as the
// camera reported them, and Apply makes them the camera's settings and
// sends them. The view (frmSetTakeGeo) calls the handlers and shows `c`.
// User-interface thread only.
class TakeGeometry {
 public:
  TakeGeometryControls c;

  void Form_Load();
  void cmdApply_Click();
  void Form_Unload();

  int32_t mlngTakeFrameRate = 0;
  int32_t mlngTakeWidth = 0;
  int32_t mlngTakeHeight = 0;
  int16_t mintTakeGainValue = 0;
  int32_t mlngTakeFactorX = 1;
  int32_t mlngTakeFactorY = 1;

  // The view shows `c` again (the button's state while Apply runs).
  std::function<void()> changed;

 private:
  void Pump();
  // CamControl::ApplyCameraSettings(base, True, False, False) (in a file of
  // its own: its header and the window geometry's both name a GeometryMode).
  static void SendSettings(int16_t base);
};
