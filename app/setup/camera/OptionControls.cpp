/*
 * Takes the operator's choices for sync, edges, camera entry, rate mode, scale, speed and pixel
 * clock into the program's state. Sync, IRIG-B and edge clicks store their value, raise
 * gbolTriggerOptionsChanged and send a request at once. The other controls change the camera
 * record or shared factors and raise gbolCamParChanged, which the assign step picks up. Register
 * ties the handlers to their controls, and they share f.intCamEntry, bolRateFromUser and
 * glngLastFrameRateSlider with the sensor window editor.
 */
#include "OptionControls.h"

#include <algorithm>

#include "AppState.h"
#include "CamState.h"
#include "CameraSetup.h"
#include "display/DisplayHelpers.h"
#include "ident/CameraHelpers.h"
#include "params/CalculateFrameRates.h"
#include "misc/SmallRoutines.h"
#include "grabber/GrabberParams.h"
#include "params/CamParRecords.h"
#include "requests/RemoteCamera.h"
#include "state/ImageGeometry.h"
#include "texts/Formatting.h"
#include "timing/SensorClock.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace {

void Send(int16_t set, int32_t request) { CamControl::RemoteCamera(set, Cam().gCommandPort, request); }

// Handlers that test this return in any state but 0, so a control set from code in another state
// neither sends a request nor marks a change.
bool Idle() { return App().glngCamDialogState == 0; }

}  // namespace

// Decides between two request styles: these two types get a request of their own for sync input,
// edge and output choice, while for the others all three go out as REQ_SET_TRIGGER_MODE.
bool OptionControls::NewerType() const {
  const int32_t type = Cam().CamVers.CameraType;
  return type == CAMTYPE_KESTRA6 || type == CAMTYPE_KESTRA7;
}

void OptionControls::Register() {
  SetupControls& c = f.c;
  c.OnClick("chkIRIG_B", [this](int) { chkIRIG_B_Click(); });
  c.OnClick("chkSyncIn", [this](int) { chkSyncIn_Click(); });
  c.OnClick("optEdge", [this](int i) { optEdge_Click(i); });
  c.OnClick("optTriggerEdge", [this](int i) { optTriggerEdge_Click(i); });
  c.OnClick("optSyncOrARM", [this](int i) { optSyncOrARM_Click(i); });
  c.OnClick("optARMEdge", [this](int i) { optARMEdge_Click(i); });
  c.OnClick("optCamName", [this](int i) { optCamName_Click(i); });
  c.OnClick("optFrameRate", [this](int i) { optFrameRate_Click(i); });
  c.OnClick("optScale", [this](int i) { optScale_Click(i); });
  c.OnClick("chkDoubleSpeed", [this](int) { chkDoubleSpeed_Click(); });
  c.OnKeyDown("sldFramerate", [this](int, int16_t code, int16_t) {
    SetupSlider slider(f.c, "sldFramerate");
    CorrectSlider::SliderKeyDown(code, slider);
  });
  c.OnChange("sldFramerate", [this](int) { sldFramerate_Change(); });
  c.OnChange("txtPixelFaktor", [this](int) { txtPixelFaktor_Change(); });
}

void OptionControls::chkIRIG_B_Click() {
  if (!Idle()) return;
  AppState& app = App();
  const int16_t b = f.SetBase();
  app.gbolTriggerOptionsChanged = vb::VB_TRUE;
  // Stored before Send, because the request carries the set index and a request code but not the
  // value itself.
  app.gaCamPar(b, CP_IRIG_B_enabled) = static_cast<int16_t>(f.c.Value("chkIRIG_B"));
  Send(b, REQ_SET_IRIG_B);
}

void OptionControls::chkSyncIn_Click() {
  if (!Idle()) return;
  AppState& app = App();
  const int16_t b = f.SetBase();
  app.gbolTriggerOptionsChanged = vb::VB_TRUE;
  app.gSyncInEnabled = static_cast<int16_t>(f.c.Value("chkSyncIn"));
  Send(b, NewerType() ? REQ_SET_SYNC_IN : REQ_SET_TRIGGER_MODE);
  KGRAB::UpdateIndicatorLabel();
  KGRAB::StoreEdgeSettings(b);
}

void OptionControls::optEdge_Click(int index) {
  if (!Idle()) return;
  AppState& app = App();
  const int16_t b = f.SetBase();
  app.gbolTriggerOptionsChanged = vb::VB_TRUE;
  app.gSyncInEdge = static_cast<int16_t>(index);
  // Without a separate trigger edge the two edges are one setting: index 1 then puts 1 into both.
  // With one, gTriggerEdge is left to optTriggerEdge_Click.
  if (Cam().CamVers.bolSeparateTriggerEdge == 0) app.gTriggerEdge = static_cast<int16_t>(index);
  Send(b, NewerType() ? REQ_SET_EDGE : REQ_SET_TRIGGER_MODE);
  KGRAB::StoreEdgeSettings(b);
}

