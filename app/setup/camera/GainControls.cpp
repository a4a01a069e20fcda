/*
 * Handles gain, slope and black level, each as a text box paired with a slider, or as option
 * buttons for the gain of the older camera types. A slider change is copied into its text box and
 * then takes the same check as typed text, so limiting, storing and sending happen in one place
 * per value. Leaving a box also moves the slider to the accepted value. The requests carry only a
 * set number and a request code, so a value is stored in the parameter set before its request goes
 * out.
 */
#include "GainControls.h"

#include <cmath>

#include "AppState.h"
#include "CamState.h"
#include "CameraSetup.h"
#include "conversions/ExposureConversion.h"
#include "conversions/GainConversion.h"
#include "defaults/RegisterTables.h"
#include "display/DisplayHelpers.h"
#include "display/InfoLines.h"
#include "ident/CameraHelpers.h"
#include "neighbours/Neighbours.h"
#include "neighbours/ServiceTools.h"
#include "params/CalculateFrameRates.h"
#include "misc/SmallRoutines.h"
#include "grabber/GrabberParams.h"
#include "registers/RegisterValues.h"
#include "requests/RemoteCamera.h"
#include "requests/SkipOnFault.h"
#include "vb/VbFormat.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace {

constexpr int16_t kKeyEnter = 13;

bool NewerType() {
  const int32_t type = Cam().CamVers.CameraType;
  return type == CAMTYPE_KESTRA6 || type == CAMTYPE_KESTRA7;
}

void Send(int16_t set, int32_t request) { CamControl::RemoteCamera(set, Cam().gCommandPort, request); }

// A committed number: digits as a Long; anything else keeps `kept`.
int32_t WholeOr(const std::string& text, int32_t kept) {
  const std::string trimmed = vb::Trim(text);
  // Nine digits fit a 32-bit number whatever they are (999999999 is below 2147483647), so longer
  // text is refused before conversion. A sign or decimal point also keeps the old value.
  if (trimmed.empty() || trimmed.size() > 9) return kept;
  for (char ch : trimmed)
    if (!std::isdigit(static_cast<unsigned char>(ch))) return kept;
  return vb::CLng(vb::Val(trimmed));
}

}  // namespace

void GainControls::Register() {
  SetupControls& c = f.c;
  c.OnClick("optGain", [this](int i) { optGain_Click(i); });
  c.OnKeyPress("txtGain", [this](int, int16_t key) {
    // Enter commits the box without the focus leaving it, and returning 0 swallows the key.
    if (key == kKeyEnter) {
      txtGain_LostFocus();
      return int16_t{0};
    }
    return KGRAB::KeyAsciiDecimalChars(key);
  });
  c.OnLostFocus("txtGain", [this](int) { txtGain_LostFocus(); });
  c.OnKeyDown("sldGain", [this](int, int16_t code, int16_t) {
    SetupSlider slider(f.c, "sldGain");
    // A result of 1 from SliderKeyDown calls for the change handler to be run from here.
    if (CorrectSlider::SliderKeyDown(code, slider) == 1) sldGain_Change();
  });
  c.OnChange("sldGain", [this](int) { sldGain_Change(); });
  c.OnChange("txtRegA", [this](int i) { txtRegA_Change(i); });
  c.OnKeyPress("txtRegA", [this](int i, int16_t key) {
    if (key == kKeyEnter) {
      txtRegA_LostFocus(i);
      return int16_t{0};
    }
    return KGRAB::KeyAsciiDigitsOnly(key);
  });
  c.OnLostFocus("txtRegA", [this](int i) { txtRegA_LostFocus(i); });
  c.OnKeyDown("sldRegA", [this](int i, int16_t code, int16_t) {
    SetupSlider slider(f.c, "sldRegA", i);
    if (CorrectSlider::SliderKeyDown(code, slider) == 1) sldRegA_Change(i);
  });
  c.OnChange("sldRegA", [this](int i) { sldRegA_Change(i); });
  for (const char* box : {"txtSlope", "txtBlacklevelVymar"}) {
    // Worked out once per box and captured by value, because the handler runs long after this loop
    // has ended.
    const bool slope = std::string(box) == "txtSlope";
    c.OnKeyPress(box, [this, slope](int, int16_t key) {
      if (key == kKeyEnter) {
        if (slope) {
          txtSlope_LostFocus();
        } else {
          txtBlacklevelVymar_LostFocus();
        }
        return int16_t{0};
      }
      return KGRAB::KeyAsciiDigitsOnly(key);
    });
  }
  c.OnLostFocus("txtSlope", [this](int) { txtSlope_LostFocus(); });
  c.OnLostFocus("txtBlacklevelVymar", [this](int) { txtBlacklevelVymar_LostFocus(); });
  c.OnKeyDown("sldSlope", [this](int, int16_t code, int16_t) {
    SetupSlider slider(f.c, "sldSlope");
    if (CorrectSlider::SliderKeyDown(code, slider) == 1) sldSlope_Change();
  });
  c.OnChange("sldSlope", [this](int) { sldSlope_Change(); });
  c.OnKeyDown("sldBlacklevelVymar", [this](int, int16_t code, int16_t) {
    SetupSlider slider(f.c, "sldBlacklevelVymar");
    if (CorrectSlider::SliderKeyDown(code, slider) == 1) sldBlacklevelVymar_Change();
  });
  c.OnChange("sldBlacklevelVymar", [this](int) { sldBlacklevelVymar_Change(); });
}

