/*
 * Turns mouse, region and line events of the picture into work for the profile plot, the
 * dead-pixel dialog and the camera, and the display bars into picture settings. Dragging the
 * trigger region only raises m_triggerAreaMoved; the next mouse release lets TakeOverTriggerArea
 * send the new area and clear the flag. Bar handlers take their value from the main window's
 * model, pass it to the picture control and repaint. The reset clicks go through SetBar, so they
 * reach the picture by the same handlers.
 */
#include "picture/PictureInteraction.h"

#include "AppState.h"
#include "CamState.h"
#include "display/DisplayHelpers.h"
#include "frames/FrameRanges.h"
#include "neighbours/Neighbours.h"
#include "neighbours/PictureView.h"
#include "neighbours/ProfileWindow.h"
#include "neighbours/RecordingFiles.h"
#include "neighbours/ServiceTools.h"
#include "neighbours/TriggerDialog.h"
#include "requests/CameraRequest.h"
#include "requests/RemoteCamera.h"
#include "requests/SkipOnFault.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"
#include "window/frmMain.h"

namespace {

using CamControl::SkipQuietly;

constexpr int32_t kRemoveWhiteBalance = 2;
constexpr int16_t kShift = 1;
constexpr int16_t kCtrl = 2;
// Zoom bar units are thousandths, so 1000 stands for a factor of 1.0.
constexpr int32_t kZoomNeutral = 1000;
// Shared by the reset click and the raw mode, which therefore end at the same contrast base.
constexpr int32_t kBaseNeutral = 128;
constexpr int32_t kProfileArgument = 3;

// The zoom factor as the zoom text shows it: in the invariant format with
// its leading zero ("0.25"), as many digits as it needs, a blank before it
// when it is not negative, then "*".
std::string ZoomText(double zoom) { return (zoom < 0 ? "" : " ") + vb::CStr(zoom) + "*"; }

// The dead-pixel dialog's column box a click at (x, y) stands for.
int16_t ColumnBox(int32_t x, int32_t y) {
  switch (Cam().CamVers.CameraType) {
    case 4:
      // The boxes repeat every 16 columns: x = 35 gives box 3.
      return static_cast<int16_t>(x % 16);
    case 5:
      // Even rows use boxes 0 to 7 and odd rows 8 to 15: (10, 2) gives box 2, (10, 3) gives box
      // 10.
      return static_cast<int16_t>(x % 8 + (y % 2 != 0 ? 8 : 0));
    default:
      return 0;
  }
}

void Refresh() { SkipQuietly([] { Picture().Refresh(); }); }

}  // namespace

PictureInteraction::PictureInteraction(frmMain& form) : m_form(form) {}

void PictureInteraction::MouseMoveUnder(int32_t x, int32_t y) {
  ProfileWindow& plot = Profile();
  if (plot.IsLoaded()) plot.DispPixelValueAtMousePos(x, y, plot.PixelMeanChecked());
}

void PictureInteraction::MouseMove(int16_t /*button*/, int16_t /*shift*/, int32_t x, int32_t y) {
  MouseMoveUnder(x, y);
}

void PictureInteraction::Paint() {
  if (Profile().IsLoaded()) Profile().RefreshPictorHisto();
}

void PictureInteraction::MouseDown(int16_t /*button*/, int16_t shift, int32_t x, int32_t y) {
  Picture().Refresh();
  // The comparison is for equality, so Shift and Ctrl held together (3) change no box. Ctrl checks
  // the box, Shift clears it.
  if (Service().DetectDeadPixLoaded() && (shift == kShift || shift == kCtrl)) {
    Service().SetDeadPixColumnChecked(ColumnBox(x, y), shift == kCtrl ? 1 : 0);
  }
  KGRAB::WhiteBalanceRegion(kRemoveWhiteBalance);
}

void PictureInteraction::MouseUp(int16_t button, int16_t shift, int32_t x, int32_t y) {
  MeasuringUpdate();
  const int32_t area = App().glngGlintraRoiId;
  // A drag may end over the picture instead of over the region; this completes it there too. If
  // RoiMouseUp has already run, the flag is down and the area is not sent twice.
  if (m_triggerAreaMoved && area != 0) RoiMouseUp(area, button, shift, x, y);
}