void OptionControls::optTriggerEdge_Click(int index) {
  if (!Idle()) return;
  AppState& app = App();
  const int16_t b = f.SetBase();
  app.gbolTriggerOptionsChanged = vb::VB_TRUE;
  app.gTriggerEdge = static_cast<int16_t>(index);
  Send(b, REQ_SET_TRIGGER_EDGE);
  KGRAB::StoreEdgeSettings(b);
}

void OptionControls::optSyncOrARM_Click(int index) {
  if (!Idle()) return;
  AppState& app = App();
  const int16_t b = f.SetBase();
  app.gbolTriggerOptionsChanged = vb::VB_TRUE;
  app.gArmOutSelected = static_cast<int16_t>(index);
  Send(b, NewerType() ? REQ_SET_SYNC_OR_ARM : REQ_SET_TRIGGER_MODE);
  KGRAB::StoreEdgeSettings(b);
  // Comes after gArmOutSelected is stored, since the visibility of the ARM edge options is worked
  // out from it.
  handleArmActiveControls();
}

void OptionControls::optARMEdge_Click(int index) {
  if (!Idle()) return;
  AppState& app = App();
  const int16_t b = f.SetBase();
  app.gbolTriggerOptionsChanged = vb::VB_TRUE;
  app.gaCamPar(b, CP_ARMActiveEdge) = static_cast<int16_t>(index);
  Send(b, REQ_SET_ARM_EDGE);
  KGRAB::StoreEdgeSettings(b);
}

void OptionControls::handleArmActiveControls() {
  f.c.SetVisible("picOptARMEdge", Cam().CamVers.lngTypeGroup == 1 && App().gArmOutSelected == 1);
}

void OptionControls::optCamName_Click(int index) {
  RunningScope running(f.Depth());
  AppState& app = App();
  app.gbolCamParChanged = vb::VB_TRUE;
  f.intCamEntry = static_cast<int16_t>(index);
  // Column 1 is the key of scan mode 0, as keys are the scan mode plus 1. The clamp holds the
  // index to the two entries of the table.
  const int16_t s = app.gaCamParSetIndex[static_cast<size_t>(std::clamp(index, 0, 1))][1];
  if (vb::CLng(app.gaCamPar(s, CP_UserDefined)) != 0) {
    f.bolUserDefined = true;
    f.intScanMode = 0;
  } else {
    f.bolUserDefined = false;
  }
  // In state 2 the entry and the user-defined flag are taken over without reloading. ChangePreview
  // has its own test and does nothing unless the state is 0.
  if (app.glngCamDialogState != 2) {
    f.LoadCamPar(f.intCamEntry, f.intScanMode);
    f.editor.ChangePreview(f.intCamEntry, f.intScanMode);
    f.exposure.txtExposureTime_Change();
  }
}

void OptionControls::optFrameRate_Click(int index) {
  RunningScope running(f.Depth());
  App().gbolCamParChanged = vb::VB_TRUE;
  CamParRecord& record = f.editor.Record();
  record.bolFixedGeometry = vb::ToVbBool(index == 1);
  if (index == 0) {
    f.setWanted();
    // lngFixFrameRateMaxY belongs to the rate in lngMaxFixFrameRate, so both change together, and
    // an unchanged rate needs no new calculation.
    if (record.lngMaxFixFrameRate != record.lngFrameRate) {
      record.lngMaxFixFrameRate = record.lngFrameRate;
      record.lngFixFrameRateMaxY = CalculateFrameRates::CalcFrameTiming(
          record.lngFrameRate, CamControl::AccessImageWidth(CamControl::GEOMETRY_STEPS, 0), record.lngTimingParam);
    }
  }
  // The display width is kept across the timing update, so that switching the rate mode alone
  // cannot change the width of the window.
  const int32_t width = record.lngDisplayLineLen;
  KGRAB::UpdateRoiTiming(record, f.intCamEntry);
  record.lngDisplayLineLen = width;
  // The range of the other mode may have pushed the slider to its end (the
  // load selects both modes in turn): it stands at the record's rate again.
  if (!f.editor.bolHandleDrag && !f.bolRateFromUser) {
    f.editor.SetFrameRateSlider(record.lngFrameRate);
    App().glngLastFrameRateSlider = f.c.Value("sldFramerate");
  }
  f.editor.setFixedValueColours();
}

void OptionControls::optScale_Click(int index) {
  if (Idle()) setScaleDependencies(index);
}