void GainControls::InitGainControls() {
  SetupControls& c = f.c;
  const CamVersRecord& vers = Cam().CamVers;
  if (vers.CameraType == CAMTYPE_KESTRA7) {
    // Three positions cover gains 1.0 to 2.0 in steps of 0.5, and the seven positions 2 to 8 cover
    // 1.0 to 4.0, the limits txtGainCheckSend applies.
    c.SetRange("sldGain", -1, 1, 3);
  } else {
    c.SetRange("sldGain", -1, 2, 8);
  }
  if (!NewerType()) {
    c.SetVisible("picVymar", false);
    // n is the index of the last gain button in use, so n + 1 buttons are shown.
    const int n = (vers.CameraType == CAMTYPE_KESTRA3 || vers.lngTypeGroup == 1) ? 2 : 3;
    const SetupControls::Control& first = c("optGain", 0);
    // The space right of the first button is shared among the buttons, less an eighth of a
    // button's width. A frame 3000 wide with the first button at 120 and 600 wide gives, for n =
    // 3, 2880 / 4 - 75 = 645, so the buttons sit at 120, 765, 1410 and 2055.
    const int32_t d = vb::CLng(vb::Int(static_cast<double>(c("fraGain").width - first.left) / (n + 1))) - first.width / 8;
    for (int k = 1; k <= n; ++k) c.SetLeft("optGain", k, first.left + k * d);
    // The highest gain is on top: for n = 3, button 3 is at 860 and button 0 at 1580.
    for (int k = 0; k <= n; ++k) c.SetTop("optGain", n - k, 860 + 240 * k);
    for (int k = 0; k < 7; ++k) c.SetVisible("optGain", k, k <= n);
    c.SetTop("lblGainDigital", -1, c("optGain", n).top);
  } else {
    c.SetVisible("picVymar", true);
    for (int k = 0; k < 7; ++k) c.SetVisible("optGain", k, false);
    // Entry 6 is the older types' black level; the newer types edit theirs in txtBlacklevelVymar
    // instead.
    for (const char* name : {"txtRegA", "sldRegA"}) c.SetVisible(name, 6, false);
    c.SetVisible("lblBlackLevel", false);
    c.SetVisible("lblGainDigital", false);
  }
  // The ranges are set before ShowGains puts values into the sliders.
  c.SetRange("sldRegA", 6, 0, 255);
  c.SetRange("sldBlacklevelVymar", -1, 50, 200);
  ShowGains();
}

void GainControls::ShowGains() {
  CamControl::SkipQuietly([&] {
    SetupControls& c = f.c;
    AppState& app = App();
    const int16_t b = f.SetBase();
    const int16_t g = static_cast<int16_t>(vb::CInt(app.gaCamPar(b, CP_TotalGain)));
    if (NewerType()) {
      int16_t reg = g;
      double gain = 0;
      // The first conversion fills gain from the register value; the second turns that gain into
      // the slider's position.
      CamControl::ConvertGainRegister(CamControl::GAIN_TO_FACTOR, reg, gain);
      c.SetText("txtGain", vb::Format(gain, "#.0"));
      double position = CamControl::ConvertGainRegister(CamControl::GAIN_FROM_DISPLAY, reg, gain);
      c.SetValue("sldGain", vb::CLng(position));
    } else {
      // The older types store the gain as a power of two, and the button's index is its exponent:
      // a stored 4 selects button 2.
      c.Select("optGain", CamControl::ConvertPowerOfTwo(0, g));
    }
    const int32_t slope = vb::CLng(app.gaCamPar(b, CP_slope_value));
    c.SetValue("sldSlope", slope);
    c.SetText("txtSlope", vb::CStr(slope));
    const int16_t v = static_cast<int16_t>(vb::CInt(app.gaCamPar(b, CP_BlackLevel)));
    c.SetText("txtRegA", 6, vb::CStr(v));
    c.SetValue("sldRegA", 6, v);
    // Both black level pairs are filled whatever the camera type, since InitGainControls decides
    // which one is seen.
    c.SetText("txtBlacklevelVymar", vb::CStr(v));
    c.SetValue("sldBlacklevelVymar", v);
  });
}

