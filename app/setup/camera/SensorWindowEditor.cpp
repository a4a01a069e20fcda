/*
 * Shows the window of the selected camera entry on a scaled picture of the sensor and keeps
 * record, fields, rectangle and handles in step. ChangePreview leads: LayoutPreview sets the scale
 * factors, then a user-defined window is drawn from its record, or a predefined one is centred by
 * its size. Drawing can also correct the record, by centring the window or moving it back onto the
 * sensor. The scale factors must therefore be set before any drawing, and the rectangle placed
 * before its handles.
 */
#include "SensorWindowEditor.h"

#include <algorithm>

#include "AppState.h"
#include "CamState.h"
#include "CameraSetup.h"
#include "conversions/ExposureConversion.h"
#include "grabber/GrabberParams.h"
#include "ident/FeatureGates.h"
#include "params/CalculateFrameRates.h"
#include "params/CamParRecords.h"
#include "requests/SkipOnFault.h"
#include "state/ImageGeometry.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace {

// Controls are placed in twips, 15 to a pixel at 96 dots per inch. Integer division by it cuts to
// whole pixels: 1000 twips give 66.
constexpr int32_t kTwips = 15;
constexpr uint32_t kDarkGreen = 0x008000;

// Geometry of the camera in sensor pixels.
int32_t SensorWidth() { return CamControl::AccessImageWidth(CamControl::GEOMETRY_MAXIMUM, 0); }
int32_t SensorHeight() { return CamControl::AccessImageHeight(CamControl::GEOMETRY_MAXIMUM, 0); }
int32_t CameraWidth() { return CamControl::AccessImageWidth(CamControl::GEOMETRY_PIXELS, 0); }

bool VerticalOffsets() { return CamControl::HasFirmwareFeature1() != 0; }

}  // namespace

// Hands out a reference to the shared record, so a change made through it takes effect in the
// program's state at once. An entry outside 0 and 1 is held to the nearer of the two.
CamParRecord& SensorWindowEditor::Record() const {
  return App().gaCamParRecords[static_cast<size_t>(std::clamp<int>(f.intCamEntry, 0, 1))];
}

void SensorWindowEditor::Register() {
  f.c.OnChange("txtSensorParams", [this](int i) { txtSensorParams_Change(i); });
  f.c.OnLostFocus("txtSensorParams", [this](int i) { txtSensorParams_LostFocus(i); });
}

uint32_t SensorWindowEditor::GetEditorColour(int16_t index) {
  switch (index) {
    case 1:
      return 0x800000;  // RGB(0, 0, 128)
    case 2:
      return 0x0000C0;  // RGB(192, 0, 0)
    case 3:
      return 0xC0C0C0;
    case 4:
      return 0xFFFFFF;
    case 5:
      return 0xC00000;  // RGB(0, 0, 192)
    default:
      return 0;
  }
}

void SensorWindowEditor::ShowDragHandles(bool bolVisible) {
  for (int k = 0; k < 8; ++k) f.c.SetVisible("DragRect", k, bolVisible);
}

void SensorWindowEditor::PlaceDragHandles() {
  SetupControls& c = f.c;
  const SetupControls::Control& r = c("Rect");
  const int32_t left = r.left / kTwips, top = r.top / kTwips, width = r.width / kTwips, height = r.height / kTwips;
  const int32_t middleY = vb::CLng(height / 2.0 + top - 2.5);
  const int32_t middleX = width / 2 + left - 2;
  // The order is that of the DragRect indexes: left side from top to bottom, middle top and
  // bottom, then the right side. For a rectangle at 10 with width 100, the handles stand at 5, 58
  // and 110, so the outer ones lie outside the window.
  const int32_t places[8][2] = {
      {left - 5, top - 5},  {left - 5, middleY},  {left - 5, top + height},  {middleX, top - 5},
      {middleX, top + height}, {left + width, top - 5}, {left + width, middleY}, {left + width, top + height},
  };
  for (int k = 0; k < 8; ++k) {
    c.SetLeft("DragRect", k, places[k][0] * kTwips);
    c.SetTop("DragRect", k, places[k][1] * kTwips);
  }
}