void OptionControls::setScaleDependencies(int32_t eScaleType) {
  RunningScope running(f.Depth());
  CamVersRecord& vers = Cam().CamVers;
  // The mask holds the frame source to 0 to 3. Steps 0 and 1 are the chosen scale; ApplyProfile
  // copies them to steps 2 and 3 when the profile is assigned.
  auto& steps = vers.gaFrameSourceSteps[static_cast<size_t>(vers.gFrameSource & 3)];
  switch (eScaleType) {
    case 0:
      steps[0] = 1, steps[1] = 1;
      break;
    case 1:
      steps[0] = 2, steps[1] = 1;
      break;
    case 2:
      steps[0] = 2, steps[1] = 2;
      break;
    default:
      break;
  }
  CamParRecord& record = f.editor.Record();
  // The displayed size leads: line count and line length are derived from it again, and the left
  // edge is aligned anew for the same display width.
  record.lngNumLin = KGRAB::DivScaleY(record.lngDisplayNumLin);
  record.lngLineLen = KGRAB::DivScaleX(record.lngDisplayLineLen);
  record.lngFrameLeft = CamControl::AlignImageWidth(record.lngFrameLeft, record.lngDisplayLineLen);
  const int32_t r = f.editor.ChangePreview(f.intCamEntry, f.intScanMode);
  // The rate in the field can rise here but not fall: with 100 in it, a result of 150 replaces it
  // and 80 does not. A predefined set gives 0 and so leaves a positive rate alone.
  if (r > vb::Val(f.c.Text("txtSensorParams", 2))) f.c.SetText("txtSensorParams", 2, vb::CStr(r));
  f.bolApplyText = true;
  for (int i = 0; i < 3; ++i) {
    f.editor.txtSensorParams_Change(i);
    f.editor.txtSensorParams_LostFocus(i);
  }
  f.bolApplyText = false;
  App().gbolCamParChanged = vb::VB_TRUE;
}

void OptionControls::chkDoubleSpeed_Click() {
  if (!Idle()) return;
  RunningScope running(f.Depth());
  App().gbolCamParChanged = vb::VB_TRUE;
  Cam().CamVers.bolDoubleSpeedChosen = CamControl::IsNonZero(static_cast<int16_t>(f.c.Value("chkDoubleSpeed")));
  CamParRecord& record = f.editor.Record();
  KGRAB::UpdateRoiTiming(record, f.intCamEntry);
  double fps = vb::Val(f.c.Text("txtSensorParams", 2));
  double factor = modSensorClock::GetModeFactor(vb::VB_FALSE);
  // A mode factor of 1 is replaced by 0.5, so 100 becomes 50, while a factor of 2 makes it 200.
  // The slider's range then limits the result, as the slider could not show a rate outside it.
  if (factor == 1) factor = 0.5;
  fps = factor * fps;
  double low = f.c("sldFramerate").min, high = f.c("sldFramerate").max;
  fps = CalculateFrameRates::ClampDouble(low, fps, high);
  f.c.SetText("txtSensorParams", 2, vb::CStr(vb::Int(fps)));
  record.lngFrameRate = vb::CLng(fps);
  f.c.SetValue("sldFramerate", vb::CLng(vb::Val(f.c.Text("txtSensorParams", 2))));
  App().glngLastFrameRateSlider = f.c.Value("sldFramerate");
  f.bolApplyText = true;
  f.editor.txtSensorParams_Change(2);
  f.editor.txtSensorParams_LostFocus(2);
  f.bolApplyText = false;
}

void OptionControls::sldFramerate_Change() {
  SetupSlider slider(f.c, "sldFramerate");
  CorrectSlider::SliderCorrect(slider);
  // Setting the slider further down can raise this event again; the flag ends the nested call.
  // While it is up, the sensor window editor also leaves the slider alone.
  if (f.bolRateFromUser) return;
  f.bolRateFromUser = true;
  AppState& app = App();
  const int32_t v = f.c.Value("sldFramerate");
  // The direction of the move chooses the fit: from 100 to 101 gives mode 1, while 99 or an
  // unchanged 100 gives mode 0.
  const int32_t mode = v > app.glngLastFrameRateSlider ? 1 : 0;
  SensorTimingRecord timing = SensorWindowEditor::Timing(f.editor.Record(), v);
  try {
    modSensorClock::FitFrameTiming(mode, timing);
    // The fitted rate replaces the slider's value. If the fit raises a VbError the slider stays
    // where it is, and field and last rate follow it all the same.
    f.c.SetValue("sldFramerate", vb::CLng(timing.dblFrameRateResult));
  } catch (const vb::VbError&) {
  }
  f.c.SetText("txtSensorParams", 2, vb::CStr(f.c.Value("sldFramerate")));
  app.glngLastFrameRateSlider = f.c.Value("sldFramerate");
  app.gbolCamParChanged = vb::VB_TRUE;
  f.bolRateFromUser = false;
}

void OptionControls::txtPixelFaktor_Change() {
  std::string text = f.c.Text("txtPixelFaktor");
  const size_t comma = text.find(',');
  if (comma != std::string::npos) {
    // Val stops at a comma, reading "1,5" as 1. Writing the text back can raise this event again;
    // each pass removes one comma, so the nesting ends.
    text[comma] = '.';
    f.c.SetText("txtPixelFaktor", text);
  }
  // An empty field reads as 0 and 0.8 as itself; both become 1, the lowest factor accepted.
  App().gdblPixelClockFactor = std::max(vb::Val(text), 1.0);
  App().gbolCamParChanged = vb::VB_TRUE;
}
