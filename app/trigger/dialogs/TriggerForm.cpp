#include "dialogs/TriggerForm.h"

#include <algorithm>

#include "AppState.h"
#include "UiServices.h"
#include "CamState.h"
#include "bar/FrameRanges.h"
#include "bar/SequenceBar.h"
#include "display/DisplayHelpers.h"
#include "forms/FormRegistry.h"
#include "forms/MessageBox.h"
#include "forms/PlaceForm.h"
#include "frames/FrameRanges.h"
#include "grabber/GrabberParams.h"
#include "ident/CameraHelpers.h"
#include "ident/FeatureGates.h"
#include "log/LogFlags.h"
#include "misc/CorrectSlider.h"
#include "misc/SmallRoutines.h"
#include "params/SettingsFile.h"
#include "memory/MemoryPreparation.h"
#include "memory/MemoryRequest.h"
#include "memory/RecordSequences.h"
#include "neighbours/Neighbours.h"
#include "neighbours/RecordingFiles.h"
#include "params/RecordSettingsFile.h"
#include "requests/CameraRequest.h"
#include "requests/RemoteCamera.h"
#include "requests/SkipOnFault.h"
#include "texts/ToolTips.h"
#include "tools/TriggerTools.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace {

using Kind = DialogModel::Kind;
using CamControl::SkipQuietly;

constexpr int16_t MODE_BURST = 0;
constexpr int16_t MODE_FRAMES_BEFORE = 5;
constexpr int16_t FORM_TRIGGER = 3;
constexpr int16_t PLACE_TRIGGER = 4;
constexpr int16_t AUTO_SAVE_KEY = 17;
constexpr int32_t STORE_POLLS = 15;
constexpr int32_t BOX_EXCLAMATION = 48;

bool Gate(int16_t gate) { return gate == vb::VB_TRUE; }
int16_t SetBase() { return KGRAB::GetCamParSetBase(); }
double& Par(int row) { return App().gaCamPar(SetBase(), row); }
std::string Text(int number) { return LangText(number); }
std::string Number(int64_t n) { return std::to_string(n); }

// A slider of the model as the key correction sees it.
class ModelSlider : public SliderControl {
 public:
  explicit ModelSlider(DialogModel::Control& slider) : m_s(slider) {}
  int32_t Value() const override { return m_s.value; }
  void SetValue(int32_t value) override { m_s.value = std::clamp(value, std::min(m_s.min, m_s.max), std::max(m_s.min, m_s.max)); }
  int32_t Min() const override { return m_s.min; }
  int32_t Max() const override { return m_s.max; }
  int32_t SmallChange() const override { return m_s.smallChange; }
  int32_t LargeChange() const override { return m_s.largeChange; }

 private:
  DialogModel::Control& m_s;
};

// The number at the start of a text as a Long, halves to even; 0 when it
// does not fit.
int32_t TextCount(const std::string& text) {
  int32_t n = 0;
  SkipQuietly([&] { n = vb::CLng(vb::Val(text)); });
  return n;
}

}  // namespace

TriggerForm::TriggerForm() { Build(); }

TriggerForm& frmTrigger() {
  static TriggerForm form;
  return form;
}

