/*
 * Keeps the exposure time entry, its slider and the max-shutter and low-light boxes in step with
 * the stored camera parameters. Text and slider both end in ApplyExposureEntry, which limits the
 * time, converts it to a register value, writes it to the editor's record and requests the new
 * timing. The limits live in the slider's own range, so ShowExposureLimits has to run after a
 * change of timing or light mode and before an entry is applied. The low-light flag decides which
 * of two stored exposures is meant, and with it the unit shown.
 */
#include "ExposureControls.h"

#include <cctype>

#include "AppState.h"
#include "CamState.h"
#include "CameraSetup.h"
#include "conversions/ExposureConversion.h"
#include "display/DisplayHelpers.h"
#include "grabber/GrabberParams.h"
#include "params/CalculateFrameRates.h"
#include "params/CamParRecords.h"
#include "requests/RemoteCamera.h"
#include "requests/SkipOnFault.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace {

constexpr int16_t kKeyEnter = 13;

bool NewFamily() { return Cam().CamVers.lngTypeGroup == 1; }

void Send(int16_t set, int32_t request, int16_t bypassBusy = 0) {
  CamControl::RemoteCamera(set, Cam().gCommandPort, request, bypassBusy);
}

}  // namespace

// The handlers capture this object, so it must live as long as the controls can raise events.
void ExposureControls::Register() {
  SetupControls& c = f.c;
  c.OnClick("chkLowLight", [this](int) { chkLowLight_Click(); });
  c.OnClick("chkMaxShutter", [this](int) { chkMaxShutter_Click(); });
  c.OnChange("txtExposureTime", [this](int) { txtExposureTime_Change(); });
  c.OnKeyPress("txtExposureTime", [this](int, int16_t key) { return txtExposureTime_KeyPress(key); });
  c.OnLostFocus("txtExposureTime", [this](int) { txtExposureTime_LostFocus(); });
  c.OnKeyDown("sldShutterTime", [this](int, int16_t code, int16_t) { sldShutterTime_KeyDown(code); });
  c.OnChange("sldShutterTime", [this](int) { sldShutterTime_Change(); });
}

void ExposureControls::showSutterTime(int32_t lngHeight, double dblFps, int32_t lngPhoto, int32_t lngPhotoLow,
                                      bool bolLowLightUsed) {
  int32_t shown;
  if (bolLowLightUsed) {
    // Outside the new family the low-light exposure is stored as the time itself and is shown
    // unconverted; the other cases turn the register value back into a time.
    shown = NewFamily() ? CamControl::ConvertExposure(0, lngPhotoLow, dblFps, lngHeight) : lngPhotoLow;
  } else {
    shown = CamControl::ConvertExposure(0, lngPhoto, dblFps, lngHeight);
  }
  f.c.SetText("txtExposureTime", vb::CStr(shown));
  f.c.SetValue("sldShutterTime", vb::CLng(vb::Int(vb::Val(f.c.Text("txtExposureTime")))));
}

void ExposureControls::handleLowLight(bool bolSendToCamera) {
  RunningScope running(f.Depth());
  SetupControls& c = f.c;
  AppState& app = App();
  const int16_t b = f.SetBase();
  const int32_t h = vb::CLng(app.gaCamPar(b, CP_NumLin));
  const double fps = app.gaCamPar(b, CP_FrameRate);
  const int32_t p = vb::CLng(app.gaCamPar(b, CP_Photo));
  const int32_t pl = vb::CLng(app.gaCamPar(b, CP_PhotoLow));
  const bool low = c.Value("chkLowLight") == 1;
  c.SetRange("sldShutterTime", -1, std::nullopt, std::nullopt, 1, std::nullopt);
  const std::string unit = (low && !NewFamily()) ? "m" : "\u00B5";
  // Stored before ShowExposureLimits runs, because that method reads this flag, not the check box,
  // to choose the limits.
  app.gaCamPar(b, CP_UseLowLight) = c.Value("chkLowLight");
  std::string caption = c("lblShActTxt").caption;
  const size_t bracket = caption.find('[');
  if (bracket != std::string::npos && bracket + 1 < caption.size()) {
    // The character after "[" (one code point) becomes the unit letter.
    size_t end = bracket + 2;
    while (end < caption.size() && (static_cast<unsigned char>(caption[end]) & 0xC0) == 0x80) ++end;
    // The micro sign takes two bytes in UTF-8, so the whole character is replaced, not one byte:
    // with "[" at 0 in "[µs]" the end moves from 2 to 3, and the result is "[ms]". A caption that
    // ends in "[" is left alone.
    caption.replace(bracket + 1, end - bracket - 1, unit);
    c.SetCaption("lblShActTxt", caption);
  }
  c.SetEnabled("chkMaxShutter", !low);
  ShowExposureLimits();
  showSutterTime(h, fps, p, pl, low);
  if (low) {
    c.SetEnabled("txtExposureTime", true);
    c.SetEnabled("sldShutterTime", true);
  } else {
    // Enabled here as well as in chkMaxShutter_Click, since that handler returns at once while the
    // dialog is not visible.
    const bool free = c.Value("chkMaxShutter") == 0;
    c.SetEnabled("txtExposureTime", free);
    c.SetEnabled("sldShutterTime", free);
    chkMaxShutter_Click();
  }
  if (bolSendToCamera) Send(b, REQ_SET_FRAME_RATE);
}