void SensorWindowEditor::LayoutPreview() {
  SetupControls& c = f.c;
  AppState& app = App();
  // Hidden until all positions are set, so the steps in between are not seen.
  for (const char* name : {"Preview", "lblMaxTime", "MaxTimeText"}) c.SetVisible(name, false);
  const int32_t type = Cam().CamVers.CameraType;
  int32_t left = c("fraShutter").left;
  if (type == CAMTYPE_KESTRA3 || type == CAMTYPE_KESTRA5 || type == CAMTYPE_KESTRA7) left += 400;
  c.SetLeft("Preview", -1, left);
  c.SetWidth("Preview", -1, c("fraUsr").width - left - 130);
  const int32_t sensorWidth = SensorWidth(), sensorHeight = SensorHeight();
  // Height follows from the sensor's aspect ratio: 4000 twips of width for 1280 by 1024 give 3200,
  // less the dialog offset. Without a camera or sensor width the old height stays and nothing is
  // divided by 0.
  if (CameraWidth() > 0 && sensorWidth > 0) {
    const double height = static_cast<double>(c("Preview").width) * sensorHeight / sensorWidth;
    c.SetHeight("Preview", -1, vb::CLng(height) - Cam().glngSetupDialogOffset);
  }
  const SetupControls::Control& label = c("MaxTimeText");
  // The order matters: each position is read from the control placed just before it, with
  // lblMaxTime against the right edge of the preview and MaxTimeText to its left.
  c.SetTop("MaxTimeText", -1, c("fraUsr").height - label.height - 160);
  c.SetTop("lblMaxTime", -1, c("MaxTimeText").top - 30);
  c.SetLeft("lblMaxTime", -1, c("Preview").left + c("Preview").width - c("lblMaxTime").width);
  c.SetLeft("MaxTimeText", -1, c("lblMaxTime").left - label.width - 30);
  for (const char* name : {"Preview", "lblMaxTime", "MaxTimeText"}) c.SetVisible(name, true);
  const int32_t scaleWidth = c("Preview").width / kTwips, scaleHeight = c("Preview").height / kTwips;
  // Sensor pixels per preview pixel, leaving a margin of 5 pixels at each side: 1280 across a
  // preview of 330 gives 4. A preview of 10 pixels or less keeps the former scale; drawing skips a
  // scale of 0.
  if (scaleWidth > 10) app.gdblPreviewScaleX = static_cast<double>(sensorWidth) / (scaleWidth - 10);
  if (scaleHeight > 10) app.gdblPreviewScaleY = static_cast<double>(sensorHeight) / (scaleHeight - 10);
}

int32_t SensorWindowEditor::ChangePreview(int16_t entry, int16_t scanMode) {
  AppState& app = App();
  if (app.glngCamDialogState != 0) return 0;
  RunningScope running(f.Depth());
  SetupControls& c = f.c;
  // Changed records pass the frame-rate check before they are shown, at most two of them, as the
  // record table is used with entries 0 and 1.
  if (app.gbolCamParChanged != 0) {
    for (int16_t t = 0; t < app.gintCamTypeCount && t < 2; ++t)
      KGRAB::CheckFrameRateLimits(app.gaCamParRecords[static_cast<size_t>(t)], t);
  }
  // The set shown: scan mode 0 of the entry for a user-defined set.
  int16_t setKey = static_cast<int16_t>(scanMode + 1);
  if (f.bolUserDefined) setKey = 1;
  LayoutPreview();
  CamParRecord& record = Record();
  int32_t result = 0;
  if (f.bolUserDefined) {
    // A record whose timing gives no exposure time (a frame rate or clock
    // of 0) leaves the entry as it was.
    CamControl::SkipQuietly([&] {
      c.SetText("txtExposureTime", vb::Trim(vb::CStr(CamControl::ConvertExposure(
                                       0, record.lngExposure, record.lngFrameRate, record.lngNumLin))));
    });
    c.SetValue("chkCenter", record.bolCenterRoi != 0 ? 1 : 0);
    result = KGRAB::UpdateRoiTiming(record, entry);
    setFixedValueColours();
    // Taken after the timing update, so the fields show the sizes and rate that the update left in
    // the record.
    app.gaSensorParams = {record.lngDisplayLineLen, record.lngDisplayNumLin, record.lngFrameRate};
    c.SetBorderColor("Rect", -1, GetEditorColour(2));
    ShowDragHandles(true);
    DrawWindowFromValues();
    bolGeometryBusy = true;
    for (int i = 0; i < 3; ++i) c.SetText("txtSensorParams", i, vb::LTrim(vb::Str(app.gaSensorParams[i])));
    // Drawing may have moved the window's origin in the record, so the timing update runs once
    // more. The returned value remains that of the first run.
    KGRAB::UpdateRoiTiming(record, entry);
    // While a handle is dragged or the slider itself is the source of the change, setting the
    // slider would work against the operator's hand.
    if (!bolHandleDrag && !f.bolRateFromUser) {
      c.SetValue("sldFramerate", record.lngFrameRate);
      app.glngLastFrameRateSlider = c.Value("sldFramerate");
    }
    bolGeometryBusy = false;
    c.SetVisible("fraUsr", true);
    c.SetVisible("fraFramerate", false);
  } else {
    ShowDragHandles(false);
    c.SetBorderColor("Rect", -1, GetEditorColour(1));
    const int16_t column = app.gaCamParSetIndex[static_cast<size_t>(std::clamp<int>(entry, 0, 1))]
                                               [static_cast<size_t>(std::clamp<int>(setKey, 0, 4))];
    app.gaSensorParams = {vb::CLng(app.gaCamPar(column, CP_LineLen)), vb::CLng(app.gaCamPar(column, CP_NumLin)),
                          record.lngFrameRate};
    c.SetVisible("Rect", false);
    if (app.gdblPreviewScaleX != 0 && app.gdblPreviewScaleY != 0) {
      // Sensor pixels become whole preview pixels, then twips: 1280 at a scale of 4 is 320 pixels
      // or 4800 twips. ShowPreviewRect needs this size to centre the rectangle.
      c.SetWidth("Rect", -1, vb::CLng(app.gaSensorParams[0] / app.gdblPreviewScaleX) * kTwips);
      c.SetHeight("Rect", -1, vb::CLng(app.gaSensorParams[1] / app.gdblPreviewScaleY) * kTwips);
    }
    ShowPreviewRect();
    c.SetVisible("Rect", true);
    c.SetVisible("fraFramerate", true);
    c.SetVisible("fraUsr", false);
  }
  KGRAB::ShowSensorParamText(entry, setKey, f.bolUserDefined, record);
  f.exposure.ShowExposureLimits();
  f.Changed();
  return result;
}