// The controls in the order and nesting of the form, at their design places.
void TriggerForm::Build() {
  DialogModel& c = m_c;
  c.width = FORM_WIDTH;
  c.height = 7000;
  c.Add("fraPowerUp", Kind::Frame, "", 120, 1020, 5800, 600, "Nach powerup aktivieren");
  c.Add("chkPowerOnRecording", Kind::CheckBox, "fraPowerUp", 120, 260, 5400, 255, "automatische Aufnahme");
  c.Add("picAutoSavePar", Kind::Picture, "", FORM_WIDTH + 10, 0, 4200, 3200);
  c.Add("cmdStoreProfile", Kind::Button, "", 120, 6000, 2900, 375, "Einstellungen Permanen Speichern ");
  c.Add("picTrigSources", Kind::Picture, "", 120, 4300, 5800, 700);
  c.Add("IGlintraControl1", Kind::Control, "picTrigSources", 60, 700, 5680, 3000);
  c.Add("cmbSequenceCount", Kind::ComboBox, "picTrigSources", 4900, 30, 800, 315);
  c.Add("chkTriggerSource(0)", Kind::CheckBox, "picTrigSources", 60, 60, 3100, 255, "Trigger with external signal");
  c.Add("chkTriggerSource(1)", Kind::CheckBox, "picTrigSources", 60, 360, 3100, 255, "Trigger with Glintra");
  c.Add("lblSequenceCount", Kind::Label, "picTrigSources", 3250, 75, 1600, 255, "Anzahl der Sequenzen");
  c.Add("chkShowTriggerLine", Kind::CheckBox, "", 3300, 6500, 1500, 255, "Show GT");
  c.Add("cmdAutoAdjust", Kind::Button, "", 3100, 6000, 1300, 375, "SetGlintra Parameter");
  c.Add("fraStandby", Kind::Frame, "", 120, 1700, 5800, 1400, "After End of Recording");
  c.Add("chkAutoSaveDisplay", Kind::CheckBox, "fraStandby", 3000, 300, 2600, 255, "Frames anzeigen");
  c.Add("chkAutosave", Kind::CheckBox, "fraStandby", 120, 300, 2800, 255, "Autosave to PC");
  c.Add("chkAutoSave2SD", Kind::CheckBox, "fraStandby", 120, 660, 5500, 255, "Autosave to Kestra's SD card");
  c.Add("chkStandby", Kind::CheckBox, "fraStandby", 120, 960, 5500, 255, "activate power down ");
  c.Add("fraBurstTrigger", Kind::Frame, "", 120, 3200, 5800, 1500, "burst trigger settings");
  c.Add("txtFramesPerTrigger", Kind::TextBox, "fraBurstTrigger", 3500, 540, 900, 285);
  c.Add("optBurstTrigger(0)", Kind::Option, "fraBurstTrigger", 120, 260, 3300, 255, "No Burst Trigger");
  c.Add("optBurstTrigger(1)", Kind::Option, "fraBurstTrigger", 120, 560, 3300, 255, "Ereignis:  Bilder pro Trigger");
  c.Add("optBurstTrigger(2)", Kind::Option, "fraBurstTrigger", 120, 860, 3300, 255, "record while trigger is active");
  auto& burst = c.Add("sldFramesInBurst", Kind::Slider, "fraBurstTrigger", 600, 1150, 4000, 300);
  burst.min = 1, burst.max = 1022, burst.smallChange = 1, burst.largeChange = 50;
  c.Add("lblBurstMax", Kind::Label, "fraBurstTrigger", 4700, 1180, 700, 255, "1022");
  c.Add("lblBurstMin", Kind::Label, "fraBurstTrigger", 120, 1180, 450, 255);
  c.Add("cmdClose", Kind::Button, "", 4500, 6000, 1400, 375, "&Close");
  c.Add("cmbTrigger", Kind::ComboBox, "", 1700, 90, 4200, 315, "Combo1");
  c.Add("picTrigPar", Kind::Picture, "", 120, 3200, 5800, 1500);
  c.Add("fraBeforeTrigger", Kind::Frame, "picTrigPar", 0, 0, 5800, 1500, "Trigger Position");
  c.Add("optBefore(1)", Kind::Option, "fraBeforeTrigger", 120, 700, 2200, 255, "before [percent]");
  c.Add("optBefore(0)", Kind::Option, "fraBeforeTrigger", 120, 300, 2200, 255, "before [frames]");
  c.Add("txtFrameBeforeRelativ", Kind::TextBox, "fraBeforeTrigger", 2400, 670, 1200, 285);
  c.Add("txtFrameBefore", Kind::TextBox, "fraBeforeTrigger", 2400, 270, 1200, 285, "1234567");
  auto& before = c.Add("vsbFrameBefore", Kind::VerticalSlider, "fraBeforeTrigger", 4000, 200, 400, 1200);
  before.smallChange = 1, before.largeChange = 100;
  c.Add("lblFBmin", Kind::Label, "fraBeforeTrigger", 4500, 220, 1200, 255);
  c.Add("lblFBMax", Kind::Label, "fraBeforeTrigger", 4500, 1150, 1200, 255);
  c.Add("lblTriggermode", Kind::Label, "", 120, 135, 1500, 255, "Triggermode:");
  c.Add("lblModeDescr", Kind::Label, "", 120, 480, 5800, 480,
        " aufnahme beenden durch taste F12 oder durch externes triggersignal");
  c("txtFrameBefore").text = "1234567";
  c("cmbTrigger").text = "Combo1";
}

void TriggerForm::Request(int32_t request, int32_t number) {
  SkipQuietly([&] { CamControl::RemoteCamera(SetBase(), Cam().gCommandPort, request, vb::VB_FALSE, number); });
}

void TriggerForm::SetCheck(const std::string& control, int32_t value) {
  auto& box = m_c(control);
  if (box.value == value) return;
  box.value = value;
  Click(control);
}

void TriggerForm::SetOption(const std::string& option, int index) {
  const std::string element = DialogModel::Element(option, index);
  for (const std::string& name : m_c.Names()) {
    if (name != element && DialogModel::Split(name).first == option) m_c(name).value = 0;
  }
  auto& chosen = m_c(element);
  if (chosen.value == 1) return;
  chosen.value = 1;
  Click(element);
}

void TriggerForm::SetListIndex(const std::string& combo, int32_t index) {
  auto& box = m_c(combo);
  if (box.listIndex == index) return;
  box.listIndex = index;
  box.text = index >= 0 && index < static_cast<int32_t>(box.items.size()) ? box.items[static_cast<size_t>(index)] : "";
  Click(combo);
}