int32_t ExposureControls::CheckExposureTimeConvert2Reg(double dblFps, int32_t lngFrameheight, int32_t& lngExpTime,
                                                       int32_t lngMinTime, int32_t lngMaxTime, bool bolLowLight) {
  // Gives back two results: the register value as the return value and, through lngExpTime, the
  // time that value really stands for. Callers show the latter, so the entry may change after it
  // is typed.
  int32_t t = CalculateFrameRates::ClampLong(lngMinTime, lngExpTime, lngMaxTime);
  int32_t r;
  const int32_t type = Cam().CamVers.CameraType;
  const bool newer = type == CAMTYPE_KESTRA6 || type == CAMTYPE_KESTRA7;
  if (!bolLowLight || Cam().CamVers.lngTypeGroup != 0) {
    if (!newer) {
      // The register value is never below 2. Converting it back gives the time after rounding to
      // the register's steps.
      r = std::max(CamControl::ConvertExposure(1, t, dblFps, lngFrameheight), 2);
      t = CamControl::ConvertExposure(0, r, dblFps, lngFrameheight);
    } else {
      // Up to the next even time, but never past the longest the frame
      // timing allows: an odd maximum takes the even time below it.
      t = (t + 1) / 2 * 2;
      // With a maximum of 101, an entry of 101 is first raised to 102 and then lowered to 100;
      // with a maximum of 200 it stays at 102.
      if (t > lngMaxTime) t -= 2;
      r = t;
    }
  } else {
    r = t;
  }
  lngExpTime = t;
  return r;
}

void ExposureControls::SaveExposureRegisterValue(int16_t iParSet, int32_t lngExposureTime, bool bolLowLight) {
  AppState& app = App();
  const double fps = app.gaCamPar(iParSet, CP_FrameRate);
  const int32_t h = vb::CLng(app.gaCamPar(iParSet, CP_NumLin));
  const int32_t w = vb::CLng(app.gaCamPar(iParSet, CP_LineLen));
  int32_t minimum = 0, maximum = 0;
  // The limits come from the given set's own timing, not from the slider, so this works for a set
  // that is not on display. The value is only stored; nothing is sent.
  CamControl::ConvertExposureLimits(fps, w, h, minimum, maximum, vb::ToVbBool(bolLowLight));
  int32_t t = lngExposureTime;
  const int32_t r = CheckExposureTimeConvert2Reg(fps, h, t, minimum, maximum, bolLowLight);
  app.gaCamPar(iParSet, bolLowLight ? CP_PhotoLow : CP_Photo) = r;
}

void ExposureControls::ShowExposureLimits() {
  SetupControls& c = f.c;
  // The timing comes from the record in the editor, while the light mode comes from the set.
  const CamParRecord& record = f.editor.Record();
  const bool low = vb::CLng(App().gaCamPar(f.SetBase(), CP_UseLowLight)) == 1;
  int32_t minimum = 0, maximum = 0;
  // A record without timing (a predefined set has none: its frame rate is
  // 0) gives no limits; the slider keeps its range.
  try {
    CamControl::ConvertExposureLimits(record.lngFrameRate, record.lngLineLen, record.lngNumLin, minimum, maximum,
                                      vb::ToVbBool(low));
  } catch (const vb::VbError&) {
    return;
  }
  const std::string tip = "min " + vb::CStr(minimum) + ", max " + vb::CStr(maximum);
  c.SetToolTip("txtExposureTime", -1, tip);
  c.SetToolTip("lblShActTxt", -1, tip);
  // The slider needs a maximum above its minimum. The tool tip is already made and keeps the
  // calculated limits.
  if (minimum >= maximum) maximum = minimum + 1;
  // The minimum drops to 1 first so that it cannot pass the maximum on the way. Going from
  // 100..200 to 5000..9000, a minimum of 5000 set first would lie above the old maximum of 200.
  c.SetRange("sldShutterTime", -1, 1, std::nullopt);
  c.SetRange("sldShutterTime", -1, std::nullopt, maximum);
  c.SetRange("sldShutterTime", -1, minimum, std::nullopt);
  c.SetRange("sldShutterTime", -1, std::nullopt, maximum, minimum, 10 * minimum);
}