void PictureInteraction::RoiMouseDown(int32_t, int16_t, int16_t, int32_t, int32_t) {
  KGRAB::WhiteBalanceRegion(kRemoveWhiteBalance);
}

void PictureInteraction::RoiMouseMove(int32_t roi, int16_t button, int16_t, int32_t, int32_t) {
  // Movement without a button held is no drag.
  if (button == 0) return;
  const int32_t avi = Files().AviRoi();
  // 0 means there is no cut-out region, so it must not match a region number.
  if (avi != 0 && roi == avi) {
    Files().InitRoiImage();
  } else if (roi == App().glngGlintraRoiId) {
    m_triggerAreaMoved = true;
  }
}

void PictureInteraction::RoiMouseUp(int32_t roi, int16_t, int16_t, int32_t, int32_t) {
  // The flag keeps a plain click on the region from sending an unchanged area to the camera.
  if (roi == App().glngGlintraRoiId && m_triggerAreaMoved) TakeOverTriggerArea(roi);
  MeasuringUpdate();
}

void PictureInteraction::RoiChanged(int32_t roi, int32_t, int32_t, int32_t, int32_t) {
  if (roi == App().glngGlintraRoiId) m_triggerAreaMoved = true;
}

void PictureInteraction::LinePtMouseUp(int32_t, int16_t, int16_t, int32_t, int32_t) { MeasuringUpdate(); }

void PictureInteraction::MeasuringUpdate() {
  const int32_t line = Profile().MeasureLine();
  // Without a measuring line the distance shown is left as it is.
  if (line == 0) return;
  Profile().SetMeasurePixelDistance(vb::CLng(Picture().GetLinePtLength(line)));
}

// Sends the dragged area to the trigger dialog and the camera, then places the region from the
// parameter table, not from the drag. During a recording nothing is sent, so the region simply
// returns to the position in the table.
void PictureInteraction::TakeOverTriggerArea(int32_t roi) {
  IPictureView& picture = Picture();
  AppState& app = App();
  const int16_t set = KGRAB::GetCamParSetBase();
  const int16_t port = Cam().gCommandPort;
  if (app.gActionState != ACTION_RECORD) {
    const int32_t left = picture.GetRoiLeft(roi), top = picture.GetRoiTop(roi);
    const int32_t width = picture.GetRoiWidth(roi), height = picture.GetRoiHeight(roi);
    Trigger().moveGT(left, top, width, height);
    CamControl::RemoteCamera(set, port, REQ_RETRIGGER, vb::VB_FALSE);
    Trigger().RoiDataToGlintra();
  }
  const auto& par = app.gaCamPar;
  // The table's area counts from the same origin as the frame, while the region counts from the
  // frame's corner: left 300 with a frame left of 200 puts the region at 100.
  picture.RoiMove(roi, vb::CLng(par(set, CP_Glintra_left) - par(set, CP_FrameLeft)),
                  vb::CLng(par(set, CP_Glintra_top) - par(set, CP_FrameTop)), vb::CLng(par(set, CP_Glintra_width)),
                  vb::CLng(par(set, CP_Glintra_height)));
  picture.Refresh();
  // Cleared only after RoiMove: should that call raise RoiChanged before it returns, the flag set
  // there is dropped here.
  m_triggerAreaMoved = false;
  const int32_t type = Cam().CamVers.CameraType;
  if (type == 6 || type == 7) CamControl::RemoteCamera(set, port, REQ_PROFILE_PF, vb::VB_FALSE, kProfileArgument);
}

void PictureInteraction::vsbBright_Change() {
  const int32_t value = m_form.Model()("vsbBright").value;
  // The bar runs opposite to the setting and in thousandths: 250 becomes -0.25.
  SkipQuietly([&] { Picture().SetDisplayBasicBrightness(-value / 1000.0); });
  Refresh();
}

void PictureInteraction::vsbContrast_Change() {
  const int32_t value = m_form.Model()("vsbContrast").value;
  SkipQuietly([&] { Picture().SetDisplayContrast(-value / 1000.0); });
  Refresh();
}