void TriggerForm::Form_Load() {
  AppState& app = App();
  auto& vers = Cam().CamVers;
  DialogModel& c = m_c;
  // Step 1.
  suppressEvents = true;
  m_open = true;
  c("cmdStoreProfile").visible = true;
  SkipQuietly([] { KGRAB::SetToolTips(FORM_TRIGGER); });
  c.caption = Text(131);
  // Step 2.
  auto& mode = c("cmbTrigger");
  mode.items = {Text(87), Gate(CamControl::HasFirmwareFeature2()) ? Text(366) : Text(86)};
  // Steps 3 and 4.
  SkipQuietly([&] { initSequenceCountCombo(); });
  SkipQuietly([&] { ActivateFields(); });
  SkipQuietly([&] { setImageTriggerParams(); });
  SkipQuietly([] { CamControl::DoMemoryRequest(SetBase(), Cam().gCommandPort, REQ_CALC_SEQUENCE_LAYOUT); });
  SkipQuietly([] { CamControl::CalcRingLayout(0); });
  // Step 5.
  SkipQuietly([&] {
    int32_t to = 0;
    const int32_t before = KGRAB::FrameCountBetween(vers.lngTrailerCount, to);
    c("txtFrameBefore").text = Number(before);
    auto& slider = c("vsbFrameBefore");
    slider.value = std::clamp(before, slider.min, slider.max);
  });
  SkipQuietly([&] { handleFrameBeforeTxt(); });
  // Step 6.
  const std::pair<const char*, int> captions[] = {
      {"lblTriggermode", 85},     {"cmdClose", 0},          {"cmdStoreProfile", 374},    {"chkAutosave", 60},
      {"fraBeforeTrigger", 111},  {"optBefore(0)", 350},    {"optBefore(1)", 345},       {"optBurstTrigger(0)", 367},
      {"optBurstTrigger(1)", 368}, {"optBurstTrigger(2)", 369}, {"fraBurstTrigger", 370}, {"fraPowerUp", 448},
      {"chkPowerOnRecording", 449}, {"fraStandby", 371},    {"lblSequenceCount", 346}};
  for (const auto& [control, number] : captions) c(control).caption = Text(number);
  const bool powerOn = Gate(CamControl::HasFirmwareFeature6());
  c("chkStandby").caption = Text(powerOn ? 459 : 372);
  c("chkAutoSave2SD").caption = Text(powerOn ? 460 : 430);
  // Step 7.
  recordSettingsChanged = false;
  SkipQuietly([] {
    if (Form* form = Forms().Find("frmTrigger")) KGRAB::PlaceForm(*form, PLACE_TRIGGER);
  });
  SkipQuietly([] { trigger::ShowFramesBeforeRelative(); });
  // Step 8.
  c("chkStandby").value = CamControl::IsTrueFlag(vers.bolStandby);
  c("chkAutoSave2SD").value = CamControl::IsTrueFlag(vers.bolAutoSaveToSd);
  c("chkAutosave").value = Files().AutoSaveMode();
  // Step 9.
  suppressEvents = false;
  load_autosave();
  (void)app;
  Refresh();
}

void TriggerForm::ActivateFields() {
  AppState& app = App();
  auto& vers = Cam().CamVers;
  DialogModel& c = m_c;
  int16_t& mode = app.gintRecordingMode;
  if (mode != MODE_BURST && mode != MODE_FRAMES_BEFORE) mode = MODE_BURST;
  const bool suppressed = suppressEvents;
  suppressEvents = true;
  if (mode == MODE_BURST) {
    SetListIndex("cmbTrigger", 1);
    if (Gate(CamControl::HasFirmwareFeature2())) {
      const int16_t option = BurstValue2RadioButton(vb::CLng(Par(CP_Burst_Trigger_Value)));
      SetOption("optBurstTrigger", option);
      if (option == 0) DeactivateGT();
      // A count the burst register cannot hold as a number of frames.
      double& frames = Par(CP_Frames_per_Trigger);
      if (frames == 0) frames = 1;
      frames = std::clamp(frames, 1.0, 1022.0);
      c("txtFramesPerTrigger").text = Number(vb::CLng(frames));
      auto& slider = c("sldFramesInBurst");
      slider.min = 1;
      slider.max = 1022;
      slider.value = std::clamp(vb::CLng(vb::Val(c("txtFramesPerTrigger").text)), slider.min, slider.max);
      c("lblBurstMax").caption = Number(slider.max);
      c("lblBurstMin").caption = Number(slider.min);
    } else {
      DeactivateGT();
    }
  } else {
    SetListIndex("cmbTrigger", 0);
  }
  GetModeDescr(static_cast<int16_t>(c("cmbTrigger").listIndex));
  setfrmTriggerHeight(mode);
  setChkTriggerSrcValue();
  if ((app.gLogFlags & FLAG_SERVICE) == 0) Par(CP_Glintra_triggerline_visible) = 0;
  c("chkTriggerSource(0)").enabled = vers.bolExternalTriggerAvailable != 0;
  c("chkTriggerSource(1)").visible = vers.bolGlintra != 0;
  enableCheckBoxesAfterRec();
  SetCheck("chkPowerOnRecording", CamControl::IsTrueFlag(vers.bolXOption));
  suppressEvents = suppressed;
  Refresh();
}

int16_t TriggerForm::BurstValue2RadioButton(int32_t lngBurstvalue) const {
  if (lngBurstvalue == 0) return 0;
  return lngBurstvalue < 1023 ? 1 : 2;
}

void TriggerForm::GetModeDescr(int16_t ind) {
  m_c("lblModeDescr").caption = Text(ind == 1 ? 92 : ind == 0 ? 93 : 0);
}