void ExposureControls::ApplyMaxShutterLimit() {
  SetupControls& c = f.c;
  ShowExposureLimits();
  const SetupControls::Control& slider = c("sldShutterTime");
  if (c.Value("chkMaxShutter") == 1) {
    c.SetText("txtExposureTime", vb::CStr(slider.max));
    c.SetValue("sldShutterTime", slider.max);
  } else {
    // Without the box only the text is brought into range, and the slider stays put: with
    // 10..5000, a typed 8000 becomes 5000. Text without a number counts as 0 and so becomes the
    // minimum if that is higher.
    const int32_t typed = vb::CLng(vb::Val(c.Text("txtExposureTime")));
    if (typed < slider.min) c.SetText("txtExposureTime", vb::CStr(slider.min));
    if (typed > slider.max) c.SetText("txtExposureTime", vb::CStr(slider.max));
  }
  f.Changed();
}

void ExposureControls::chkLowLight_Click() {
  // State 3 only brings the controls in line, without sending; state 0 also marks the change,
  // sends and stores it. Other states ignore the click.
  const int32_t state = App().glngCamDialogState;
  if (state == 3) {
    handleLowLight(false);
  } else if (state == 0) {
    App().gbolLowLightChanged = vb::VB_TRUE;
    handleLowLight(true);
    KGRAB::StoreShutterOptionsAll(true);
    KGRAB::ShowCamParInAdjustForm(20);
  }
}

void ExposureControls::chkMaxShutter_Click() {
  if (!f.Visible()) return;
  SetupControls& c = f.c;
  const bool checked = c.Value("chkMaxShutter") == 1;
  c.SetEnabled("txtExposureTime", !checked);
  if (checked) {
    ApplyMaxShutterLimit();
    KGRAB::StoreShutterOptionsAll(true);
    txtExposureTime_LostFocus();
    c.SetEnabled("sldShutterTime", false);
    // Applying the entry moves the slider to the time the camera can do, which may lie below the
    // maximum, so the slider is put back to its end.
    c.SetValue("sldShutterTime", c("sldShutterTime").max);
  } else {
    KGRAB::StoreShutterOptionsAll(true);
    c.SetEnabled("sldShutterTime", true);
  }
  KGRAB::ShowCamParInAdjustForm(18);
  App().gbolExposureChanged = vb::VB_TRUE;
}

void ExposureControls::txtExposureTime_Change() {
  if (!f.Visible()) return;
  AppState& app = App();
  if (vb::CLng(app.gaCamPar(f.SetBase(), CP_UseLowLight)) == 1) {
    app.gbolLowLightChanged = vb::VB_TRUE;
  } else {
    app.gbolExposureChanged = vb::VB_TRUE;
  }
}

int16_t ExposureControls::txtExposureTime_KeyPress(int16_t keyAscii) {
  // Enter applies the entry as leaving the box does; returning 0 swallows the key.
  if (keyAscii == kKeyEnter) {
    txtExposureTime_LostFocus();
    return 0;
  }
  return KGRAB::KeyAsciiDigitsOnly(keyAscii);
}

void ExposureControls::txtExposureTime_LostFocus() { ApplyExposureEntry(true); }

void ExposureControls::sldShutterTime_KeyDown(int16_t keyCode) {
  SetupSlider slider(f.c, "sldShutterTime");
  CorrectSlider::SliderKeyDown(keyCode, slider);
}

void ExposureControls::sldShutterTime_Change() {
  SetupSlider slider(f.c, "sldShutterTime");
  CorrectSlider::SliderCorrect(slider);
  f.c.SetText("txtExposureTime", vb::CStr(f.c.Value("sldShutterTime")));
  ApplyExposureEntry(false);
}

void ExposureControls::ApplyExposureEntry(bool bolStore) {
  RunningScope running(f.Depth());
  CamControl::SkipQuietly([&] {
    SetupControls& c = f.c;
    AppState& app = App();
    const std::string text = vb::Trim(c.Text("txtExposureTime"));
    // Text that does not start with a digit, such as an empty box or "-5", keeps this large value
    // and is limited to the slider's maximum.
    int32_t t = 1000000000;
    if (!text.empty() && std::isdigit(static_cast<unsigned char>(text[0]))) t = vb::CLng(vb::Int(vb::Val(text)));
    const int32_t minimum = c("sldShutterTime").min, maximum = c("sldShutterTime").max;
    const bool low = vb::CLng(app.gaCamPar(f.SetBase(), CP_UseLowLight)) == 1;
    CamParRecord& record = f.editor.Record();
    const int32_t r =
        CheckExposureTimeConvert2Reg(record.lngFrameRate, record.lngNumLin, t, minimum, maximum, low);
    // The call above has changed t to the time the camera can do, so box and slider show that,
    // while the record gets the register value r.
    c.SetText("txtExposureTime", vb::CStr(t));
    c.SetValue("sldShutterTime", t);
    if (low) {
      record.lngExposureLow = r;
      app.gbolLowLightChanged = vb::VB_TRUE;
    } else {
      record.lngExposure = r;
      app.gbolExposureChanged = vb::VB_TRUE;
    }
    KGRAB::StoreShutterOptionsAll(bolStore);
    KGRAB::ShowCamParInAdjustForm(19);
    KGRAB::ShowCamParInAdjustForm(17);
    Send(f.SetBase(), REQ_SET_TIMING);
  });
}
