#pragma once

#include <cstdint>

class frmMain;

// What the main window does with its picture Pictor1: the control's mouse,
// region and line events (pixel read-out for the profile window, the
// dead-pixel dialog's column boxes, the white-balance area, the AVI
// cut-out, the take-over of a dragged image-trigger area, the measuring
// line's length), and the four bars beside it with their reset pictures,
// the fit-to-window toggle and the raw display mode. Errors of the picture
// control in the bar handlers are skipped. State of frmMain;
// user-interface thread only.
class PictureInteraction {
 public:
  explicit PictureInteraction(frmMain& form);

  // Pictor1's events (positions in picture pixels; shift 1 Shift, 2 Ctrl).
  void MouseMoveUnder(int32_t x, int32_t y);
  void MouseMove(int16_t button, int16_t shift, int32_t x, int32_t y);
  void Paint();
  void MouseDown(int16_t button, int16_t shift, int32_t x, int32_t y);
  void MouseUp(int16_t button, int16_t shift, int32_t x, int32_t y);
  void RoiMouseDown(int32_t roi, int16_t button, int16_t shift, int32_t x, int32_t y);
  void RoiMouseMove(int32_t roi, int16_t button, int16_t shift, int32_t x, int32_t y);
  void RoiMouseUp(int32_t roi, int16_t button, int16_t shift, int32_t x, int32_t y);
  void RoiChanged(int32_t roi, int32_t left, int32_t top, int32_t width, int32_t height);
  void LinePtMouseUp(int32_t line, int16_t button, int16_t shift, int32_t x, int32_t y);

  // The bars' Change and Scroll events (both act alike) and the others.
  void vsbBright_Change();
  void vsbContrast_Change();
  void vsbContrastBase_Change();
  void vsbZoom_Change();
  void vsbZoom_LostFocus();
  void picBrightText_Click();
  void picContrastText_Click();
  void picContrastBaseText_Click();
  void picZoomText_Click();
  void picZoomText_DblClick();
  // True: the picture shows the raw values, the three display bars are
  // disabled; False applies the bars again.
  void RawContrastBrightness(bool bolRaw);

  bool TriggerAreaMoved() const { return m_triggerAreaMoved; }

 private:
  void MeasuringUpdate();
  void TakeOverTriggerArea(int32_t roi);
  // Sets the bar's value; its Change handler runs when the value differs.
  void SetBar(const char* name, int32_t value, void (PictureInteraction::*change)());

  frmMain& m_form;
  bool m_triggerAreaMoved = false;
};