void TriggerForm::setfrmTriggerHeight(int16_t mode) {
  AppState& app = App();
  auto& vers = Cam().CamVers;
  DialogModel& c = m_c;
  auto& par = c("picTrigPar");
  auto& sources = c("picTrigSources");
  auto& glintra = c("IGlintraControl1");
  const bool service = (app.gLogFlags & FLAG_SERVICE) != 0;
  const bool glintraOn = Par(CP_Glintra_active) == 1;
  bool triggerShown = false;
  // Steps 1 and 2.
  int32_t y = c("lblModeDescr").Bottom();
  auto& powerUp = c("fraPowerUp");
  powerUp.visible = Gate(CamControl::HasFirmwareFeature6());
  if (powerUp.visible) {
    powerUp.top = y;
    powerUp.left = par.left;
    y = powerUp.Bottom();
  }
  auto& standby = c("fraStandby");
  standby.top = y;
  standby.left = par.left;
  standby.visible = true;
  const bool standbyGate = Gate(CamControl::HasFirmwareFeature4());
  const bool sdGate = Gate(CamControl::HasFirmwareFeature5());
  c("chkStandby").visible = standbyGate;
  c("chkAutoSave2SD").visible = sdGate;
  if (!sdGate) {
    c("chkStandby").top = 660;
  } else {
    c("chkAutoSave2SD").top = 660;
    c("chkStandby").top = 960;
  }
  standby.height = standbyGate && sdGate ? 1400 : standbyGate || sdGate ? 1100 : 740;
  // Step 3.
  par.top = standby.Bottom() + 60;
  y = par.top;
  if (mode == MODE_BURST) {
    auto& burst = c("fraBurstTrigger");
    if (Gate(CamControl::HasFirmwareFeature2())) {
      // Step 4.
      burst.top = par.top;
      burst.left = par.left;
      burst.visible = true;
      for (const char* hidden : {"fraBeforeTrigger", "cmbSequenceCount", "lblSequenceCount", "IGlintraControl1"})
        c(hidden).visible = false;
      sources.top = par.top + burst.height + 100;
      const int16_t option = BurstValue2RadioButton(vb::CLng(Par(CP_Burst_Trigger_Value)));
      for (const char* count : {"sldFramesInBurst", "txtFramesPerTrigger", "lblBurstMin", "lblBurstMax"})
        c(count).visible = option == 1;
      int32_t h = 0;
      if (option == 0) {
        sources.visible = false;
        sources.height = 0;
      } else {
        sources.visible = true;
        if (vers.bolGlintra != 0) {
          h = c("chkTriggerSource(1)").Bottom();
          if (glintraOn) {
            h += glintra.height + 80;
            glintra.visible = true;
            triggerShown = true;
          }
        } else {
          h = c("chkTriggerSource(0)").height + 180;
        }
        sources.height = h;
      }
      y = par.top + burst.height + h;
    } else {
      // Step 5.
      burst.visible = false;
      par.visible = false;
    }
    // Step 6.
    y += 40;
  } else if (mode == MODE_FRAMES_BEFORE) {
    // Step 7.
    par.visible = true;
    c("fraBeforeTrigger").visible = true;
    sources.visible = true;
    c("fraBurstTrigger").visible = false;
    sources.top = par.top + c("fraBeforeTrigger").height + 100;
    const bool sequences = vers.bolMultiSequence != 0;
    c("cmbSequenceCount").visible = sequences;
    c("lblSequenceCount").visible = sequences;
    int32_t h = 0;
    if (sequences || vers.bolGlintra != 0) {
      h = c("chkTriggerSource(1)").Bottom() + 180;
      const bool shown = vers.bolGlintra != 0 && glintraOn;
      if (shown) h += glintra.height;
      glintra.visible = shown;
      triggerShown = shown;
    } else {
      h = c("chkTriggerSource(0)").height;
    }
    sources.height = h;
    y = sources.top + h - 120;
  }
  // Steps 8 and 9.
  auto& line = c("chkShowTriggerLine");
  line.visible = false;
  auto& close = c("cmdClose");
  close.top = y + 130;
  auto& store = c("cmdStoreProfile");
  store.top = close.top;
  store.visible = vers.CameraType == CAMTYPE_KESTRA6 || vers.CameraType == CAMTYPE_KESTRA7;
  auto& adjust = c("cmdAutoAdjust");
  if (vers.bolGlintra != 0 && glintraOn) {
    adjust.top = close.top;
    adjust.visible = true;
    line.top = adjust.Bottom() + 50;
    line.left = adjust.left;
    line.visible = service;
  } else {
    adjust.visible = false;
  }
  // Step 10.
  c.height = y + close.height + 790 + (service && triggerShown ? line.height + 50 : 0);
  ShowAutoSavePar();
  Refresh();
}

int16_t TriggerForm::getfrmTriggerWidth(bool bolWithAutoSavePanel) const {
  (void)bolWithAutoSavePanel;
  return FORM_WIDTH;
}

void TriggerForm::ShowAutoSavePar() { m_c.width = getfrmTriggerWidth(false); }