void SensorWindowEditor::ShowPreviewRect() {
  if (f.bolUserDefined) return DrawWindowFromValues();
  SetupControls& c = f.c;
  c.SetVisible("Rect", false);
  const int32_t scaleWidth = c("Preview").width / kTwips, scaleHeight = c("Preview").height / kTwips;
  // Centres by the rectangle's present size: 320 pixels in a preview of 330 start at 5.
  c.SetLeft("Rect", -1, vb::CLng((scaleWidth - c("Rect").width / kTwips) / 2.0) * kTwips);
  c.SetTop("Rect", -1, vb::CLng((scaleHeight - c("Rect").height / kTwips) / 2.0) * kTwips);
  c.SetVisible("Rect", true);
  PlaceDragHandles();
}

void SensorWindowEditor::DrawWindowFromValues() {
  SetupControls& c = f.c;
  AppState& app = App();
  CamParRecord& record = Record();
  const int32_t sensorWidth = SensorWidth(), sensorHeight = SensorHeight();
  // Centring is worked out again at each drawing and overwrites the stored origin. On a sensor
  // 1280 wide, a window of 640 starts at 320 before alignment.
  if (record.bolCenterRoi != 0) {
    record.lngFrameLeft = CamControl::AlignImageWidth(vb::CLng((sensorWidth - record.lngDisplayLineLen) / 2.0),
                                                      record.lngDisplayLineLen);
    record.lngFrameTop = vb::CLng((sensorHeight - record.lngDisplayNumLin) / 2.0);
  }
  c.SetVisible("Rect", false);
  // With the geometry busy, neither centred nor of fixed size, the window is put around the wanted
  // point. At a width of 640, a wanted X of 500 gives a left edge of 180 before alignment, and 200
  // would give -120, which becomes 0. The right and lower edges are left to KeepWindowOnSensor.
  if (VerticalOffsets() && bolGeometryBusy && record.bolFixedGeometry == 0 && record.bolCenterRoi == 0 &&
      record.lngWantedX >= 1 && record.lngWantedY >= 1) {
    record.lngFrameLeft =
        std::max(CamControl::AlignImageWidth(vb::CLng(record.lngWantedX - record.lngDisplayLineLen / 2.0), 0), 0);
    record.lngFrameTop = std::max(vb::CLng(record.lngWantedY - record.lngDisplayNumLin / 2.0), 0);
  }
  const double sx = app.gdblPreviewScaleX, sy = app.gdblPreviewScaleY;
  if (sx != 0 && sy != 0) {
    // The 5 is the margin taken off in LayoutPreview: a left edge of 320 at a scale of 4 stands at
    // pixel 85. Where vertical offsets are not available, the rectangle is drawn at the top
    // whatever the record says.
    c.SetLeft("Rect", -1, (vb::CLng(record.lngFrameLeft / sx) + 5) * kTwips);
    c.SetTop("Rect", -1, (VerticalOffsets() ? vb::CLng(record.lngFrameTop / sy) + 5 : 5) * kTwips);
    c.SetWidth("Rect", -1, vb::CLng(record.lngDisplayLineLen / sx) * kTwips);
    c.SetHeight("Rect", -1, vb::CLng(record.lngDisplayNumLin / sy) * kTwips);
    // Kept without rounding: 1022 lines at a scale of 4 are 255.5 here, while the control gets 256
    // whole pixels.
    rectangleHeight = record.lngDisplayNumLin / sy;
  }
  // Has to run before the handles are placed, since it may still shift the rectangle they are read
  // from.
  KeepWindowOnSensor();
  c.SetVisible("Rect", true);
  PlaceDragHandles();
  if (!bolHandleDrag && !f.bolRateFromUser) {
    c.SetValue("sldFramerate", record.lngFrameRate);
    app.glngLastFrameRateSlider = c.Value("sldFramerate");
  }
}

