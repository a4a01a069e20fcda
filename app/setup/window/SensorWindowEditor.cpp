/*
 * Lets the user set the sensor window by typing, by the centre box or by dragging in the preview,
 * and keeps fields, drawing and frame rate in step. Each way in changes the current camera record,
 * fits it to the memory blocks and the sensor clock, copies the result to gaSensorParams and
 * redraws from the record. LayoutPreview has to run before a drawing because it sets the preview
 * scales. The flags bolGeometryBusy, bolHandleDrag, bolApplyText and bolRateFromUser keep the
 * program's own writes to controls from being taken as entries.
 */
#include "SensorWindowEditor.h"

#include <algorithm>

#include "AppState.h"
#include "ControlRef.h"
#include "conversions/GeometryFit.h"
#include "misc/SmallRoutines.h"
#include "texts/Formatting.h"
#include "timing/FrameRateforVYMencor.h"
#include "timing/SensorClock.h"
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

// Controls are placed in twips while the preview is worked out in pixels: places are divided by
// this on reading and multiplied on writing.
constexpr int32_t kTwips = qv::ui::ControlRef::TWIPS_PER_PIXEL;
constexpr uint32_t kDarkGreen = 0x008000;

// Geometry of the camera in sensor pixels.
int32_t SensorWidth() { return CamControl::AccessImageWidth(CamControl::GEOMETRY_MAXIMUM, 0); }
int32_t SensorHeight() { return CamControl::AccessImageHeight(CamControl::GEOMETRY_MAXIMUM, 0); }
// Kept apart from the sensor's size: the camera's size limits how large a window may become, the
// sensor's size sets the preview scale and the limits of the offsets.
int32_t CameraWidth() { return CamControl::AccessImageWidth(CamControl::GEOMETRY_PIXELS, 0); }
int32_t CameraHeight() { return CamControl::AccessImageHeight(CamControl::GEOMETRY_PIXELS, 0); }
// The second argument picks the direction: 0 for the width, 1 for the height.
int32_t MinWidth() { return CamControl::AccessMinImageSize(CamControl::GEOMETRY_PIXELS, 0, 0); }
int32_t MinHeight() { return CamControl::AccessMinImageSize(CamControl::GEOMETRY_PIXELS, 1, 0); }
// The width granularity (widths are multiples of it).
int32_t WidthStep() { return CamControl::AccessImagePar4(CamControl::GEOMETRY_PIXELS, 0, 0); }
bool SensorLineCamera() {
  const int32_t type = Cam().CamVers.CameraType;
  return type == CAMTYPE_KESTRA6 || type == CAMTYPE_KESTRA7;
}
// Entries are cut to this before they are converted, so a long row of digits still fits an
// int32_t.
constexpr int32_t kMaxEntry = 10000000;
constexpr int32_t kBlockSize = 32;
constexpr int16_t kKeyEnter = 13;
constexpr int16_t kKeyBack = 8;
constexpr int16_t kSizeAll = 15;

// Where this is false, the window is drawn at the top of the preview whatever lngFrameTop holds.
bool VerticalOffsets() { return CamControl::HasFirmwareFeature1() != 0; }

}  // namespace

void SensorWindowEditor::SetFrameRateSlider(int32_t value) {
  // The slider follows the window; its Change does not fit the rate anew
  // (a stored rate the camera cannot hit exactly would otherwise be
  // replaced, and in fixed-frame-rate mode the window with it).
  const bool held = f.bolRateFromUser;
  f.bolRateFromUser = true;
  f.c.SetValue("sldFramerate", value);
  // Put back as found and not cleared, so a caller that had already raised the flag still holds
  // it.
  f.bolRateFromUser = held;
}

// Gives a reference into the application's state: what is written here is seen at once by
// everything else that uses the record. The entry is limited to 0 and 1, the two camera types
// kept.
CamParRecord& SensorWindowEditor::Record() const {
  return App().gaCamParRecords[static_cast<size_t>(std::clamp<int>(f.intCamEntry, 0, 1))];
}

// The handlers capture this editor, so it has to live as long as the controls can raise events.
// The key handler's return value is the key passed on, with 0 for a swallowed one.
void SensorWindowEditor::Register() {
  SetupControls& c = f.c;
  c.OnChange("txtSensorParams", [this](int i) { txtSensorParams_Change(i); });
  c.OnLostFocus("txtSensorParams", [this](int i) { txtSensorParams_LostFocus(i); });
  c.OnKeyPress("txtSensorParams", [this](int i, int16_t key) { return txtSensorParams_KeyPress(i, key); });
  c.OnClick("chkCenter", [this](int) { chkCenter_Click(); });
  using Event = SetupControls::MouseEvent;
  c.OnMouse("Preview", [this](int, Event event, int16_t button, int16_t shift, double x, double y) {
    if (event == Event::Down) Preview_MouseDown(button, shift, x, y);
    if (event == Event::Move) Preview_MouseMove(button, shift, x, y);
    if (event == Event::Up) Preview_MouseUp(button, shift, x, y);
  });
  c.OnMouse("DragRect", [this](int i, Event event, int16_t button, int16_t shift, double x, double y) {
    if (event == Event::Down) DragRect_MouseDown(i, button, shift, x, y);
    if (event == Event::Move) DragRect_MouseMove(i, button, shift, x, y);
    if (event == Event::Up) DragRect_MouseUp(i, button, shift, x, y);
  });
}

// Colours hold blue in the high byte and red in the low one, so 0x800000 is a dark blue. An
// unknown index gives black.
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

// Puts the eight handles around the rectangle, in an order that must match the rows of kEdges in
// DragRect_MouseMove. For a rectangle at (50, 40) of 200 x 100 the left handles stand at x 45, the
// right ones at 250 and the middle ones at x 148 or y 88.
void SensorWindowEditor::PlaceDragHandles() {
  SetupControls& c = f.c;
  const SetupControls::Control& r = c("Rect");
  const int32_t left = r.left / kTwips, top = r.top / kTwips, width = r.width / kTwips, height = r.height / kTwips;
  const int32_t middleY = vb::CLng(height / 2.0 + top - 2.5);
  const int32_t middleX = width / 2 + left - 2;
  const int32_t places[8][2] = {
      {left - 5, top - 5},  {left - 5, middleY},  {left - 5, top + height},  {middleX, top - 5},
      {middleX, top + height}, {left + width, top - 5}, {left + width, middleY}, {left + width, top + height},
  };
  for (int k = 0; k < 8; ++k) {
    c.SetLeft("DragRect", k, places[k][0] * kTwips);
    c.SetTop("DragRect", k, places[k][1] * kTwips);
  }
}