void TriggerForm::cmbTrigger_Click() {
  recordSettingsChanged = true;
  const int32_t index = m_c("cmbTrigger").listIndex;
  int16_t mode = MODE_BURST;
  if (index == 0) {
    mode = MODE_FRAMES_BEFORE;
    SkipQuietly([] { CamControl::DoMemoryRequest(SetBase(), Cam().gCommandPort, REQ_CALC_SEQUENCE_LAYOUT); });
    SkipQuietly([] { CamControl::CalcRingLayout(0); });
  }
  App().gintRecordingMode = mode;
  if (suppressEvents) return;
  ActivateFields();
  SkipQuietly([] { CamControl::ApplyTrailerCount(vb::VB_TRUE, vb::VB_FALSE); });
  Request(REQ_PROFILE_PR30);
}

void TriggerForm::cmbTrigger_KeyPress(int16_t& keyAscii) {
  qv::ui::Ui().Beep();
  keyAscii = 0;
}

void TriggerForm::initSequenceCountCombo() {
  auto& vers = Cam().CamVers;
  auto& box = m_c("cmbSequenceCount");
  const bool sequences = vers.bolMultiSequence != 0;
  if (!sequences) {
    Par(CP_Sequence_Count) = 1;
    int32_t one = 1, state = 0;
    trigger::HandleSequenceBar(trigger::SEQUENCE_BAR_RESET, one, state);
  } else {
    if (box.items.empty()) box.items = {"1", "2", "4", "8", "16"};
    if (Par(CP_Sequence_Count) < 1) Par(CP_Sequence_Count) = 1;
    box.text = Number(vb::CLng(Par(CP_Sequence_Count)));
  }
  box.visible = box.enabled = sequences;
  m_c("lblSequenceCount").visible = sequences;
}

void TriggerForm::cmbSequenceCount_Click() { ApplySequenceCount(); }

void TriggerForm::cmbSequenceCount_KeyPress(int16_t& keyAscii) {
  if (keyAscii == 13) {
    ApplySequenceCount();
    keyAscii = 0;
    sequenceCountEdited = false;
    return;
  }
  KGRAB::KeyAsciiDecimal(keyAscii, true);
  sequenceCountEdited = true;
}

void TriggerForm::cmbSequenceCount_LostFocus() {
  if (!sequenceCountEdited) return;
  sequenceCountEdited = false;
  ApplySequenceCount();
}

void TriggerForm::ApplySequenceCount() {
  checkSequenceLimits(true);
  if (Par(CP_Frames_before_relative) == 0) {
    double none = 0;
    trigger::HandleFramesBeforeRelative(0, none);
    trigger::HandleFramesBeforeRelative(2, none);
    trigger::ShowFramesBeforeRelative();
  }
  checkStoreFrameBefore(TextCount(m_c("txtFrameBefore").text));
  Refresh();
}

void TriggerForm::checkSequenceLimits(bool bolCheckFramesBefore) {
  auto& box = m_c("cmbSequenceCount");
  int16_t index = -1;
  box.text = KGRAB::ComboValueLookup(box.items, box.text, index);
  SkipQuietly([&] { CamControl::InitRecordSequences(vb::CInt(vb::Val(box.text))); });
  if (bolCheckFramesBefore) {
    checkTxtFrameBeforeInput();
    recordSettingsChanged = true;
  }
}

int32_t TriggerForm::WorkNewFrameBefore(int32_t iFB) {
  if (m_workBusy != 0) return 0;
  m_workBusy = 10;
  auto& vers = Cam().CamVers;
  auto& slider = m_c("vsbFrameBefore");
  iFB = std::clamp(iFB, std::min(slider.min, slider.max), std::max(slider.min, slider.max));
  SkipQuietly([&] { vers.lngTrailerCount = KGRAB::FramesAfter(iFB); });
  vers.lngFramesBeforeTrigger = iFB;
  m_c("txtFrameBefore").text = Number(iFB);
  slider.value = iFB;
  trigger::ShowFramesBeforeRelative();
  SkipQuietly([] { CamControl::ApplyTrailerCount(vb::VB_TRUE, vb::VB_FALSE); });
  if (m_c("chkAutosave").value == 1) Setsliders_min_max();
  m_workBusy = 0;
  Refresh();
  return iFB;
}

void TriggerForm::handleFrameBeforeTxt() {
  const int16_t n = vb::CInt(Par(CP_Frames_before_relative));
  if (n == 0 || n == 1) SetOption("optBefore", n);
  m_c("txtFrameBefore").enabled = n != 1;
  m_c("txtFrameBeforeRelativ").enabled = n == 1;
}

void TriggerForm::en_dis_ableTriggerControls(bool bolEnabled) {
  for (const char* name : {"cmbTrigger", "txtFrameBefore", "txtFrameBeforeRelativ", "optBefore(0)", "optBefore(1)",
                           "vsbFrameBefore", "chkTriggerSource(0)", "chkTriggerSource(1)", "cmbSequenceCount",
                           "cmdAutoAdjust", "cmdStoreProfile", "cmdClose", "chkStandby", "chkAutoSave2SD",
                           "optBurstTrigger(0)", "optBurstTrigger(1)", "optBurstTrigger(2)", "sldFramesInBurst"})
    m_c(name).enabled = bolEnabled;
  Refresh();
}