void PictureInteraction::vsbContrastBase_Change() {
  const int32_t value = m_form.Model()("vsbContrastBase").value;
  // Unlike the other display bars, this value is passed on unscaled and with its sign.
  SkipQuietly([&] { Picture().SetDisplayContrastBase(value); });
  Refresh();
}

void PictureInteraction::vsbZoom_Change() {
  MainWindowModel& m = m_form.Model();
  const double zoom = m("vsbZoom").value / 1000.0;
  auto& text = m("txtZoom");
  SkipQuietly([&] { Picture().SetViewZoom(zoom); });
  // Set from the bar first, so that a text remains if reading the factor back fails; otherwise the
  // next line replaces it with what the control really uses. A bar at 2500 gives 2.5.
  text.caption = ZoomText(zoom);
  SkipQuietly([&] { text.caption = ZoomText(Picture().ViewZoom()); });
  text.visible = zoom != 1.0;
  Refresh();
  m_form.Sync();
}

void PictureInteraction::vsbZoom_LostFocus() {
  m_form.Model()("txtZoom").visible = false;
  m_form.Sync();
}

void PictureInteraction::SetBar(const char* name, int32_t value, void (PictureInteraction::*change)()) {
  auto& bar = m_form.Model()(name);
  // An unchanged bar runs no handler, which is why the click methods repaint by themselves.
  if (bar.value == value) return;
  // The value must be stored before the handler runs, because the handler reads it from the model.
  bar.value = value;
  m_form.Sync();
  (this->*change)();
}

void PictureInteraction::picBrightText_Click() {
  SetBar("vsbBright", 0, &PictureInteraction::vsbBright_Change);
  Refresh();
}

void PictureInteraction::picContrastText_Click() {
  SetBar("vsbContrast", 0, &PictureInteraction::vsbContrast_Change);
  Refresh();
}

void PictureInteraction::picContrastBaseText_Click() {
  SetBar("vsbContrastBase", kBaseNeutral, &PictureInteraction::vsbContrastBase_Change);
  Refresh();
}

void PictureInteraction::picZoomText_Click() {
  SetBar("vsbZoom", kZoomNeutral, &PictureInteraction::vsbZoom_Change);
  SkipQuietly([] { Picture().SetViewCenter(true); });
  // Centring is switched off again at once and does not stay on. It has its own guard, so it is
  // tried even if switching on failed.
  SkipQuietly([] { Picture().SetViewCenter(false); });
  Refresh();
}

void PictureInteraction::picZoomText_DblClick() {
  IPictureView& picture = Picture();
  bool fit = false;
  SkipQuietly([&] { picture.SetViewFitWin(!picture.ViewFitWin()); });
  // The icon follows the state read back from the control, not the one requested; if the read
  // fails, fit stays false and the plain icon is shown.
  SkipQuietly([&] { fit = picture.ViewFitWin(); });
  auto& icon = m_form.Model()("picZoomText");
  if (fit) {
    icon.picture = "imgZoomGreen";
    SkipQuietly([&] { picture.SetViewCenter(true); });
    SkipQuietly([&] { picture.SetViewCenter(false); });
  } else {
    icon.picture = "imgZoom";
  }
  Refresh();
  m_form.Sync();
}

void PictureInteraction::RawContrastBrightness(bool bolRaw) {
  MainWindowModel& m = m_form.Model();
  if (!bolRaw) {
    // The bars kept their values during raw mode, which writes only to the picture, so running
    // their handlers restores the former display.
    vsbBright_Change();
    vsbContrast_Change();
    vsbContrastBase_Change();
  } else {
    IPictureView& picture = Picture();
    SkipQuietly([&] { picture.SetDisplayBasicBrightness(0); });
    SkipQuietly([&] { picture.SetDisplayContrast(0); });
    SkipQuietly([&] { picture.SetDisplayContrastBase(kBaseNeutral); });
  }
  for (const char* bar : {"vsbBright", "vsbContrast", "vsbContrastBase"}) m(bar).enabled = !bolRaw;
  Refresh();
  m_form.Sync();
}