void SensorWindowEditor::KeepWindowOnSensor() {
  if (!f.bolUserDefined) return;
  SetupControls& c = f.c;
  const AppState& app = App();
  CamParRecord& record = Record();
  const int32_t sensorWidth = SensorWidth(), sensorHeight = SensorHeight();
  c.SetVisible("Rect", false);
  // The window is moved and not cut: at left 800 with width 640 it would end at 1440, so on a
  // sensor 1280 wide it goes back to 640 before alignment. The drawn rectangle follows if a scale
  // is known.
  if (record.lngFrameLeft + record.lngDisplayLineLen > sensorWidth) {
    record.lngFrameLeft =
        CamControl::AlignImageWidth(sensorWidth - record.lngDisplayLineLen, record.lngDisplayLineLen);
    if (app.gdblPreviewScaleX != 0)
      c.SetLeft("Rect", -1, vb::CLng(record.lngFrameLeft / app.gdblPreviewScaleX + 5) * kTwips);
  }
  if (record.lngFrameTop + record.lngDisplayNumLin > sensorHeight) {
    record.lngFrameTop = sensorHeight - record.lngDisplayNumLin;
    if (app.gdblPreviewScaleY != 0)
      c.SetTop("Rect", -1, vb::CLng(record.lngFrameTop / app.gdblPreviewScaleY + 5) * kTwips);
  }
  c.SetVisible("Rect", true);
}

void SensorWindowEditor::setFixedValueColours() {
  SetupControls& c = f.c;
  // Read once, before the first colouring. Later the caption may carry the green set below, which
  // would then pass for the default.
  if (!m_defaultTextColourKept) {
    m_defaultTextColour = c("Captions", 2).foreColor;
    m_defaultTextColourKept = true;
  }
  const bool geometry = Record().bolFixedGeometry != 0;
  // Green marks what is held fixed: width, height and option 1 with a fixed geometry, otherwise
  // the frame rate and option 0.
  const uint32_t sizes = geometry ? kDarkGreen : m_defaultTextColour;
  const uint32_t rate = geometry ? m_defaultTextColour : kDarkGreen;
  for (int i = 0; i < 2; ++i) {
    c.SetForeColor("txtSensorParams", i, sizes);
    c.SetForeColor("Captions", i, sizes);
  }
  c.SetForeColor("optFrameRate", 1, sizes);
  c.SetForeColor("txtSensorParams", 2, rate);
  c.SetForeColor("Captions", 2, rate);
  c.SetForeColor("optFrameRate", 0, rate);
}

int32_t SensorWindowEditor::CheckIntervallY(int32_t& checkMin, int32_t checkValue, int32_t& checkMax) const {
  int32_t v = CalculateFrameRates::ClampLong(checkMin, checkValue, checkMax);
  // Rounds down to a multiple of the step: with a step of 4, 1023 becomes 1020. A step of 0 leaves
  // the limited value as it is and avoids the division.
  const int32_t step = CamControl::AccessImagePar4(CamControl::GEOMETRY_PIXELS, 1, 0);
  if (step > 0) v = v / step * step;
  return v;
}

// The lowest rate depends on the camera type alone; the index has no influence.
int32_t SensorWindowEditor::MinFreq(int16_t) const {
  const int32_t type = Cam().CamVers.CameraType;
  return (type == CAMTYPE_KESTRA6 || type == CAMTYPE_KESTRA7) ? 1 : 11;
}

int32_t SensorWindowEditor::MaxFreq(int16_t) const { return KGRAB::GetClockBaseScaled(); }

void SensorWindowEditor::chkCenter_Click() {}

void SensorWindowEditor::txtSensorParams_Change(int) {}

void SensorWindowEditor::txtSensorParams_LostFocus(int) {}