void TriggerForm::cmdStoreProfile_Click() {
  en_dis_ableTriggerControls(false);
  Request(REQ_STORE_PROFILE, STORE_POLLS);
  en_dis_ableTriggerControls(true);
}

void TriggerForm::cmdAutoAdjust_Click() {
  AppState& app = App();
  if (app.gActionState == ACTION_LIVE && app.gGlintraAdjustState != 1) {
    app.gGlintraAdjustState = 1;
    Request(REQ_RETRIGGER);
  } else if (app.gGlintraAdjustState == 1) {
    KGRAB::ShowMsgBox(Text(304), BOX_EXCLAMATION, app.gstrMsgTitle);
  } else {
    KGRAB::ShowMsgBox(Text(305), BOX_EXCLAMATION, app.gstrMsgTitle);
  }
}

void TriggerForm::chkPowerOnRecording_Click() {
  if (suppressEvents) return;
  Request(REQ_SET_POWER_ON_RECORDING, m_c("chkPowerOnRecording").value);
}

void TriggerForm::chkAutosave_Click() {
  if (suppressEvents) return;
  RecordingFiles& files = Files();
  files.SetAutoSaveMode(static_cast<int16_t>(m_c("chkAutosave").value));
  files.SaveAutoSaveParam(AUTO_SAVE_KEY);
  ShowAutoSavePar();
  KGRAB::ShowAutoSaveState();
  enableCheckBoxesAfterRec();
}

void TriggerForm::chkAutoSave2SD_Click() {
  Cam().CamVers.bolAutoSaveToSd = CamControl::IsNonZero(static_cast<int16_t>(m_c("chkAutoSave2SD").value));
  enableCheckBoxesAfterRec();
  KGRAB::ShowAutoSaveState();
}

void TriggerForm::chkStandby_Click() {
  Cam().CamVers.bolStandby = CamControl::IsNonZero(static_cast<int16_t>(m_c("chkStandby").value));
  enableCheckBoxesAfterRec();
}

void TriggerForm::cmdClose_Click() {
  if (Form* form = Forms().Find("frmTrigger")) form->Hide();
  App().gTriggerFormClosed = vb::VB_TRUE;
  SaveRecordSettingsIfChanged();
}

void TriggerForm::SaveRecordSettingsIfChanged() {
  if (!recordSettingsChanged) return;
  KGRAB::SaveRecordSettingsFile();
  recordSettingsChanged = false;
}

void TriggerForm::Form_Unload() {
  SaveRecordSettingsIfChanged();
  m_open = false;
  unload_autosave();
}

void TriggerForm::Form_Terminate() { recordSettingsChanged = false; }

void TriggerForm::Form_MouseMove() {
  if (!m_c.Has("picOpen")) return;
  auto& open = m_c("picOpen");
  if (open.picture != "imgOpen1") open.picture = "imgOpen1";
}

void TriggerForm::Click(const std::string& control) {
  if (control == "cmbTrigger") cmbTrigger_Click();
  else if (control == "cmbSequenceCount") cmbSequenceCount_Click();
  else if (control == "cmdStoreProfile") cmdStoreProfile_Click();
  else if (control == "cmdAutoAdjust") cmdAutoAdjust_Click();
  else if (control == "chkPowerOnRecording") chkPowerOnRecording_Click();
  else if (control == "chkAutosave") chkAutosave_Click();
  else if (control == "chkAutoSave2SD") chkAutoSave2SD_Click();
  else if (control == "chkStandby") chkStandby_Click();
  else if (control == "cmdClose") cmdClose_Click();
  else if (control == "chkShowTriggerLine") chkShowTriggerLine_Click();
  else {
    const auto [group, index] = DialogModel::Split(control);
    if (group == "optBefore" || group == "optBurstTrigger") {
      // An option chosen by the user clears the others of its group.
      for (const std::string& name : m_c.Names())
        if (name != control && DialogModel::Split(name).first == group) m_c(name).value = 0;
      if (group == "optBefore") optBefore_Click(index.value_or(0));
      else optBurstTrigger_Click(index.value_or(0));
    } else if (group == "chkTriggerSource") {
      chkTriggerSource_Click(index.value_or(0));
    }
  }
  Refresh();
}

void TriggerForm::KeyPress(const std::string& control, int16_t& keyAscii) {
  if (control == "cmbTrigger") cmbTrigger_KeyPress(keyAscii);
  else if (control == "cmbSequenceCount") cmbSequenceCount_KeyPress(keyAscii);
  else if (control == "txtFrameBefore") txtFrameBefore_KeyPress(keyAscii);
  else if (control == "txtFrameBeforeRelativ") txtFrameBeforeRelativ_KeyPress(keyAscii);
  else if (control == "txtFramesPerTrigger") txtFramesPerTrigger_KeyPress(keyAscii);
}

void TriggerForm::LostFocus(const std::string& control) {
  if (control == "cmbSequenceCount") cmbSequenceCount_LostFocus();
  else if (control == "txtFrameBefore") checkTxtFrameBeforeInput();
  else if (control == "txtFrameBeforeRelativ") CheckAndStoretxtFrameBeforeRelativInput();
  else if (control == "txtFramesPerTrigger") txtFramesPerTrigger_LostFocus();
}