void GainControls::optGain_Click(int index) {
  // In any other state a selected button changes nothing, so filling the dialog does not send a
  // gain.
  if (App().glngCamDialogState != 0) return;
  AppState& app = App();
  const int16_t b = f.SetBase();
  app.gaCamPar(b, CP_TotalGain) = static_cast<int16_t>(1 << index);
  app.gbolGainChanged = vb::VB_TRUE;
  Send(b, REQ_SET_GAIN);
  KGRAB::ShowCamParInAdjustForm(22);
  // The register texts of entries 2 and 8 are refreshed only while the window that shows them is
  // loaded.
  if (Service().AdjustFormLoaded()) {
    for (int16_t entry : {int16_t{2}, int16_t{8}}) {
      const int16_t value = CamControl::SetRegisterTable(1, entry, 0);
      Service().SetRegisterText(entry, value);
    }
  }
}

double GainControls::txtGainCheckSend() {
  double g = 0;
  CamControl::SkipQuietly([&] {
    SetupControls& c = f.c;
    AppState& app = App();
    g = CamControl::ParseLocaleDouble(c.Text("txtGain"));
    double low = 1.0, high = Cam().CamVers.CameraType == CAMTYPE_KESTRA7 ? 2.0 : 4.0;
    g = CalculateFrameRates::ClampDouble(low, g, high);
    // Rounds to the nearest half: 1.7 becomes 3.4, then 3, then 1.5. The limits are themselves
    // multiples of a half, so rounding cannot leave the range.
    g = vb::CLng(g * 2) / 2.0;
    c.SetText("txtGain", vb::Format(g, "#.0"));
    int16_t reg = 0;
    CamControl::ConvertGainRegister(CamControl::GAIN_TO_REGISTER, reg, g);
    const int16_t b = f.SetBase();
    app.gaCamPar(b, CP_TotalGain) = reg;
    KGRAB::ShowCamParInAdjustForm(22);
    KGRAB::UpdateStatusBar();
    Send(b, REQ_SET_GAIN);
    app.gbolVymarGainChanged = vb::VB_TRUE;
  });
  return g;
}

void GainControls::txtGain_LostFocus() {
  // The slider follows the accepted gain, not the typed one: on a type limited to 2.0, typing 3
  // moves it to the position of 2.0.
  double g = txtGainCheckSend();
  int16_t reg = 0;
  f.c.SetValue("sldGain", vb::CLng(CamControl::ConvertGainRegister(CamControl::GAIN_FROM_DISPLAY, reg, g)));
}

void GainControls::sldGain_Change() {
  SetupSlider slider(f.c, "sldGain");
  CorrectSlider::SliderCorrect(slider);
  int16_t reg = 0;
  double position = f.c.Value("sldGain");
  const double g = CamControl::ConvertGainRegister(CamControl::GAIN_TO_DISPLAY, reg, position);
  // Str puts a space in front of a positive number in place of the sign, and LTrim removes it.
  f.c.SetText("txtGain", vb::LTrim(vb::Str(g)));
  txtGainCheckSend();
}

void GainControls::txtRegA_Change(int) {
  if (App().glngCamDialogState == 0) App().gbolGainChanged = vb::VB_TRUE;
}

