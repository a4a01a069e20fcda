#pragma once

#include <cstdint>

#include "WindowDrag.h"

class CameraSetup;
struct CamParRecord;
struct SensorTimingRecord;

// The sensor window editor in fraUsr of the camera setup dialog: the
// preview of the sensor with the window rectangle and its handles, the
// width, height and frame-rate fields, centring and the frame-rate limits.
// Writes the camera record of the selected entry; sends nothing. Part of
// the dialog's code; user-interface thread only.
class SensorWindowEditor {
 public:
  explicit SensorWindowEditor(CameraSetup& dialog) : f(dialog) {}
  void Register();

  // Rebuilds the editor for the entry; the highest frame rate of the window
  // for a user-defined set, else 0.
  int32_t ChangePreview(int16_t entry, int16_t scanMode);
  void setFixedValueColours();
  // The colours of the editor by index (0x00BBGGRR).
  static uint32_t GetEditorColour(int16_t index);
  void ShowDragHandles(bool bolVisible);
  void PlaceDragHandles();
  void ShowPreviewRect();
  void DrawWindowFromValues();
  void KeepWindowOnSensor();
  void LayoutPreview();
  // A height or vertical offset limited and rounded down to the height
  // granularity (bounds given the wrong way round are exchanged).
  int32_t CheckIntervallY(int32_t& checkMin, int32_t checkValue, int32_t& checkMax) const;
  int32_t MinFreq(int16_t index) const;
  int32_t MaxFreq(int16_t index) const;

  // One step of a handle drag: the edges' movements in preview pixels
  // since the mouse-down.
  void ResizeFromHandle(int32_t dLeft, int32_t dRight, int32_t dTop, int32_t dBottom);
  // A typed frame rate applied by the frame-rate mode of the record.
  void ApplyFrameRateEntry(int32_t& frameRate, bool& done);
  void FitFrameRateFixedGeometry(int32_t& frameRate, bool& done);
  void FitGeometryFixedFrameRate(int32_t& frameRate, bool& done);

  // Handlers. Mouse positions in preview pixels (a handle's in its own).
  void chkCenter_Click();
  int16_t txtSensorParams_KeyPress(int index, int16_t keyAscii);
  void txtSensorParams_Change(int index);
  void txtSensorParams_LostFocus(int index);
  void Preview_MouseDown(int16_t button, int16_t shift, double x, double y);
  void Preview_MouseMove(int16_t button, int16_t shift, double x, double y);
  void Preview_MouseUp(int16_t button, int16_t shift, double x, double y);
  void DragRect_MouseDown(int index, int16_t button, int16_t shift, double x, double y);
  void DragRect_MouseMove(int index, int16_t button, int16_t shift, double x, double y);
  void DragRect_MouseUp(int index, int16_t button, int16_t shift, double x, double y);

  CamParRecord& Record() const;
  // The frame-rate slider put at a rate without fitting it anew.
  void SetFrameRateSlider(int32_t value);
  // The fit's record for the window of `record` at the frame rate.
  static SensorTimingRecord Timing(const CamParRecord& record, double frameRate);

  bool bolGeometryBusy = false;
  bool bolHandleDrag = false;
  bool bolWindowDrag = false;
  double rectangleHeight = 0;  // the window's height in preview pixels
  // At mouse-down: the pointer, the rectangle and the pressed handle.
  struct DragSnapshot {
    int32_t x = 0, y = 0, left = 0, top = 0, width = 0, height = 0, handleLeft = 0, handleTop = 0;
    double heightExact = 0;
  } udtDragStart;
  // What the centred resize of the last drag step returned.
  WindowDrag::CentredChange centredChange;

 private:
  void ApplyWidthEntry(int32_t v);
  void ApplyHeightEntry(int32_t v);
  void ShowRecordingTime();
  void RewriteFields();
  WindowDrag::DragStart DragLimits() const;

  CameraSetup& f;
  uint32_t m_defaultTextColour = 0;
  bool m_defaultTextColourKept = false;
  bool m_lostFocusBusy = false;
};