void TriggerForm::SliderEvent(const std::string& control, const std::string& event, int keyCode, int) {
  if (control == "vsbFrameBefore") vsbFrameBefore_Event(event, keyCode);
  else if (control == "sldFramesInBurst") sldFramesInBurst_Event(event, keyCode);
}

void TriggerForm::txtFrameBefore_KeyPress(int16_t& keyAscii) {
  if (keyAscii == 13) {
    checkTxtFrameBeforeInput();
    keyAscii = 0;
    return;
  }
  KGRAB::KeyAsciiDecimal(keyAscii, true);
  typedFlag = true;
}

void TriggerForm::checkTxtFrameBeforeInput() {
  const double x = vb::Val(m_c("txtFrameBefore").text);
  int32_t count = 0;
  if (x > 2147483648.0)
    count = 2147483647;
  else
    SkipQuietly([&] { count = vb::CLng(x); });
  if (!typedFlag) return;
  typedFlag = false;
  checkStoreFrameBefore(count);
}

void TriggerForm::checkStoreFrameBefore(int32_t lngValue) {
  const int32_t n = WorkNewFrameBefore(lngValue);
  mouseDownValue = lastSliderValue = n;
  if (Par(CP_Frames_before_relative) == 0) {
    double none = 0;
    trigger::HandleFramesBeforeRelative(0, none);
  }
  trigger::ShowFramesBeforeRelative();
  if (Cam().CamVers.lngCommandVariant == 1) Request(REQ_PROFILE_PR30);
  recordSettingsChanged = true;
  Refresh();
}

void TriggerForm::vsbFrameBefore_Event(const std::string& event, int keyCode) {
  auto& slider = m_c("vsbFrameBefore");
  ModelSlider control(slider);
  if (event == "KeyDown") {
    keyHeldBefore = true;
    CorrectSlider::SliderKeyDown(static_cast<int16_t>(keyCode), control);
  } else if (event == "KeyUp") {
    keyHeldBefore = false;
  } else if (event == "MouseDown") {
    mouseDownValue = slider.value;
  } else if (event == "MouseUp") {
    Request(REQ_PROFILE_PR30);
  } else if (event == "Scroll" || event == "Change") {
    CorrectSlider::SliderCorrect(control);
    if (slider.value != lastSliderValue) {
      lastSliderValue = slider.value;
      double none = 0;
      trigger::HandleFramesBeforeRelative(0, none);
      WorkNewFrameBefore(slider.value);
      if (keyHeldBefore) Request(REQ_PROFILE_PR30);
    }
  }
  Refresh();
}

void TriggerForm::optBefore_Click(int index) {
  if (suppressEvents) return;
  Par(CP_Frames_before_relative) = index;
  if (index == 1) {
    double none = 0;
    trigger::HandleFramesBeforeRelative(0, none);
  }
  handleFrameBeforeTxt();
  SkipQuietly([] { KGRAB::WriteSettings(App().gstrCamFile); });
  Refresh();
}

void TriggerForm::txtFrameBeforeRelativ_KeyPress(int16_t& keyAscii) {
  if (keyAscii == 13) {
    CheckAndStoretxtFrameBeforeRelativInput();
    keyAscii = 0;
    return;
  }
  KGRAB::KeyAsciiDecimal(keyAscii, true);
  typedPercentFlag = true;
}

void TriggerForm::CheckAndStoretxtFrameBeforeRelativInput() {
  double p = 0;
  SkipQuietly([&] {
    double low = 0, high = 100;
    p = CalculateFrameRates::ClampDouble(low, vb::Val(m_c("txtFrameBeforeRelativ").text), high);
  });
  if (p == 0) p = 1e-9;
  if (!typedPercentFlag) return;
  typedPercentFlag = false;
  SkipQuietly([&] {
    double share = p / 100;
    trigger::HandleFramesBeforeRelative(0, share);
  });
  SkipQuietly([] {
    double none = 0;
    trigger::HandleFramesBeforeRelative(2, none);
  });
  int32_t n = 0;
  SkipQuietly([&] { n = WorkNewFrameBefore(Cam().CamVers.lngFramesBeforeTrigger); });
  mouseDownValue = lastSliderValue = n;
  Request(REQ_PROFILE_PR30);
  Refresh();
}

void TriggerForm::optBurstTrigger_Click(int index) {
  if (suppressEvents) return;
  if (index == 0) {
    Par(CP_Burst_Trigger_Value) = 0;
    DeactivateGT();
  } else if (index == 1) {
    // The count as the box stores it: whole, 1 to 1022 frames per event.
    const int32_t n = std::clamp(TextCount(m_c("txtFramesPerTrigger").text), 1, 1022);
    Par(CP_Burst_Trigger_Value) = n;
    Par(CP_Frames_per_Trigger) = n;
  } else if (index == 2) {
    Par(CP_Burst_Trigger_Value) = 1023;
  }
  Request(REQ_SET_BURST);
  setfrmTriggerHeight(App().gintRecordingMode);
  Refresh();
}