// Sizes the preview to the sensor's proportions, places the time label beside its caption, and
// then derives the scales that all later drawing and dragging use.
void SensorWindowEditor::LayoutPreview() {
  SetupControls& c = f.c;
  AppState& app = App();
  // Hidden while they are moved, so no half-finished layout is shown; they come back once the
  // places are set.
  for (const char* name : {"Preview", "lblMaxTime", "MaxTimeText"}) c.SetVisible(name, false);
  const int32_t type = Cam().CamVers.CameraType;
  int32_t left = c("fraShutter").left;
  if (type == CAMTYPE_KESTRA3 || type == CAMTYPE_KESTRA5 || type == CAMTYPE_KESTRA7) left += 400;
  c.SetLeft("Preview", -1, left);
  c.SetWidth("Preview", -1, c("fraUsr").width - left - 130);
  const int32_t sensorWidth = SensorWidth(), sensorHeight = SensorHeight();
  if (CameraWidth() > 0 && sensorWidth > 0) {
    // Keeps the sensor's proportions: 9600 twips wide for a sensor of 1280 x 1024 gives 7680, less
    // the dialog's offset.
    const double height = static_cast<double>(c("Preview").width) * sensorHeight / sensorWidth;
    c.SetHeight("Preview", -1, vb::CLng(height) - Cam().glngSetupDialogOffset);
  }
  const SetupControls::Control& label = c("MaxTimeText");
  // The order matters from here on: the caption takes its top from the time text, and the time
  // text then takes its left from the caption.
  c.SetTop("MaxTimeText", -1, c("fraUsr").height - label.height - 160);
  c.SetTop("lblMaxTime", -1, c("MaxTimeText").top - 30);
  c.SetLeft("lblMaxTime", -1, c("Preview").left + c("Preview").width - c("lblMaxTime").width);
  c.SetLeft("MaxTimeText", -1, c("lblMaxTime").left - label.width - 30);
  for (const char* name : {"Preview", "lblMaxTime", "MaxTimeText"}) c.SetVisible(name, true);
  const int32_t scaleWidth = c("Preview").width / kTwips, scaleHeight = c("Preview").height / kTwips;
  // Sensor pixels for one preview pixel, with a margin of 5 pixels on both sides left out: 1280
  // over a preview of 650 pixels gives 1280 / 640 = 2. A preview of 10 pixels or less keeps the
  // former scale, which avoids dividing by zero.
  if (scaleWidth > 10) app.gdblPreviewScaleX = static_cast<double>(sensorWidth) / (scaleWidth - 10);
  if (scaleHeight > 10) app.gdblPreviewScaleY = static_cast<double>(sensorHeight) / (scaleHeight - 10);
}