void GainControls::txtRegA_LostFocus(int index) {
  // Setting the slider below can lead through sldRegA_Change back into this method. The flag ends
  // that loop, and it stays set through DoEvents so that events handled there are ignored too.
  if (m_regABusy) return;
  m_regABusy = true;
  CamControl::SkipQuietly([&] {
    SetupControls& c = f.c;
    AppState& app = App();
    const SetupControls::Control& slider = c("sldRegA", index);
    // Text that is not a whole number falls back to the slider's present value.
    int32_t v = WholeOr(c.Text("txtRegA", index), slider.value);
    app.gbolBlackLevelChanged = vb::VB_TRUE;
    int32_t low = slider.min, high = slider.max;
    v = CalculateFrameRates::ClampLong(low, v, high);
    c.SetValue("sldRegA", index, v);
    c.SetText("txtRegA", index, vb::CStr(v));
    // Only entry 6 is stored and sent; for other indexes the text and slider are just brought into
    // range.
    if (index == 6) {
      const int16_t b = f.SetBase();
      app.gaCamPar(b, CP_BlackLevel) = vb::Val(c.Text("txtRegA", index));
      KGRAB::ShowCamParInAdjustForm(21);
      Send(b, REQ_SET_AMPLIFIER);
      if (Service().AdjustFormLoaded()) Service().SetRegisterText(CamControl::GetBlackLevelRegister(), v);
    }
  });
  f.DoEvents();
  m_regABusy = false;
}

void GainControls::sldRegA_Change(int index) {
  SetupSlider slider(f.c, "sldRegA", index);
  CorrectSlider::SliderCorrect(slider);
  f.c.SetText("txtRegA", index, vb::CStr(f.c.Value("sldRegA", index)));
  txtRegA_LostFocus(index);
}

namespace {

// Slope or black level of types 6 and 7: limited, stored, sent.
int32_t CheckAndSend(CameraSetup& f, const char* box, int32_t low, int32_t high, bool slope) {
  SetupControls& c = f.c;
  AppState& app = App();
  const int16_t b = f.SetBase();
  const int32_t kept = vb::CLng(app.gaCamPar(b, slope ? CP_slope_value : CP_BlackLevel));
  // Unusable text falls back to the stored value, which is then limited like any other: for the
  // black level "abc" with 120 stored gives 120, and "30" gives 50.
  int32_t v = WholeOr(c.Text(box), kept);
  v = CalculateFrameRates::ClampLong(low, v, high);
  c.SetText(box, vb::CStr(v));
  if (slope) {
    app.gaCamPar(b, CP_slope_value) = v;
    // The count follows from the slope: a slope of 1 stores 1, anything above it stores 2.
    app.gaCamPar(b, CP_slope_count) = static_cast<int16_t>(v > 1 ? 2 : 1);
    KGRAB::ShowCamParInAdjustForm(24);
    KGRAB::ShowCamParInAdjustForm(23);
  } else {
    app.gaCamPar(b, CP_BlackLevel) = v;
    KGRAB::ShowCamParInAdjustForm(21);
  }
  CamControl::SkipQuietly([&] { Send(b, slope ? REQ_SET_SLOPE : REQ_SET_AMPLIFIER); });
  (slope ? app.gbolSlopeChanged : app.gbolBlackLevelChanged) = vb::VB_TRUE;
  return v;
}

}  // namespace

// The returned value is the limited one, which the lost-focus handler needs to place the slider.
int32_t GainControls::txtSlopeCheckSend() { return CheckAndSend(f, "txtSlope", 1, 99, true); }

// The limits repeat the slider range set in InitGainControls; change both together, or box and
// slider will accept different values.
int32_t GainControls::txtBlacklevelVymarCheckSend() { return CheckAndSend(f, "txtBlacklevelVymar", 50, 200, false); }

void GainControls::txtSlope_LostFocus() { f.c.SetValue("sldSlope", txtSlopeCheckSend()); }

void GainControls::sldSlope_Change() {
  SetupSlider slider(f.c, "sldSlope");
  CorrectSlider::SliderCorrect(slider);
  f.c.SetText("txtSlope", vb::CStr(f.c.Value("sldSlope")));
  // The result is dropped because the slider already stands at the value just copied into the box.
  txtSlopeCheckSend();
}

void GainControls::txtBlacklevelVymar_LostFocus() { f.c.SetValue("sldBlacklevelVymar", txtBlacklevelVymarCheckSend()); }

void GainControls::sldBlacklevelVymar_Change() {
  SetupSlider slider(f.c, "sldBlacklevelVymar");
  CorrectSlider::SliderCorrect(slider);
  f.c.SetText("txtBlacklevelVymar", vb::CStr(f.c.Value("sldBlacklevelVymar")));
  txtBlacklevelVymarCheckSend();
}