void TriggerForm::txtFramesPerTrigger_KeyPress(int16_t& keyAscii) {
  typedFlag = true;
  if (keyAscii == 13) {
    CheckAndStoretxtFramesPerTrigger();
    keyAscii = 0;
    return;
  }
  KGRAB::KeyAsciiDecimal(keyAscii, true);
}

void TriggerForm::txtFramesPerTrigger_LostFocus() {
  if (typedFlag) CheckAndStoretxtFramesPerTrigger();
  typedFlag = false;
}

void TriggerForm::CheckAndStoretxtFramesPerTrigger() {
  auto& box = m_c("txtFramesPerTrigger");
  int32_t n = TextCount(box.text);
  if (n == 0) n = 1;
  if (n >= 1023) n = 1022;
  box.text = Number(n);
  Par(CP_Burst_Trigger_Value) = n;
  Par(CP_Frames_per_Trigger) = n;
  auto& slider = m_c("sldFramesInBurst");
  slider.value = std::clamp(TextCount(box.text), slider.min, slider.max);
  Request(REQ_SET_BURST);
  Refresh();
}

void TriggerForm::sldFramesInBurst_Event(const std::string& event, int keyCode) {
  auto& slider = m_c("sldFramesInBurst");
  ModelSlider control(slider);
  const bool option1 = m_c("optBurstTrigger(1)").value != 0;
  if (event == "KeyDown") {
    keyHeldBurst = true;
    CorrectSlider::SliderKeyDown(static_cast<int16_t>(keyCode), control);
  } else if (event == "KeyUp") {
    keyHeldBurst = false;
  } else if (event == "MouseDown") {
    mouseDownValue = slider.value;
  } else if (event == "MouseUp") {
    if (slider.value != mouseDownValue && option1) {
      Par(CP_Burst_Trigger_Value) = Par(CP_Frames_per_Trigger);
      Request(REQ_SET_BURST);
    }
  } else if (event == "Scroll" || event == "Change") {
    CorrectSlider::SliderCorrect(control);
    if (slider.value != lastSliderValue) {
      lastSliderValue = slider.value;
      m_c("txtFramesPerTrigger").text = Number(slider.value);
      Par(CP_Frames_per_Trigger) = slider.value;
      if (keyHeldBurst && option1) {
        Par(CP_Burst_Trigger_Value) = Par(CP_Frames_per_Trigger);
        Request(REQ_SET_BURST);
      }
    }
  }
  Refresh();
}

void TriggerForm::setChkTriggerSrcValue() {
  SkipQuietly([&] { m_c("chkTriggerSource(1)").value = vb::CInt(Par(CP_Glintra_active)); });
  m_c("chkTriggerSource(0)").value = Par(CP_External_trigger_disabled) == 0 ? 1 : 0;
}

void TriggerForm::chkTriggerSource_Click(int index) {
  if (suppressEvents) return;
  if (index == 1) {
    if (m_c("chkTriggerSource(1)").value == 0) {
      Par(CP_Glintra_active) = 0;
      Par(CP_Glintra_triggerline_visible) = 0;
    } else {
      Par(CP_Glintra_active) = 1;
      suppressEvents = true;
      SkipQuietly([&] { SetCheck("chkShowTriggerLine", vb::CInt(Par(CP_Glintra_triggerline_visible))); });
      suppressEvents = false;
    }
    Request(REQ_SET_TRIGGER_SOURCE);
    ShowTriggerLines();
    ProfileRequest(7);
    setfrmTriggerHeight(App().gintRecordingMode);
  } else if (index == 0) {
    const int16_t disabled = m_c("chkTriggerSource(0)").value == 0 ? 1 : 0;
    Par(CP_External_trigger_disabled) = disabled;
    App().gExtTriggerDisabled = disabled;
    Request(REQ_SET_TRIGGER_SOURCE2);
    ProfileRequest(15);
  }
  Refresh();
}

void TriggerForm::chkShowTriggerLine_Click() {
  if (suppressEvents) return;
  Par(CP_Glintra_triggerline_visible) = m_c("chkShowTriggerLine").value;
  ShowTriggerLines();
}

void TriggerForm::ProfileRequest(int32_t number) {
  const auto& vers = Cam().CamVers;
  if (vers.lngCommandVariant != 1)
    Request(REQ_STORE_SETTINGS, 15);
  else if (vers.CameraType == CAMTYPE_KESTRA6 || vers.CameraType == CAMTYPE_KESTRA7)
    Request(REQ_PROFILE_PF);
  else
    Request(REQ_SELECT_PROFILE, number);
}

void TriggerForm::ShowTriggerLines() {
  trigger::RefreshGlintraRoiOnDisplay();
  const int32_t type = Cam().CamVers.CameraType;
  if (type == CAMTYPE_KESTRA6 || type == CAMTYPE_KESTRA7) {
    Request(REQ_SET_TRIGGER_VYMAR_C);
  } else {
    Request(REQ_SET_TRIGGER_A);
    Request(REQ_SELECT_PROFILE, 10);
  }
}

void TriggerForm::MouseMove(const std::string& control) {
  if (control.empty() || DialogModel::Split(control).first == "fraAutoSave") Form_MouseMove();
}