// Switches the preview between the user-defined window and a preset. The result is the value of
// UpdateRoiTiming for a user-defined set and 0 for a preset, or 0 at once while the dialog state
// is not 0.
int32_t SensorWindowEditor::ChangePreview(int16_t entry, int16_t scanMode) {
  AppState& app = App();
  if (app.glngCamDialogState != 0) return 0;
  RunningScope running(f.Depth());
  SetupControls& c = f.c;
  if (app.gbolCamParChanged != 0) {
    // Limited to two as well, because that is how many records there are, whatever the type count
    // says.
    for (int16_t t = 0; t < app.gintCamTypeCount && t < 2; ++t)
      KGRAB::CheckFrameRateLimits(app.gaCamParRecords[static_cast<size_t>(t)], t);
  }
  // The set shown: scan mode 0 of the entry for a user-defined set.
  int16_t setKey = static_cast<int16_t>(scanMode + 1);
  // Presets use the scan mode plus one, so scan mode 2 asks for key 3; the user-defined set uses
  // key 1 for any scan mode.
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
    // These three values (width, height, frame rate) are what the fields are rewritten from, so
    // they must follow the record before any text is set.
    app.gaSensorParams = {record.lngDisplayLineLen, record.lngDisplayNumLin, record.lngFrameRate};
    c.SetBorderColor("Rect", -1, GetEditorColour(2));
    ShowDragHandles(true);
    DrawWindowFromValues();
    // Raised after the drawing on purpose: with the flag set, DrawWindowFromValues may move the
    // window back to its wanted centre. For the texts below it keeps txtSensorParams_Change from
    // applying them as entries.
    bolGeometryBusy = true;
    for (int i = 0; i < 3; ++i) c.SetText("txtSensorParams", i, vb::LTrim(vb::Str(app.gaSensorParams[i])));
    KGRAB::UpdateRoiTiming(record, entry);
    // During a handle drag, or while the user is setting the rate, the slider is left alone so it
    // does not jump under the mouse.
    if (!bolHandleDrag && !f.bolRateFromUser) {
      SetFrameRateSlider(record.lngFrameRate);
      app.glngLastFrameRateSlider = c.Value("sldFramerate");
    }
    bolGeometryBusy = false;
    c.SetVisible("fraUsr", true);
    c.SetVisible("fraFramerate", false);
  } else {
    ShowDragHandles(false);
    c.SetBorderColor("Rect", -1, GetEditorColour(1));
    // Both indexes are limited to the table's range, 0 to 1 for the camera and 0 to 4 for the set,
    // before the column is looked up.
    const int16_t column = app.gaCamParSetIndex[static_cast<size_t>(std::clamp<int>(entry, 0, 1))]
                                               [static_cast<size_t>(std::clamp<int>(setKey, 0, 4))];
    app.gaSensorParams = {vb::CLng(app.gaCamPar(column, CP_LineLen)), vb::CLng(app.gaCamPar(column, CP_NumLin)),
                          record.lngFrameRate};
    c.SetVisible("Rect", false);
    // Scales of 0 mean no layout has been worked out yet; the rectangle then keeps its size
    // instead of being divided by zero.
    if (app.gdblPreviewScaleX != 0 && app.gdblPreviewScaleY != 0) {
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

// A user-defined window is drawn from its record. A preset has no offsets of its own and is
// centred: 640 pixels wide in a preview of 650 it starts at 5, exactly the margin.
void SensorWindowEditor::ShowPreviewRect() {
  if (f.bolUserDefined) return DrawWindowFromValues();
  SetupControls& c = f.c;
  c.SetVisible("Rect", false);
  const int32_t scaleWidth = c("Preview").width / kTwips, scaleHeight = c("Preview").height / kTwips;
  c.SetLeft("Rect", -1, vb::CLng((scaleWidth - c("Rect").width / kTwips) / 2.0) * kTwips);
  c.SetTop("Rect", -1, vb::CLng((scaleHeight - c("Rect").height / kTwips) / 2.0) * kTwips);
  c.SetVisible("Rect", true);
  PlaceDragHandles();
}

// More than a drawing: it may also write the record's offsets, first for a centred window, then
// for a wanted centre, and last to keep the window on the sensor. Callers should read the offsets
// again afterwards.
void SensorWindowEditor::DrawWindowFromValues() {
  SetupControls& c = f.c;
  AppState& app = App();
  CamParRecord& record = Record();
  const int32_t sensorWidth = SensorWidth(), sensorHeight = SensorHeight();
  if (record.bolCenterRoi != 0) {
    // A window 640 wide on a sensor of 1280 starts at 320, before the camera's alignment.
    record.lngFrameLeft = CamControl::AlignImageWidth(vb::CLng((sensorWidth - record.lngDisplayLineLen) / 2.0),
                                                      record.lngDisplayLineLen);
    record.lngFrameTop = vb::CLng((sensorHeight - record.lngDisplayNumLin) / 2.0);
  }
  c.SetVisible("Rect", false);
  // While an entry or a drag is being applied at a fixed frame rate, the window grows and shrinks
  // around the wanted centre. With a centre of 640 and a width of 400 the left edge is 440 before
  // alignment, and it stops at 0.
  if (VerticalOffsets() && bolGeometryBusy && record.bolFixedGeometry == 0 && record.bolCenterRoi == 0 &&
      record.lngWantedX >= 1 && record.lngWantedY >= 1) {
    record.lngFrameLeft =
        std::max(CamControl::AlignImageWidth(vb::CLng(record.lngWantedX - record.lngDisplayLineLen / 2.0), 0), 0);
    record.lngFrameTop = std::max(vb::CLng(record.lngWantedY - record.lngDisplayNumLin / 2.0), 0);
  }
  const double sx = app.gdblPreviewScaleX, sy = app.gdblPreviewScaleY;
  if (sx != 0 && sy != 0) {
    // The 5 is the preview's margin: an offset of 320 at a scale of 2 is drawn at pixel 165.
    c.SetLeft("Rect", -1, (vb::CLng(record.lngFrameLeft / sx) + 5) * kTwips);
    c.SetTop("Rect", -1, (VerticalOffsets() ? vb::CLng(record.lngFrameTop / sy) + 5 : 5) * kTwips);
    c.SetWidth("Rect", -1, vb::CLng(record.lngDisplayLineLen / sx) * kTwips);
    c.SetHeight("Rect", -1, vb::CLng(record.lngDisplayNumLin / sy) * kTwips);
    // The height before rounding, for the next handle drag. 251 lines at a scale of 2.5 are 100.4
    // pixels but are drawn as 100, and starting from 100 would lose a line.
    rectangleHeight = record.lngDisplayNumLin / sy;
  }
  // Comes after the placing because it corrects the rectangle as well as the record.
  KeepWindowOnSensor();
  c.SetVisible("Rect", true);
  PlaceDragHandles();
  if (!bolHandleDrag && !f.bolRateFromUser) {
    SetFrameRateSlider(record.lngFrameRate);
    app.glngLastFrameRateSlider = c.Value("sldFramerate");
  }
}

// Moves a window that reaches over the right or lower edge back inward and leaves its size alone.
// On a sensor of 1280, a window 640 wide at 900 ends at 1540 and is moved to 640, before
// alignment.
void SensorWindowEditor::KeepWindowOnSensor() {
  if (!f.bolUserDefined) return;
  SetupControls& c = f.c;
  const AppState& app = App();
  CamParRecord& record = Record();
  const int32_t sensorWidth = SensorWidth(), sensorHeight = SensorHeight();
  c.SetVisible("Rect", false);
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

// Paints green what is held fixed: both sizes and the second frame-rate option for a fixed
// geometry, otherwise the rate and the first option.
void SensorWindowEditor::setFixedValueColours() {
  SetupControls& c = f.c;
  // The normal colour is taken once, before this method paints the same caption. Read later, it
  // could be the green of an earlier call.
  if (!m_defaultTextColourKept) {
    m_defaultTextColour = c("Captions", 2).foreColor;
    m_defaultTextColourKept = true;
  }
  const bool geometry = Record().bolFixedGeometry != 0;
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

// Limits a height and then rounds it down to the camera's step, so the maximum still holds. With a
// step of 8 and a maximum of 1024, 1021 becomes 1016; a step of 0 leaves the limited value.
int32_t SensorWindowEditor::CheckIntervallY(int32_t& checkMin, int32_t checkValue, int32_t& checkMax) const {
  int32_t v = CalculateFrameRates::ClampLong(checkMin, checkValue, checkMax);
  const int32_t step = CamControl::AccessImagePar4(CamControl::GEOMETRY_PIXELS, 1, 0);
  if (step > 0) v = v / step * step;
  return v;
}

// The lower limit for a typed frame rate; the same two camera types that SensorLineCamera names
// may go down to 1.
int32_t SensorWindowEditor::MinFreq(int16_t) const {
  const int32_t type = Cam().CamVers.CameraType;
  return (type == CAMTYPE_KESTRA6 || type == CAMTYPE_KESTRA7) ? 1 : 11;
}

int32_t SensorWindowEditor::MaxFreq(int16_t) const { return KGRAB::GetClockBaseScaled(); }

namespace {

// The rectangle and a control's place in preview pixels.
int32_t Px(int32_t twips) { return twips / kTwips; }

}  // namespace

// Fills the input of a fit from the record, with the frame rate given separately because callers
// often ask for a rate the record does not have yet. Several callers then overwrite bolFixedLines
// to choose what the fit may change.
SensorTimingRecord SensorWindowEditor::Timing(const CamParRecord& record, double frameRate) {
  SensorTimingRecord timing;
  timing.dblFrameRate = frameRate;
  timing.lngLineLen = record.lngLineLen;
  timing.lngNumLin = record.lngNumLin;
  timing.lngDataWidth = record.lngTimingParam;
  timing.bolFixedLines = record.bolFixedGeometry;
  timing.lngCameraType = Cam().CamVers.CameraType;
  return timing;
}

namespace {

// A fit of the sensor clock; one that fails leaves no result (the editor
// limits silently and shows no message).
void Fit(int32_t mode, SensorTimingRecord& timing) {
  try {
    modSensorClock::FitFrameTiming(mode, timing);
  } catch (const vb::VbError&) {
    // These values are how a caller sees the failure: the frame-rate fits compare with
    // FIT_NO_RESULT, and the geometry code looks for a line count of 0. Other exceptions pass
    // through.
    timing.dblFrameRateResult = FIT_NO_RESULT;
    timing.lngNumLinResult = 0;
    timing.lngLineLenUsed = 0;
  }
}

}  // namespace

// Picks the set by the same rule as ChangePreview, key 1 for a user-defined set, so both show the
// text of the same set.
void SensorWindowEditor::ShowRecordingTime() {
  const int16_t setKey = f.bolUserDefined ? int16_t{1} : static_cast<int16_t>(f.intScanMode + 1);
  KGRAB::ShowSensorParamText(f.intCamEntry, setKey, f.bolUserDefined, Record());
}

// Shows gaSensorParams as it stands, so the record's values have to be copied there first. The
// trim removes the blank that Str puts where a sign would be.
void SensorWindowEditor::RewriteFields() {
  const auto& shown = App().gaSensorParams;
  for (int i = 0; i < 3; ++i) f.c.SetText("txtSensorParams", i, vb::LTrim(vb::Str(shown[static_cast<size_t>(i)])));
}

// Ticking the box limits the width, centres both offsets and marks the parameters as changed.
// Clearing it drops the flag and leaves the window where it is, free to be moved.
void SensorWindowEditor::chkCenter_Click() {
  AppState& app = App();
  if (app.glngCamDialogState != 0) return;
  RunningScope running(f.Depth());
  SetupControls& c = f.c;
  CamParRecord& record = Record();
  record.bolCenterRoi = vb::ToVbBool(c.Value("chkCenter") == 1);
  if (c.Value("chkCenter") == 1 && f.bolUserDefined) {
    record.lngDisplayLineLen = modFrameRateforVYMencor::ClampToMinImageWidth(record.lngDisplayLineLen, vb::VB_TRUE);
    record.lngLineLen = KGRAB::DivScaleX(record.lngDisplayLineLen);
    // With this flag a Change raised by the text goes through ApplyWidthEntry like a typed width;
    // without it the Change would be ignored.
    f.bolApplyText = true;
    c.SetText("txtSensorParams", 0, vb::LTrim(vb::Str(record.lngDisplayLineLen)));
    f.bolApplyText = false;
    // Worked out after the text was set, because applying the width may have changed it and the
    // centre depends on the final size.
    record.lngFrameLeft = CamControl::AlignImageWidth(vb::CLng((SensorWidth() - record.lngDisplayLineLen) / 2.0),
                                                      record.lngDisplayLineLen);
    record.lngFrameTop = vb::CLng((SensorHeight() - record.lngDisplayNumLin) / 2.0);
    app.gbolCamParChanged = vb::VB_TRUE;
  }
  ShowPreviewRect();
  // Taken after the redraw, which can still move the offsets.
  f.setWanted();
  f.Changed();
}

// Digits and Backspace go through and mark the field as being edited; nothing is applied until
// Enter or the loss of focus. Enter applies the field and is swallowed, as is any other key, which
// is why a minus sign or a decimal point cannot be typed.
int16_t SensorWindowEditor::txtSensorParams_KeyPress(int index, int16_t keyAscii) {
  if (f.bolApplyText || App().glngCamDialogState != 0) return keyAscii;
  SetupControls& c = f.c;
  if ((keyAscii >= '0' && keyAscii <= '9') || keyAscii == kKeyBack) {
    App().gbolCamParChanged = vb::VB_TRUE;
    c.SetTag("txtSensorParams", index, "Bussy");
    return keyAscii;
  }
  if (keyAscii != kKeyEnter) return 0;
  RunningScope running(f.Depth());
  const bool fixedRate = c.Value("optFrameRate", 0) == 1;
  c.SetTag("txtSensorParams", index, "Bussy");
  // Keeps the redraw from moving the slider while a typed rate is being applied; the slider is set
  // further down, once the reachable rate is known.
  if (index == 2 && fixedRate) f.bolRateFromUser = true;
  f.bolApplyText = true;
  // Called directly, because pressing Enter does not alter the text and so raises no Change.
  txtSensorParams_Change(index);
  f.bolRateFromUser = false;
  f.bolApplyText = false;
  if (index == 2 && fixedRate) {
    const CamParRecord& record = Record();
    const SetupControls::Control& slider = c("sldFramerate");
    // A rate outside the slider's range leaves the slider and the maximum caption as they were.
    if (record.lngFrameRate >= slider.min && record.lngFrameRate <= slider.max) {
      SetFrameRateSlider(record.lngFrameRate);
      App().glngLastFrameRateSlider = c.Value("sldFramerate");
      f.setlblMaxCaption();
    }
  }
  // Cleared before the call below: with the mark still set, txtSensorParams_LostFocus would send
  // Enter here once more.
  c.SetTag("txtSensorParams", index, "");
  txtSensorParams_LostFocus(index);
  return 0;
}

// Turns a field's text into a window. It acts when an entry is being applied or the user sets the
// rate, so single keystrokes and texts written by the program pass without effect.
void SensorWindowEditor::txtSensorParams_Change(int index) {
  SetupControls& c = f.c;
  const std::string text = c.Text("txtSensorParams", index);
  // Quiet while the dialog loads (its design texts are no entries).
  if (App().glngCamDialogState != 0) return;
  if (!f.bolRateFromUser && (text.empty() || !f.bolApplyText)) return;
  RunningScope running(f.Depth());
  AppState& app = App();
  // The flag also stops re-entry: the texts set inside this block, here and in the Apply methods,
  // may raise Change again and must not start another fit.
  if (!bolGeometryBusy && f.bolUserDefined) {
    bolGeometryBusy = true;
    if (!bolHandleDrag) {
      // Val reads the leading number and gives 0 for none. The value is limited to 0 up to
      // kMaxEntry before the conversion, so 99999999999 becomes 10000000 and does not overflow.
      double read = vb::Val(text);
      if (read > kMaxEntry) read = kMaxEntry;
      if (read < 0) read = 0;
      const int32_t v = vb::CLng(read);
      c.SetText("txtSensorParams", index, vb::Trim(vb::CStr(v)));
      app.gaSensorParams[static_cast<size_t>(index)] = v;
      if (index == 0) {
        ApplyWidthEntry(v);
      } else if (index == 1) {
        ApplyHeightEntry(v);
      } else {
        int32_t rate = v;
        bool done = false;
        ApplyFrameRateEntry(rate, done);
      }
      // Drawn while bolGeometryBusy is still set, so a window with a fixed frame rate stays around
      // its wanted centre.
      DrawWindowFromValues();
    }
    // The field being applied is left out, as it holds the entry itself; txtSensorParams_LostFocus
    // later rewrites all three with the values reached.
    for (int i = 0; i < 3; ++i)
      if (i != index) c.SetText("txtSensorParams", i, vb::LTrim(vb::Str(app.gaSensorParams[static_cast<size_t>(i)])));
    bolGeometryBusy = false;
  }
  ShowRecordingTime();
  f.Changed();
}

// Leaving a field that was edited but not confirmed counts as Enter. Afterwards the fields show
// the values the camera can take and not what was typed.
void SensorWindowEditor::txtSensorParams_LostFocus(int index) {
  SetupControls& c = f.c;
  // Enter ends by calling this method, so the flag keeps the two from calling each other in
  // circles.
  if (c("txtSensorParams", index).tag == "Bussy" && !m_lostFocusBusy) {
    m_lostFocusBusy = true;
    txtSensorParams_KeyPress(index, kKeyEnter);
    m_lostFocusBusy = false;
  }
  if (f.bolUserDefined) {
    const bool dragging = bolHandleDrag;
    // Raised for the rewriting so that a Change let through applies nothing. It is then put back
    // as found, since a real drag may be going on.
    bolHandleDrag = true;
    RewriteFields();
    bolHandleDrag = dragging;
  }
  f.Changed();
}

// Fits a typed width in a fixed order: the memory's blocks, up to the width step, the minimum, and
// last the camera's limits. After that either the frame rate follows (fixed geometry) or the rate
// in the field is kept.
void SensorWindowEditor::ApplyWidthEntry(int32_t v) {
  AppState& app = App();
  CamParRecord& record = Record();
  // The width the memory's block size allows with the record's lines.
  int32_t lineLen = KGRAB::DivScaleX(v);
  CamControl::FitImageGeometry(CamControl::FIT_WIDTH, lineLen, record.lngNumLin, kBlockSize);
  v = KGRAB::MulScaleX(lineLen);
  record.lngDisplayNumLin = KGRAB::MulScaleY(record.lngNumLin);
  app.gaSensorParams[1] = record.lngDisplayNumLin;
  f.c.SetText("txtSensorParams", 1, vb::LTrim(vb::Str(record.lngDisplayNumLin)));
  const int32_t step = WidthStep();
  // Rounds up to a multiple of the step: with a step of 32, 641 becomes 672.
  if (step > 0) v = (step + v - 1) / step * step;
  v = modFrameRateforVYMencor::ClampToMinImageWidth(v, vb::VB_TRUE);
  int32_t low = MinWidth(), high = CameraWidth();
  record.lngDisplayLineLen = CalculateFrameRates::ClampLong(low, v, high);
  record.lngLineLen = KGRAB::DivScaleX(record.lngDisplayLineLen);
  app.gaSensorParams[0] = record.lngDisplayLineLen;
  app.gaSensorParams[2] = record.lngFrameRate;
  if (record.bolFixedGeometry != 0) {
    // The copy is needed because the record is being rewritten; passing it twice would let the old
    // values change during the calculation.
    KGRAB::CalcParamRecord(record, CamParRecord(record), 200000);
    app.gaSensorParams[2] = SensorLineCamera() ? KGRAB::UpdateRoiTiming(record, f.intCamEntry) : record.lngFrameRate;
  } else {
    KGRAB::CalcParamRecord(record, CamParRecord(record), record.lngFrameRate);
    // The rate comes from the field and replaces what the calculation left in the record, because
    // in this mode the rate is the value the user holds fixed.
    const int32_t entered = vb::CLng(vb::Val(f.c.Text("txtSensorParams", 2)));
    record.lngEnteredFrameRate = entered;
    record.lngFrameRate = entered;
    app.gaSensorParams[2] = entered;
    if (SensorLineCamera()) {
      SensorTimingRecord timing = Timing(record, entered);
      timing.bolFixedLines = 0;
      Fit(6, timing);
      if (timing.lngLineLenUsed < record.lngLineLen) {
        record.lngLineLen = timing.lngLineLenUsed;
        record.lngDisplayLineLen = KGRAB::MulScaleX(record.lngLineLen);
        app.gaSensorParams[0] = record.lngDisplayLineLen;
        f.c.SetText("txtSensorParams", 0, vb::LTrim(vb::Str(record.lngDisplayLineLen)));
      }
    }
  }
}

// Fits a typed height to the memory's blocks and the camera's limits. With a fixed geometry the
// frame rate then follows the height; with a fixed rate the lines are cut to what that rate
// allows.
void SensorWindowEditor::ApplyHeightEntry(int32_t v) {
  AppState& app = App();
  CamParRecord& record = Record();
  int32_t numLin = KGRAB::DivScaleY(v);
  CamControl::FitImageGeometry(CamControl::FIT_HEIGHT, record.lngLineLen, numLin, kBlockSize);
  v = KGRAB::MulScaleY(numLin);
  int32_t low = MinHeight(), high = CameraHeight();
  record.lngDisplayNumLin = CheckIntervallY(low, v, high);
  record.lngNumLin = KGRAB::DivScaleY(record.lngDisplayNumLin);
  if (record.bolFixedGeometry == 0) {
    SensorTimingRecord timing = Timing(record, vb::Val(f.c.Text("txtSensorParams", 2)));
    timing.bolFixedLines = 0;
    Fit(FIT_WITHIN, timing);
    record.lngNumLin = timing.lngNumLinResult;
    record.lngDisplayNumLin = KGRAB::MulScaleY(record.lngNumLin);
    // No line count fits within the rate. The nearest reachable rate is looked up, rounded to a
    // whole number and used for another fit.
    if (timing.lngNumLinResult == 0) {
      Fit(FIT_NEAREST, timing);
      timing.dblFrameRate = vb::CLng(timing.dblFrameRateResult);
      timing.lngNumLin = record.lngNumLin;
      Fit(FIT_KEEP_LINES, timing);
      record.lngNumLin = timing.lngNumLinResult;
      record.lngDisplayNumLin = KGRAB::MulScaleY(record.lngNumLin);
    }
    // Rate and height are noted as a pair, here and in ApplyFrameRateEntry, so both must be
    // updated together.
    record.lngMaxFixFrameRate = record.lngFrameRate;
    record.lngFixFrameRateMaxY = record.lngDisplayNumLin;
  } else {
    record.lngFrameRate = KGRAB::UpdateRoiTiming(record, f.intCamEntry);
    app.gaSensorParams[2] = record.lngFrameRate;
  }
  app.gaSensorParams[1] = record.lngDisplayNumLin;
}

// Limits the rate and lets the other side give way: the window when the rate is fixed, the rate
// when the geometry is. If the fit finds nothing, the record is untouched and its former rate
// replaces the entry in gaSensorParams.
void SensorWindowEditor::ApplyFrameRateEntry(int32_t& frameRate, bool& done) {
  CamParRecord& record = Record();
  const int16_t centre = record.bolCenterRoi, fixed = record.bolFixedGeometry;
  int32_t low = MinFreq(f.intCamEntry), high = MaxFreq(f.intCamEntry);
  frameRate = CalculateFrameRates::ClampLong(low, frameRate, high);
  if (record.bolFixedGeometry == 0) {
    FitGeometryFixedFrameRate(frameRate, done);
  } else {
    FitFrameRateFixedGeometry(frameRate, done);
  }
  // Both mode flags are put back after the fit, so entering a rate cannot switch the mode.
  record.bolCenterRoi = centre;
  record.bolFixedGeometry = fixed;
  App().gaSensorParams[2] = record.lngFrameRate;
  if (record.bolFixedGeometry == 0) {
    record.lngMaxFixFrameRate = record.lngFrameRate;
    record.lngFixFrameRateMaxY = record.lngDisplayNumLin;
  }
}

void SensorWindowEditor::FitGeometryFixedFrameRate(int32_t& frameRate, bool& done) {
  AppState& app = App();
  CamParRecord& record = Record();
  SensorTimingRecord timing = Timing(record, frameRate);
  // The search starts from the camera's width and no lines, not from the present window, so a
  // lower rate can give back size that a higher one took away.
  timing.lngLineLen = CamControl::AccessImageWidth(CamControl::GEOMETRY_STEPS, 0);
  timing.lngNumLin = 0;
  timing.bolFixedLines = 0;
  Fit(FIT_NEAREST, timing);
  // Leaves before anything is written: the record stays whole and done stays false.
  if (timing.dblFrameRateResult == FIT_NO_RESULT || timing.lngNumLinResult <= 0) return;
  record.lngFrameRate = vb::CLng(timing.dblFrameRateResult);
  record.lngNumLin = timing.lngNumLinResult;
  record.lngLineLen = timing.lngLineLenUsed;
  record.lngDisplayNumLin = KGRAB::MulScaleY(record.lngNumLin);
  record.lngDisplayLineLen = KGRAB::MulScaleX(record.lngLineLen);
  app.gaSensorParams = {record.lngDisplayLineLen, record.lngDisplayNumLin, record.lngFrameRate};
  done = true;
}

// Looks for the nearest rate the clock reaches with the present window. The rate is the one value
// taken over; the sizes stay as they are.
void SensorWindowEditor::FitFrameRateFixedGeometry(int32_t& frameRate, bool& done) {
  CamParRecord& record = Record();
  SensorTimingRecord timing = Timing(record, frameRate);
  timing.bolFixedLines = vb::VB_TRUE;
  Fit(FIT_NEAREST, timing);
  if (timing.dblFrameRateResult == FIT_NO_RESULT) return;
  record.lngFrameRate = vb::CLng(timing.dblFrameRateResult);
  App().gaSensorParams[2] = record.lngFrameRate;
  done = true;
}

// Joins the rectangle at the button press with the camera's present limits. A scale of 0 becomes
// 1, since the resize divides by the scales.
WindowDrag::DragStart SensorWindowEditor::DragLimits() const {
  const AppState& app = App();
  WindowDrag::DragStart s;
  s.left = udtDragStart.left;
  s.top = udtDragStart.top;
  s.width = udtDragStart.width;
  s.height = udtDragStart.height;
  s.heightExact = udtDragStart.heightExact;
  s.scaleX = app.gdblPreviewScaleX != 0 ? app.gdblPreviewScaleX : 1;
  s.scaleY = app.gdblPreviewScaleY != 0 ? app.gdblPreviewScaleY : 1;
  s.minWidth = MinWidth();
  s.sensorWidth = SensorWidth();
  s.cameraWidth = CameraWidth();
  s.minHeight = MinHeight();
  s.sensorHeight = SensorHeight();
  s.cameraHeight = CameraHeight();
  return s;
}

// Applies one step of a handle drag, given as the shifts of the four edges in preview pixels. The
// size is worked out from the rectangle at the button press and not from the last step, so
// rounding does not add up on the way. The numbered steps depend on their order: size, lines
// allowed, offsets, frame rate, drawing.
void SensorWindowEditor::ResizeFromHandle(int32_t dLeft, int32_t dRight, int32_t dTop, int32_t dBottom) {
  RunningScope running(f.Depth());
  AppState& app = App();
  SetupControls& c = f.c;
  CamParRecord& record = Record();
  // The record before this step, needed to see which values changed and to hold the edge that is
  // not being dragged.
  const CamParRecord entry = record;
  const WindowDrag::DragStart s = DragLimits();
  const double sx = s.scaleX, sy = s.scaleY;
  // 1-2. The edge changes the drag asks for.
  WindowDrag::EdgeChange e =
      WindowDrag::HandleEdgeChanges(s, record.bolCenterRoi != 0, dLeft, dRight, dTop, dBottom);
  // 3. A fixed-frame-rate window of a camera with vertical offsets stays
  // centred: symmetric changes.
  if (VerticalOffsets() && record.bolFixedGeometry == 0) {
    // Set for the centring call and put back at once; the user's own choice must not change
    // through a drag.
    const int16_t centre = record.bolCenterRoi;
    const int32_t rightOnEntry = dRight, bottomOnEntry = dBottom;
    record.bolCenterRoi = vb::VB_TRUE;
    centredChange = WindowDrag::CentreWindowFromDrag(s, dLeft, dRight, dTop, dBottom);
    record.bolCenterRoi = centre;
    // CentreWindowFromDrag turns a shift of the right edge into one of the left: 10 to the right
    // becomes dLeft -10 and dRight 0, with a width change of 20. This case is recognised here, and
    // the width change is matched to the one found in step 1.
    if (rightOnEntry != 0 && dRight == 0) {
      if (centredChange.left == 0 || e.left != 0) {
        e.width *= 2;
        if (centredChange.width == 0) centredChange.width = e.width;
      } else if (centredChange.width / 2.0 < e.width && centredChange.left < 0) {
        centredChange.width = 2 * e.width;
      }
    }
    if (centredChange.top == 0 && dTop != 0) centredChange.height = std::abs(bottomOnEntry);
    e.left = centredChange.left;
    e.top = centredChange.top;
    e.width = centredChange.width;
    e.height = centredChange.height;
  }
  const int32_t minW = s.minWidth, camW = s.cameraWidth, minH = s.minHeight, camH = s.cameraHeight;
  const int32_t step = WidthStep();
  // 4. Width.
  int32_t low = minW, high = camW;
  int32_t width = CalculateFrameRates::ClampLong(low, vb::CLng((s.width + e.width) * sx), high);
  // Rounds to the nearest step: 420 with a step of 32 gives 436 / 32 = 13 steps, so 416. The
  // camera's full width is exempt, as it need not be a multiple.
  if (width != camW && step > 0) width = vb::CLng(step / 2.0 + width) / step * step;
  record.lngDisplayLineLen = width;
  record.lngLineLen = KGRAB::DivScaleX(width);
  // 5. Height.
  low = minH, high = camH;
  // Uses the unrounded height, so a drag that leaves the height alone gives back the same lines:
  // 100.4 * 2.5 = 251.
  record.lngDisplayNumLin = CheckIntervallY(low, vb::CLng((s.heightExact + e.height) * sy), high);
  record.lngNumLin = KGRAB::DivScaleY(record.lngDisplayNumLin);
  // 6. The lines the frame rate allows, fitted to the memory's block.
  const bool fixedRate = c.Value("optFrameRate", 0) == 1;
  auto cap = [&] {
    const int32_t allowed =
        CalculateFrameRates::CalcFrameTiming(record.lngFrameRate, record.lngLineLen, record.lngTimingParam);
    // An allowance of 0 or less is taken as no answer and limits nothing.
    if (allowed > 0 && record.lngNumLin > allowed) record.lngNumLin = allowed;
    record.lngDisplayNumLin = KGRAB::MulScaleY(record.lngNumLin);
  };
  if (fixedRate) {
    cap();
    // Makes the drawing in step 10 keep the wanted centre; cleared right after it.
    bolGeometryBusy = true;
  }
  CamControl::FitImageGeometry(CamControl::FIT_HEIGHT_BY_LINE, record.lngLineLen, record.lngNumLin, kBlockSize);
  record.lngDisplayLineLen = KGRAB::MulScaleX(record.lngLineLen);
  record.lngDisplayNumLin = KGRAB::MulScaleY(record.lngNumLin);
  // Applied again because fitting to the blocks may have changed the line count or the line length
  // it depends on.
  if (fixedRate) cap();
  // 7. Offsets.
  const int32_t sensorW = s.sensorWidth, sensorH = s.sensorHeight;
  int32_t zero = 0;
  if (record.bolFixedGeometry != 0) {
    int32_t right = sensorW - record.lngDisplayLineLen;
    // Back from the preview to the sensor, without the margin: a left edge at 50 moved by -10
    // gives (40 - 5) * 2 = 70 at a scale of 2. The result is held between 0 and the last offset at
    // which the window still fits.
    record.lngFrameLeft = CalculateFrameRates::ClampLong(zero, vb::CLng((s.left + e.left - 5) * sx), right);
    int32_t bottom = sensorH - record.lngDisplayNumLin;
    record.lngFrameTop = CheckIntervallY(zero, vb::CLng((s.top + e.top - 5) * sy), bottom);
  } else {
    // At a fixed rate the left offset follows the wanted centre, and just when the width really
    // changed, so a pure height drag does not shift the window sideways.
    if (record.lngDisplayLineLen != entry.lngDisplayLineLen)
      record.lngFrameLeft = vb::CLng(record.lngWantedX - record.lngDisplayLineLen / 2.0);
    if (record.lngDisplayNumLin != entry.lngDisplayNumLin) {
      // Limited by the sensor's own height (a fixed 1024 kept taller
      // sensors above that line and pushed smaller ones off the sensor).
      int32_t bottom = sensorH - record.lngDisplayNumLin;
      record.lngFrameTop = CheckIntervallY(zero, vb::CLng((s.top + e.top - 5) * sy), bottom);
    }
  }
  // 8. Snapping to the sensor's edges and the minimum height.
  if (record.lngFrameLeft / sx < 2) record.lngFrameLeft = 0;
  if (record.lngFrameTop / sy < 2) record.lngFrameTop = 0;
  // The same snapping for a height just above the minimum; the line count has to follow the
  // displayed height.
  if ((record.lngDisplayNumLin - minH) / sy < 2) {
    record.lngDisplayNumLin = minH;
    record.lngNumLin = KGRAB::DivScaleY(minH);
  }
  // 9. The frame rate.
  if (record.bolFixedGeometry != 0) {
    // When the left edge alone is dragged, aligning it must not move the right one. The width is
    // taken from the old right edge: from left 100 and width 600, a new left of 160 gives 540.
    if (record.bolCenterRoi == 0 && dLeft != 0 && dRight == 0) {
      record.lngFrameLeft = CamControl::AlignImageWidth(record.lngFrameLeft, record.lngDisplayLineLen);
      record.lngDisplayLineLen =
          std::max(entry.lngFrameLeft + entry.lngDisplayLineLen - record.lngFrameLeft, minW);
      record.lngLineLen = KGRAB::DivScaleX(record.lngDisplayLineLen);
    }
    KGRAB::CalcParamRecord(record, CamParRecord(record), 200000);
  } else {
    record.lngFrameRate = vb::CLng(vb::Val(c.Text("txtSensorParams", 2)));
    if (record.lngDisplayLineLen < camW) {
      // Rounded down so that the width stays within what was fitted above; the full camera width
      // is kept as it is.
      if (step > 0) record.lngDisplayLineLen -= record.lngDisplayLineLen % step;
    } else {
      record.lngDisplayLineLen = camW;
    }
    record.lngDisplayNumLin = std::max(record.lngDisplayNumLin, minH);
    record.lngDisplayLineLen = std::max(record.lngDisplayLineLen, step);
    record.lngLineLen = KGRAB::DivScaleX(record.lngDisplayLineLen);
    record.lngNumLin = KGRAB::DivScaleY(record.lngDisplayNumLin);
    SensorTimingRecord timing = Timing(record, record.lngFrameRate);
    timing.bolFixedLines = 0;
    Fit(FIT_KEEP_LINES, timing);
    // A fit that found no setting leaves the window as limited above.
    if (timing.lngNumLinResult > 0 && timing.lngLineLenUsed > 0) {
      record.lngLineLen = timing.lngLineLenUsed;
      record.lngNumLin = timing.lngNumLinResult;
      record.lngDisplayLineLen = KGRAB::MulScaleX(record.lngLineLen);
      record.lngDisplayNumLin = KGRAB::MulScaleY(record.lngNumLin);
    }
    // A drag that did not change the height puts back the exact top edge, which the conversion
    // through preview pixels could have shifted.
    if (record.lngDisplayNumLin == entry.lngDisplayNumLin) record.lngFrameTop = entry.lngFrameTop;
  }
  // 10. Redrawn, the fields rewritten.
  record.lngFrameLeft = CamControl::AlignImageWidth(record.lngFrameLeft, record.lngDisplayLineLen);
  // Comes before the values are copied to the fields and compared with the old ones, as the
  // drawing may still correct the offsets.
  DrawWindowFromValues();
  bolGeometryBusy = false;
  app.gaSensorParams = {record.lngDisplayLineLen, record.lngDisplayNumLin, record.lngFrameRate};
  RewriteFields();
  // 11. A changed window: the slider's new range.
  if (record.lngFrameLeft == entry.lngFrameLeft && record.lngFrameTop == entry.lngFrameTop &&
      record.lngDisplayLineLen == entry.lngDisplayLineLen && record.lngDisplayNumLin == entry.lngDisplayNumLin &&
      record.lngFrameRate == entry.lngFrameRate) {
    f.Changed();
    return;
  }
  const int16_t fixed = record.bolFixedGeometry;
  // Raised for the timing call alone, so that the slider's range is worked out for the window as
  // drawn, and put back below.
  record.bolFixedGeometry = vb::VB_TRUE;
  KGRAB::UpdateRoiTiming(record, f.intCamEntry);
  const int32_t shown = vb::CLng(vb::Val(c.Text("txtSensorParams", 2)));
  SetFrameRateSlider(shown);
  // The new window may not reach the rate in the field, which is then lowered to the slider's
  // maximum.
  if (shown > c("sldFramerate").max) c.SetText("txtSensorParams", 2, vb::CStr(c("sldFramerate").max));
  app.glngLastFrameRateSlider = c.Value("sldFramerate");
  record.bolFixedGeometry = fixed;
  ShowRecordingTime();
  f.Changed();
}

// Starts moving the whole window, if it is user-defined, not centred, and the press falls on the
// rectangle or its border. Pointer and rectangle are noted here, and each move is measured from
// them.
void SensorWindowEditor::Preview_MouseDown(int16_t, int16_t, double x, double y) {
  if (!f.bolUserDefined || Record().bolCenterRoi != 0) return;
  const SetupControls::Control& r = f.c("Rect");
  const int32_t left = Px(r.left), top = Px(r.top), width = Px(r.width), height = Px(r.height);
  if (x < left || x > left + width || y < top || y > top + height) return;
  bolWindowDrag = true;
  udtDragStart.x = vb::CInt(x);
  udtDragStart.y = vb::CInt(y);
  udtDragStart.left = left;
  udtDragStart.top = top;
  ShowDragHandles(false);
  App().gbolCamParChanged = vb::VB_TRUE;
  f.Changed();
}

// Runs without a pressed button too, to show the move pointer over a window that can be moved.
// During a drag it limits the rectangle to the preview's margins and writes the offsets to the
// record.
void SensorWindowEditor::Preview_MouseMove(int16_t, int16_t, double x, double y) {
  SetupControls& c = f.c;
  CamParRecord& record = Record();
  const SetupControls::Control& r = c("Rect");
  const int32_t width = Px(r.width), height = Px(r.height);
  const bool inside = x > Px(r.left) && x < Px(r.left) + width && y > Px(r.top) && y < Px(r.top) + height;
  c.SetMousePointer("Preview", -1, inside && record.bolCenterRoi == 0 ? kSizeAll : 0);
  if (!bolWindowDrag || record.bolCenterRoi != 0) return f.Changed();
  RunningScope running(f.Depth());
  const int32_t scaleWidth = Px(c("Preview").width), scaleHeight = Px(c("Preview").height);
  const int32_t dx = vb::CLng(x - udtDragStart.x), dy = vb::CLng(y - udtDragStart.y);
  int32_t left;
  // Near the left margin the window snaps to 5, which is offset 0. On the right it stops 5 pixels
  // before the border: 200 wide in a preview of 650 it goes no further than 445.
  if (udtDragStart.left + dx < 7) {
    left = 5;
  } else if (udtDragStart.left + width + dx < scaleWidth - 6) {
    left = udtDragStart.left + dx;
  } else {
    left = scaleWidth - 5 - width;
  }
  // Without vertical offsets the window stays at the top margin however far the mouse moves.
  int32_t top = 5;
  if (VerticalOffsets()) {
    if (udtDragStart.top + dy < 6) {
      top = 5;
    } else if (udtDragStart.top + height + dy < scaleHeight - 5) {
      top = udtDragStart.top + dy;
    } else {
      top = scaleHeight - 5 - height;
    }
  }
  c.SetLeft("Rect", -1, left * kTwips);
  c.SetTop("Rect", -1, top * kTwips);
  const AppState& app = App();
  // Pixel 165 at a scale of 2 is offset 320 before alignment. The redraw below starts from the
  // aligned offset, so the rectangle shows a place the camera can take.
  record.lngFrameLeft =
      CamControl::AlignImageWidth(vb::CLng((left - 5) * app.gdblPreviewScaleX), record.lngDisplayLineLen);
  record.lngFrameTop = vb::CLng((top - 5) * app.gdblPreviewScaleY);
  DrawWindowFromValues();
  f.Changed();
}

void SensorWindowEditor::Preview_MouseUp(int16_t, int16_t, double, double) {
  if (!bolWindowDrag) return;
  bolWindowDrag = false;
  ShowDragHandles(true);
  // Called at the end of the move, when the window has its final place, and not during each step.
  f.setWanted();
  f.Changed();
}

// Notes the rectangle, the pointer and the handle's own place, from which each later move is
// measured. The handles are hidden during the drag and shown again on release.
void SensorWindowEditor::DragRect_MouseDown(int index, int16_t, int16_t, double x, double y) {
  RunningScope running(f.Depth());
  SetupControls& c = f.c;
  bolHandleDrag = true;
  const SetupControls::Control& r = c("Rect");
  udtDragStart.x = vb::CInt(x);
  udtDragStart.y = vb::CInt(y);
  udtDragStart.left = Px(r.left);
  udtDragStart.top = Px(r.top);
  udtDragStart.width = Px(r.width);
  udtDragStart.height = Px(r.height);
  udtDragStart.handleLeft = Px(c("DragRect", index).left);
  udtDragStart.handleTop = Px(c("DragRect", index).top);
  udtDragStart.heightExact = rectangleHeight;
  App().gbolCamParChanged = vb::VB_TRUE;
  ShowDragHandles(false);
  CamParRecord& record = Record();
  // For a fixed rate the slider is first given the range that belongs to the present window; the
  // mode flag is changed for that one calculation and then put back.
  if (record.bolFixedGeometry == 0) {
    record.bolFixedGeometry = vb::VB_TRUE;
    KGRAB::UpdateRoiTiming(record, f.intCamEntry);
    SetFrameRateSlider(vb::CLng(vb::Val(c.Text("txtSensorParams", 2))));
    App().glngLastFrameRateSlider = c.Value("sldFramerate");
    record.bolFixedGeometry = vb::VB_FALSE;
  }
  f.Changed();
}

// Turns the pointer's place into edge shifts for ResizeFromHandle.
void SensorWindowEditor::DragRect_MouseMove(int index, int16_t, int16_t, double x, double y) {
  if (!bolHandleDrag) return;
  const SetupControls::Control& handle = f.c("DragRect", index);
  // The pointer is given relative to the handle, which itself moves with each redraw, so the
  // handle's own shift is added. Pressed at 2 on a handle at 250 that now stands at 260, a pointer
  // at 3 means a shift of 11.
  const int32_t dx = vb::CLng(x - (udtDragStart.x - (Px(handle.left) - udtDragStart.handleLeft)));
  const int32_t dy = vb::CLng(y - (udtDragStart.y - (Px(handle.top) - udtDragStart.handleTop)));
  // Which edges the handle moves: left, right, top, bottom.
  static constexpr bool kEdges[8][4] = {
      {true, false, true, false},  {true, false, false, false}, {true, false, false, true},
      {false, false, true, false}, {false, false, false, true}, {false, true, true, false},
      {false, true, false, false}, {false, true, false, true},
  };
  // The row follows the handle order of PlaceDragHandles; edges the handle does not touch get a
  // shift of 0.
  const auto& edges = kEdges[std::clamp(index, 0, 7)];
  ResizeFromHandle(edges[0] ? dx : 0, edges[1] ? dx : 0, edges[2] ? dy : 0, edges[3] ? dy : 0);
}

// Ends the drag and works out the timing with the record's real mode, after the moves had
// calculated it as a fixed geometry.
void SensorWindowEditor::DragRect_MouseUp(int, int16_t, int16_t, double, double) {
  RunningScope running(f.Depth());
  SetupControls& c = f.c;
  // Cleared before the rest, so that later entries and redraws are treated as normal ones again.
  bolHandleDrag = false;
  ShowDragHandles(true);
  CamParRecord& record = Record();
  KGRAB::UpdateRoiTiming(record, f.intCamEntry);
  SetFrameRateSlider(record.lngFrameRate);
  App().glngLastFrameRateSlider = c.Value("sldFramerate");
  f.Changed();
}
