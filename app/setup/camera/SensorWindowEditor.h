#pragma once

#include <cstdint>

class CameraSetup;
struct CamParRecord;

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

  // Handlers.
  void chkCenter_Click();
  void txtSensorParams_Change(int index);
  void txtSensorParams_LostFocus(int index);

  CamParRecord& Record() const;

  bool bolGeometryBusy = false;
  bool bolHandleDrag = false;
  bool bolWindowDrag = false;
  double rectangleHeight = 0;  // the window's height in preview pixels

 private:
  CameraSetup& f;
  uint32_t m_defaultTextColour = 0;
  bool m_defaultTextColourKept = false;
};
