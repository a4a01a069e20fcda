/*
 * Runs the recording and trigger settings dialog on a model of named controls. Build creates the
 * controls; events arrive with a control's name and are passed to the matching handler, which
 * writes the choice into the camera parameters, CamVers or the auto-save parameters and, where the
 * camera must know, sends a request. Form_Load has to fill the lists, ranges and texts first,
 * since later handlers clamp to those ranges. setfrmTriggerHeight lays the form out again whenever
 * the mode or a trigger choice changes what is shown. suppressEvents keeps values set by code from
 * acting like clicks, and the busy flags end the rounds in which the range boxes and sliders
 * update one another.
 */
#include "dialogs/TriggerForm.h"

#include <algorithm>

#include <cctype>
#include <tuple>

#include "AppState.h"
#include "CamState.h"
#include "Environment.h"
#include "FilesState.h"
#include "TriggerState.h"
#include "UiServices.h"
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
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "neighbours/RecordingFiles.h"
#include "params/RecordSettingsFile.h"
#include "requests/CameraRequest.h"
#include "requests/RemoteCamera.h"
#include "requests/SkipOnFault.h"
#include "save/AutoSave.h"
#include "save/DiskSpace.h"
#include "save/PathHelpers.h"
#include "texts/ToolTips.h"
#include "tools/TriggerTools.h"
#include "vb/VbFormat.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace {

using Kind = DialogModel::Kind;
using CamControl::SkipQuietly;

// The two recording modes this dialog works with; ActivateFields turns any other stored mode into
// MODE_BURST. The list cmbTrigger runs the other way round: its index 0 is mode 5 and its index 1
// is mode 0.
constexpr int16_t MODE_BURST = 0;
constexpr int16_t MODE_FRAMES_BEFORE = 5;
constexpr int16_t FORM_TRIGGER = 3;
constexpr int16_t PLACE_TRIGGER = 4;
constexpr int16_t AUTO_SAVE_KEY = 17;
constexpr int32_t STORE_POLLS = 15;
constexpr int32_t BOX_EXCLAMATION = 48;

// A feature counts as present only when its gate returns exactly VB_TRUE; another nonzero value
// counts as absent.
bool Gate(int16_t gate) { return gate == vb::VB_TRUE; }
int16_t SetBase() { return KGRAB::GetCamParSetBase(); }
// Returns a reference, so an assignment to Par(row) changes the parameter table itself. The set is
// looked up on each call, so a change of the active set is followed.
double& Par(int row) { return App().gaCamPar(SetBase(), row); }
std::string Text(int number) { return LangText(number); }
std::string Number(int64_t n) { return std::to_string(n); }

// A slider of the model as the key correction sees it.
class ModelSlider : public SliderControl {
 public:
  explicit ModelSlider(DialogModel::Control& slider) : m_s(slider) {}
  int32_t Value() const override { return m_s.value; }
  // std::clamp needs its bounds in order, so the smaller end is found first. A slider with min 100
  // and max 1 still works: 500 becomes 100 and -5 becomes 1.
  void SetValue(int32_t value) override { m_s.value = std::clamp(value, std::min(m_s.min, m_s.max), std::max(m_s.min, m_s.max)); }
  int32_t Min() const override { return m_s.min; }
  int32_t Max() const override { return m_s.max; }
  int32_t SmallChange() const override { return m_s.smallChange; }
  int32_t LargeChange() const override { return m_s.largeChange; }

 private:
  // The wrapper changes the model's control directly and must not outlive it; the slider handlers
  // make one as a local for a single event.
  DialogModel::Control& m_s;
};

// The number at the start of a text as a Long, halves to even; 0 when it
// does not fit.
int32_t TextCount(const std::string& text) {
  // Stays 0 when the conversion faults, because SkipQuietly drops the fault before n is assigned.
  // The text "2.5" gives 2 and "3.5" gives 4.
  int32_t n = 0;
  SkipQuietly([&] { n = vb::CLng(vb::Val(text)); });
  return n;
}

}  // namespace

TriggerForm::TriggerForm() { Build(); }

// The form is made on the first call and shared by every later one. Form_Unload does not clear the
// controls, so their values are still there when Form_Load runs again.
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
  // Its left edge lies 10 beyond FORM_WIDTH, the same gap that getfrmTriggerWidth adds. The
  // widened form therefore ends at the panel's right edge, and the narrow one cuts the panel off
  // without hiding it.
  c.Add("picAutoSavePar", Kind::PictureBox, "", FORM_WIDTH + 10, 0, 5400, 3200);
  // A hidden holder for three pictures. picOpen refers to them by name: imgOpen1 at rest, imgOpen2
  // under the pointer and imgOpen3 while pressed.
  c.Add("picOopenContainer", Kind::PictureBox, "picAutoSavePar", 4800, 2700, 400, 400).visible = false;
  for (const char* image : {"imgOpen3", "imgOpen2", "imgOpen1"})
    c.Add(image, Kind::Image, "picOopenContainer", 0, 0, 330, 330);
  c.Add("fraAutoSave(1)", Kind::Frame, "picAutoSavePar", 60, 135, 5280, 825, "Autosave file ");
  c.Add("picOpen", Kind::Image, "fraAutoSave(1)", 120, 250, 330, 330).picture = "imgOpen1";
  c.Add("txtMbBlocks", Kind::TextBox, "fraAutoSave(1)", 1260, 520, 600, 270).visible = false;
  c.Add("chkMbBlocks", Kind::CheckBox, "fraAutoSave(1)", 120, 530, 1100, 255, "Write in").visible = false;
  c.Add("txtAutoSaveDirectory", Kind::TextBox, "fraAutoSave(1)", 540, 270, 4620, 285);
  c.Add("lblBlocks", Kind::Label, "fraAutoSave(1)", 1920, 555, 1500, 255, "Mb blocks.").visible = false;
  c.Add("fraAutoSave(0)", Kind::Frame, "picAutoSavePar", 60, 960, 5280, 1580, "Select Frames For Auto Save");
  c.Add("txtSelectRange(0)", Kind::TextBox, "fraAutoSave(0)", 120, 520, 750, 285);
  c.Add("txtSelectRange(1)", Kind::TextBox, "fraAutoSave(0)", 120, 1210, 750, 285);
  c.Add("chkAllFrames", Kind::CheckBox, "fraAutoSave(0)", 3900, 260, 1320, 255, "All frames");
  for (const auto& [name, top] : {std::pair{"sldFrameBefore", 505}, std::pair{"sldFrameAfter", 1195}}) {
    auto& slider = c.Add(name, Kind::Slider, "fraAutoSave(0)", 1640, top, 3520, 315);
    slider.smallChange = 1, slider.largeChange = 100;
  }
  c.Add("Line2", Kind::Line, "fraAutoSave(0)", 120, 880, 5040, 30);
  // Two lines of labels: "before trigger from <first> until <last before>"
  // and "from trigger frame <trigger frame> until <last>".
  const std::tuple<int32_t, int32_t, int32_t, const char*> options[] = {
      {120, 260, 2000, "before trigger  from"}, {2120, 260, 600, ""}, {2720, 260, 450, "until"},
      {3170, 260, 700, ""}, {3170, 950, 700, ""}, {2720, 950, 450, "until"}, {2120, 950, 600, ""},
      {120, 950, 2000, "from trigger frame"}};
  // A row's place in the table is the label's index. Setsliders_min_max writes numbers to 1, 3, 4
  // and 6, and setLanguageStringsInAutoSave writes words to 0, 2, 5 and 7, so reordering the rows
  // would mix them up.
  for (int i = 0; i < 8; ++i) {
    const auto& [left, top, width, caption] = options[i];
    c.Add(DialogModel::Element("lblOptions", i), Kind::Label, "fraAutoSave(0)", left, top, width, 255, caption);
  }
  c.Add("lblRange(0)", Kind::Label, "fraAutoSave(0)", 930, 555, 700, 255, "frames");
  c.Add("lblRange(1)", Kind::Label, "fraAutoSave(0)", 930, 1245, 700, 255, "frames");
  c.Add("cmdStoreProfile", Kind::Button, "", 120, 6000, 2900, 375, "Einstellungen Permanen Speichern ");
  c.Add("picTrigSources", Kind::PictureBox, "", 120, 4300, 5800, 700);
  c.Add("IGlintraControl1", Kind::Control, "picTrigSources", 60, 700, 5680, 4420);
  c.Add("cmbSequenceCount", Kind::ComboBox, "picTrigSources", 4900, 30, 800, 315);
  // The first box holds its caption in either language ("Trigger durch
  // externes Signal"); the sequence count's label stands clear of it, before
  // its box.
  c.Add("chkTriggerSource(0)", Kind::CheckBox, "picTrigSources", 60, 60, 3400, 255, "Trigger with external signal");
  c.Add("chkTriggerSource(1)", Kind::CheckBox, "picTrigSources", 60, 360, 3400, 255, "Trigger with Glintra");
  c.Add("lblSequenceCount", Kind::Label, "picTrigSources", 3500, 75, 1350, 255, "Anzahl der Sequenzen");
  c.Add("chkShowTriggerLine", Kind::CheckBox, "", 3300, 6500, 1500, 255, "Show GT");
  c.Add("cmdAutoAdjust", Kind::Button, "", 3100, 6000, 1300, 375, "SetGlintra Parameter");
  c.Add("fraStandby", Kind::Frame, "", 120, 1700, 5800, 1400, "After End of Recording");
  c.Add("chkAutoSaveDisplay", Kind::CheckBox, "fraStandby", 3400, 300, 2300, 255, "Frames anzeigen");
  c.Add("chkAutosave", Kind::CheckBox, "fraStandby", 120, 300, 3200, 255, "Autosave to PC");
  c.Add("chkAutoSave2SD", Kind::CheckBox, "fraStandby", 120, 660, 5500, 255, "Autosave to Kestra's SD card");
  c.Add("chkStandby", Kind::CheckBox, "fraStandby", 120, 960, 5500, 255, "activate power down ");
  c.Add("fraBurstTrigger", Kind::Frame, "", 120, 3200, 5800, 1500, "burst trigger settings");
  c.Add("txtFramesPerTrigger", Kind::TextBox, "fraBurstTrigger", 3500, 540, 900, 285);
  c.Add("optBurstTrigger(0)", Kind::Option, "fraBurstTrigger", 120, 260, 5500, 255, "No Burst Trigger");
  c.Add("optBurstTrigger(1)", Kind::Option, "fraBurstTrigger", 120, 560, 3300, 255, "Ereignis:  Bilder pro Trigger");
  c.Add("optBurstTrigger(2)", Kind::Option, "fraBurstTrigger", 120, 860, 5500, 255, "record while trigger is active");
  auto& burst = c.Add("sldFramesInBurst", Kind::Slider, "fraBurstTrigger", 600, 1150, 4000, 300);
  // The range stops at 1022 because a burst value of 1023 no longer means a number of frames but
  // recording while the trigger is active, see BurstValue2RadioButton.
  burst.min = 1, burst.max = 1022, burst.smallChange = 1, burst.largeChange = 50;
  c.Add("lblBurstMax", Kind::Label, "fraBurstTrigger", 4700, 1180, 700, 255, "1022");
  c.Add("lblBurstMin", Kind::Label, "fraBurstTrigger", 120, 1180, 450, 255);
  c.Add("cmdClose", Kind::Button, "", 4500, 6000, 1400, 375, "&Close");
  c.Add("cmbTrigger", Kind::ComboBox, "", 1700, 90, 4200, 315, "Combo1");
  c.Add("picTrigPar", Kind::PictureBox, "", 120, 3200, 5800, 1500);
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
}

// A fault in the request is dropped and nothing is returned, so a handler goes on in the same way
// whether the camera took the request or not.
void TriggerForm::Request(int32_t request, int32_t number) {
  SkipQuietly([&] { CamControl::RemoteCamera(SetBase(), Cam().gCommandPort, request, vb::VB_FALSE, number); });
}

// Acts like a click by the user, but only on a real change. suppressEvents does not stop the call
// to Click; it works only in those handlers that test it.
void TriggerForm::SetCheck(const std::string& control, int32_t value) {
  auto& box = m_c(control);
  if (box.value == value) return;
  box.value = value;
  Click(control);
}

// The other buttons of the group are cleared without a click, then the chosen one is clicked if it
// was off. For optBefore and 1 this clears optBefore(0), sets optBefore(1) and runs
// optBefore_Click(1).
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
  // Compared before the assignment, so that Click runs only for a new index. An index outside the
  // list, such as -1, leaves the text empty.
  const bool changed = box.listIndex != index;
  box.listIndex = index;
  // The text follows the item also when the list was filled anew.
  box.caption = index >= 0 && index < static_cast<int32_t>(box.items.size()) ? box.items[static_cast<size_t>(index)] : "";
  if (changed) Click(combo);
}

// Fills the dialog from the camera's state while suppressEvents is set. The steps wrapped in
// SkipQuietly may fault without ending the load, so the controls after them are still filled.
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
  // Item 0 stands for MODE_FRAMES_BEFORE and item 1 for MODE_BURST, as cmbTrigger_Click expects.
  // The items must be there before ActivateFields runs, because SetListIndex takes the shown text
  // from them.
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
    c("txtFrameBefore").caption = Number(before);
    auto& slider = c("vsbFrameBefore");
    // The box shows the count as it was found, while the slider takes the nearest value its ends
    // allow.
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
  // Set by plain assignment like the two boxes above, not by SetCheck: the click handlers of
  // chkStandby and chkAutoSave2SD do not test suppressEvents and would write the camera's flags
  // again.
  c("chkAutosave").value = Files().AutoSaveMode();
  // The boxes exclude each other as they are now set.
  enableCheckBoxesAfterRec();
  // Step 9.
  suppressEvents = false;
  // The auto-save panel has a guard of its own, gbolAutoSavePanelReady, so it can be loaded after
  // suppressEvents has been lifted.
  load_autosave();
  (void)app;
  Refresh();
}

void TriggerForm::ActivateFields() {
  AppState& app = App();
  auto& vers = Cam().CamVers;
  DialogModel& c = m_c;
  // A reference to the application's mode, so the correction below is stored. SetListIndex may
  // write the mode once more through cmbTrigger_Click, which arrives at the same value.
  int16_t& mode = app.gintRecordingMode;
  if (mode != MODE_BURST && mode != MODE_FRAMES_BEFORE) mode = MODE_BURST;
  // The earlier state is put back at the end instead of false, because Form_Load calls this with
  // events already held back and needs them to stay so.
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
      // frames refers to the table entry, so the corrected count is stored as well as shown: 5000
      // becomes 1022 in the parameter, the box and the slider.
      frames = std::clamp(frames, 1.0, 1022.0);
      c("txtFramesPerTrigger").caption = Number(vb::CLng(frames));
      auto& slider = c("sldFramesInBurst");
      slider.min = 1;
      slider.max = 1022;
      slider.value = std::clamp(vb::CLng(vb::Val(c("txtFramesPerTrigger").caption)), slider.min, slider.max);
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
  // Without the service flag chkShowTriggerLine is not shown, so the operator would have no box
  // here to turn the line off; its parameter is cleared instead.
  if ((app.gLogFlags & FLAG_SERVICE) == 0) Par(CP_Glintra_triggerline_visible) = 0;
  c("chkTriggerSource(0)").enabled = vers.bolExternalTriggerAvailable != 0;
  c("chkTriggerSource(1)").visible = vers.bolGlintra != 0;
  enableCheckBoxesAfterRec();
  // On a change this runs the click handler, which returns at once because suppressEvents is set.
  // Showing the camera's flag therefore sends no request back to it.
  SetCheck("chkPowerOnRecording", CamControl::IsTrueFlag(vers.bolXOption));
  suppressEvents = suppressed;
  Refresh();
}

// One number carries both the kind of burst and its length: 0 is no burst, 1023 and above is
// recording while the trigger is active, and a value between is the frames per event. A value of
// 50 chooses button 1.
int16_t TriggerForm::BurstValue2RadioButton(int32_t lngBurstvalue) const {
  if (lngBurstvalue == 0) return 0;
  return lngBurstvalue < 1023 ? 1 : 2;
}

// Index 1 is the burst mode and index 0 the mode with frames before the trigger. Any other index,
// such as -1 for no choice, takes text 0.
void TriggerForm::GetModeDescr(int16_t ind) {
  m_c("lblModeDescr").caption = Text(ind == 1 ? 92 : ind == 0 ? 93 : 0);
}

// Stacks the frames from top to bottom, with y carrying the lower edge reached so far. What is
// shown depends on the mode, the camera's features, the burst value and Glintra, so this must run
// again after any of them changes.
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
  // Without the SD box the standby box moves up into its row at 660. The frame's height follows
  // how many of these two boxes are shown: 740 for none, 1100 for one, 1400 for both.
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
      // All four are hidden first, whatever burst option is set. The Glintra control is shown
      // again below only when an option other than 0 is chosen and Glintra is present and active.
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
          // The second box ends at 360 + 255 = 615. With the Glintra control shown, its 4420 and a
          // margin of 80 make the area 5115 high.
          h = c("chkTriggerSource(1)").Bottom();
          if (glintraOn) {
            h += glintra.height + 80;
            glintra.visible = true;
            triggerShown = true;
          }
        } else {
          // Only the first box is shown here, so the area needs 255 + 180 = 435.
          h = c("chkTriggerSource(0)").height + 180;
        }
        sources.height = h;
      }
      // For option 0 h is 0, and with the frame's built height of 1500 the Close button comes at
      // par.top + 1500 + 40 + 130 = par.top + 1670.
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
      // The area ends 180 below the second box, 615 + 180 = 795; the Glintra control adds 4420 and
      // makes it 5215. A camera with sequences but no Glintra gets the 795 too.
      h = c("chkTriggerSource(1)").Bottom() + 180;
      const bool shown = vers.bolGlintra != 0 && glintraOn;
      if (shown) h += glintra.height;
      glintra.visible = shown;
      triggerShown = shown;
    } else {
      // The box's bottom, not its height: the area ends below the box (it
      // stands 60 twips down), so that neither the area's edge nor the
      // Close row cuts it.
      h = c("chkTriggerSource(0)").Bottom();
    }
    sources.height = h;
    // The 120 taken off here and the 130 added for the Close button leave a gap of 10 between the
    // trigger sources and the row of buttons.
    y = sources.top + h - 120;
  }
  // Steps 8 and 9.
  auto& line = c("chkShowTriggerLine");
  line.visible = false;
  auto& close = c("cmdClose");
  close.top = y + 130;
  auto& store = c("cmdStoreProfile");
  store.top = close.top;
  // This replaces the true that Form_Load sets at its start, so in the end only these two camera
  // types show the button.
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
  // Comes after the frames have been placed, because the auto-save panel lines its own frames up
  // with the new top of fraStandby.
  ShowAutoSavePar();
  Refresh();
}


void TriggerForm::cmbTrigger_Click() {
  // Set ahead of the suppressEvents test, so an index changed by ActivateFields marks the settings
  // as well. Form_Load clears the mark in step 7, after its own call of ActivateFields.
  recordSettingsChanged = true;
  const int32_t index = m_c("cmbTrigger").listIndex;
  int16_t mode = MODE_BURST;
  if (index == 0) {
    mode = MODE_FRAMES_BEFORE;
    SkipQuietly([] { CamControl::DoMemoryRequest(SetBase(), Cam().gCommandPort, REQ_CALC_SEQUENCE_LAYOUT); });
    SkipQuietly([] { CamControl::CalcRingLayout(0); });
  }
  App().gintRecordingMode = mode;
  // The mode is stored even with events held back. The rest is skipped then, because
  // ActivateFields sets the index itself and would be called again from inside its own run.
  if (suppressEvents) return;
  ActivateFields();
  SkipQuietly([] { CamControl::ApplyTrailerCount(vb::VB_TRUE, vb::VB_FALSE); });
  Request(REQ_PROFILE_PR30);
}

// The mode can be picked from the list but not typed: setting keyAscii to 0 drops the key.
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
    // The list is filled once and kept for later loads. The text shows the stored count even when
    // it is not one of the items, such as 3.
    if (box.items.empty()) box.items = {"1", "2", "4", "8", "16"};
    if (Par(CP_Sequence_Count) < 1) Par(CP_Sequence_Count) = 1;
    box.caption = Number(vb::CLng(Par(CP_Sequence_Count)));
  }
  box.visible = box.enabled = sequences;
  m_c("lblSequenceCount").visible = sequences;
}

void TriggerForm::cmbSequenceCount_Click() { ApplySequenceCount(); }

void TriggerForm::cmbSequenceCount_KeyPress(int16_t& keyAscii) {
  if (keyAscii == 13) {
    ApplySequenceCount();
    keyAscii = 0;
    // Cleared once the count is applied, so that leaving the box afterwards does not apply the
    // same count a second time.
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

// The order matters: the sequences are set up for the new count first, and only then is the number
// of frames before the trigger stored again, through the same path as a typed one.
void TriggerForm::ApplySequenceCount() {
  checkSequenceLimits(true);
  if (Par(CP_Frames_before_relative) == 0) {
    double none = 0;
    trigger::HandleFramesBeforeRelative(0, none);
    trigger::HandleFramesBeforeRelative(2, none);
    trigger::ShowFramesBeforeRelative();
  }
  checkStoreFrameBefore(TextCount(m_c("txtFrameBefore").caption));
  Refresh();
}

void TriggerForm::checkSequenceLimits(bool bolCheckFramesBefore) {
  auto& box = m_c("cmbSequenceCount");
  int16_t index = -1;
  // The text that the lookup returns replaces the typed one before the number is read, so
  // InitRecordSequences gets the count the box shows. The index it also gives back is not used.
  box.caption = KGRAB::ComboValueLookup(box.items, box.caption, index);
  SkipQuietly([&] { CamControl::InitRecordSequences(vb::CInt(vb::Val(box.caption))); });
  if (bolCheckFramesBefore) {
    checkTxtFrameBeforeInput();
    recordSettingsChanged = true;
  }
}

// The common path for a new number of frames before the trigger: it clamps the number to the
// slider's ends, then brings the trailer count, box, slider and percentage into line. With a
// slider from 0 to 1000, 1500 is stored and returned as 1000.
int32_t TriggerForm::WorkNewFrameBefore(int32_t iFB) {
  // A call made while another is still at work stores nothing and returns 0.
  if (m_workBusy != 0) return 0;
  m_workBusy = 10;
  auto& vers = Cam().CamVers;
  auto& slider = m_c("vsbFrameBefore");
  iFB = std::clamp(iFB, std::min(slider.min, slider.max), std::max(slider.min, slider.max));
  SkipQuietly([&] { vers.lngTrailerCount = KGRAB::FramesAfter(iFB); });
  vers.lngFramesBeforeTrigger = iFB;
  m_c("txtFrameBefore").caption = Number(iFB);
  slider.value = iFB;
  trigger::ShowFramesBeforeRelative();
  SkipQuietly([] { CamControl::ApplyTrailerCount(vb::VB_TRUE, vb::VB_FALSE); });
  // The ranges for auto-save are counted from the trigger frame, so they have to be shown and
  // checked again when that frame moves.
  if (m_c("chkAutosave").value == 1) Setsliders_min_max();
  m_workBusy = 0;
  Refresh();
  return iFB;
}

void TriggerForm::handleFrameBeforeTxt() {
  const int16_t n = vb::CInt(Par(CP_Frames_before_relative));
  // SetOption clicks only a button that was off, so a call coming from optBefore_Click ends here
  // and does not go round again. A value other than 0 or 1 leaves the buttons as they are.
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
  // The controls are locked while the store request runs, so that they cannot start another one in
  // the meantime.
  en_dis_ableTriggerControls(false);
  Request(REQ_STORE_PROFILE, STORE_POLLS);
  en_dis_ableTriggerControls(true);
}

// An adjustment starts only in live state and while none is running, which gGlintraAdjustState 1
// marks. The second branch answers a click during an adjustment, the last one a click outside live
// state.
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
  // Stored first, because ShowAutoSavePar reads the mode back from Files() to choose the form's
  // width.
  files.SetAutoSaveMode(static_cast<int16_t>(m_c("chkAutosave").value));
  files.SaveAutoSaveParam(AUTO_SAVE_KEY);
  ShowAutoSavePar();
  KGRAB::ShowAutoSaveState();
  enableCheckBoxesAfterRec();
}

void TriggerForm::chkAutoSave2SD_Click() {
  // The box holds 1 or 0, whereas CamVers keeps a VB flag, so the value goes through IsNonZero.
  // Nothing is sent to the camera from this handler.
  Cam().CamVers.bolAutoSaveToSd = CamControl::IsNonZero(static_cast<int16_t>(m_c("chkAutoSave2SD").value));
  enableCheckBoxesAfterRec();
  KGRAB::ShowAutoSaveState();
}

void TriggerForm::chkStandby_Click() {
  Cam().CamVers.bolStandby = CamControl::IsNonZero(static_cast<int16_t>(m_c("chkStandby").value));
  enableCheckBoxesAfterRec();
}

// Closing only hides the form. It stays loaded and Form_Unload does not run from here, so changed
// record settings are saved at this point.
void TriggerForm::cmdClose_Click() {
  if (Form* form = Forms().Find("frmTrigger")) form->Hide();
  App().gTriggerFormClosed = vb::VB_TRUE;
  SaveRecordSettingsIfChanged();
}

void TriggerForm::SaveRecordSettingsIfChanged() {
  if (!recordSettingsChanged) return;
  KGRAB::SaveRecordSettingsFile();
  // Cleared after saving, so that Close followed by an unload writes the file only once.
  recordSettingsChanged = false;
}

void TriggerForm::Form_Unload() {
  SaveRecordSettingsIfChanged();
  m_open = false;
  unload_autosave();
}

void TriggerForm::Form_Terminate() { recordSettingsChanged = false; }

// Movement over the form or an auto-save frame is how the pointer's leaving picOpen is noticed.
// The picture is written only when it differs.
void TriggerForm::Form_MouseMove() {
  if (!m_c.Has("picOpen")) return;
  auto& open = m_c("picOpen");
  if (open.picture != "imgOpen1") open.picture = "imgOpen1";
}

// The handlers read the new value from the model, so the control must already hold it when this is
// called, as SetCheck and SetOption see to. Elements of a group are taken apart by Split:
// optBefore(1) gives optBefore and 1.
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
  else if (control == "chkAutoSaveDisplay") chkAutoSaveDisplay_Click();
  else if (control == "chkMbBlocks") chkMbBlocks_Click();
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
  else if (control == "txtSelectRange(0)") txtSelectRange_KeyPress(0, keyAscii);
  else if (control == "txtSelectRange(1)") txtSelectRange_KeyPress(1, keyAscii);
}

void TriggerForm::GotFocus(const std::string& control) {
  if (control == "txtFrameBefore" || control == "txtFrameBeforeRelativ" || control == "txtSelectRange(0)" ||
      control == "txtSelectRange(1)")
    generalTxtGotFocus(control);
}

void TriggerForm::Change(const std::string& control) {
  // A count emptied with Delete or pasted is taken when the box is left, as
  // a typed one is.
  if (control == "cmbSequenceCount") sequenceCountEdited = true;
  // Both boxes share typedFlag, and leaving either one clears it. A box that was left untouched
  // stores nothing and sends no request.
  if (control == "txtFrameBefore" || control == "txtFramesPerTrigger") typedFlag = true;
}

void TriggerForm::LostFocus(const std::string& control) {
  if (control == "cmbSequenceCount") cmbSequenceCount_LostFocus();
  else if (control == "txtFrameBefore") checkTxtFrameBeforeInput();
  else if (control == "txtFrameBeforeRelativ") CheckAndStoretxtFrameBeforeRelativInput();
  else if (control == "txtFramesPerTrigger") txtFramesPerTrigger_LostFocus();
  else if (control == "txtSelectRange(0)") txtSelectRange_LostFocus(0);
  else if (control == "txtSelectRange(1)") txtSelectRange_LostFocus(1);
  else if (control == "txtMbBlocks") txtMbBlocks_LostFocus();
  else if (control == "picOpen") picOpen_LostFocus();
}

void TriggerForm::SliderEvent(const std::string& control, const std::string& event, int keyCode, int) {
  if (control == "vsbFrameBefore") vsbFrameBefore_Event(event, keyCode);
  else if (control == "sldFramesInBurst") sldFramesInBurst_Event(event, keyCode);
  else if (control == "sldFrameBefore") sldFrameBefore_Event(event, keyCode);
  else if (control == "sldFrameAfter") sldFrameAfter_Event(event, keyCode);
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
  const double x = vb::Val(m_c("txtFrameBefore").caption);
  int32_t count = 0;
  // A number too large for a Long becomes the largest one instead of faulting in CLng: 3000000000
  // gives 2147483647, which WorkNewFrameBefore then cuts down to the slider's end.
  if (x > 2147483648.0)
    count = 2147483647;
  else
    SkipQuietly([&] { count = vb::CLng(x); });
  // checkSequenceLimits also calls this without any typing; the flag keeps such a call from
  // storing the count.
  if (!typedFlag) return;
  typedFlag = false;
  checkStoreFrameBefore(count);
}

void TriggerForm::checkStoreFrameBefore(int32_t lngValue) {
  const int32_t n = WorkNewFrameBefore(lngValue);
  // lastSliderValue takes the stored count, so a slider event that reports just this value is not
  // treated as a new move in vsbFrameBefore_Event.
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

// While the mouse drags, each new value is worked into the counts, but REQ_PROFILE_PR30 goes out
// only on MouseUp. A move by key has no MouseUp, so with a key held the request follows each
// change.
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
    // Runs before the comparison because it may change the slider's value; the corrected value is
    // the one to compare and store.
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
  // The choice is written to the settings file at once. It does not wait for recordSettingsChanged
  // and the Close button.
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
    p = CalculateFrameRates::ClampDouble(low, vb::Val(m_c("txtFrameBeforeRelativ").caption), high);
  });
  // A share of exactly 0 is what the calls without a percentage pass to
  // HandleFramesBeforeRelative. A typed 0 percent is therefore passed as a tiny share, 1e-9 / 100
  // = 1e-11, to stay distinct from them.
  if (p == 0) p = 1e-9;
  if (!typedPercentFlag) return;
  typedPercentFlag = false;
  SkipQuietly([&] {
    // The box holds percent and the call takes a fraction, so 25 becomes 0.25. Input was held to 0
    // to 100 above, so 150 arrives as 1.
    double share = p / 100;
    trigger::HandleFramesBeforeRelative(0, share);
  });
  SkipQuietly([] {
    double none = 0;
    trigger::HandleFramesBeforeRelative(2, none);
  });
  int32_t n = 0;
  // The count is read from CamVers after the two calls above, not worked out here. It then takes
  // the same path as a typed number of frames, including the clamp to the slider's ends.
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
    const int32_t n = std::clamp(TextCount(m_c("txtFramesPerTrigger").caption), 1, 1022);
    Par(CP_Burst_Trigger_Value) = n;
    Par(CP_Frames_per_Trigger) = n;
  } else if (index == 2) {
    // Only the burst value changes. CP_Frames_per_Trigger and the box keep their count, so going
    // back to option 1 brings the earlier number of frames back.
    Par(CP_Burst_Trigger_Value) = 1023;
  }
  Request(REQ_SET_BURST);
  // The option decides whether the count controls and the trigger sources are shown, so the form
  // has to be laid out again.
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
  int32_t n = TextCount(box.caption);
  // As burst values 0 and 1023 mean no burst and recording while the trigger is active, so neither
  // may be stored as a count: 0 or an empty box becomes 1, and 5000 becomes 1022.
  if (n == 0) n = 1;
  if (n >= 1023) n = 1022;
  box.caption = Number(n);
  Par(CP_Burst_Trigger_Value) = n;
  Par(CP_Frames_per_Trigger) = n;
  auto& slider = m_c("sldFramesInBurst");
  slider.value = std::clamp(TextCount(box.caption), slider.min, slider.max);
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
    // During a drag only CP_Frames_per_Trigger follows the slider. The count becomes the burst
    // value and is sent on release, and only if it changed since MouseDown and option 1 is chosen.
    if (slider.value != mouseDownValue && option1) {
      Par(CP_Burst_Trigger_Value) = Par(CP_Frames_per_Trigger);
      Request(REQ_SET_BURST);
    }
  } else if (event == "Scroll" || event == "Change") {
    CorrectSlider::SliderCorrect(control);
    if (slider.value != lastSliderValue) {
      lastSliderValue = slider.value;
      m_c("txtFramesPerTrigger").caption = Number(slider.value);
      Par(CP_Frames_per_Trigger) = slider.value;
      // Keys bring no MouseUp, so with a key held each new value is sent right away.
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
  // The parameter says disabled while the box says enabled, so the value is turned round: 0 gives
  // a ticked box. Both boxes are set without running a click handler.
  m_c("chkTriggerSource(0)").value = Par(CP_External_trigger_disabled) == 0 ? 1 : 0;
}

void TriggerForm::chkTriggerSource_Click(int index) {
  if (suppressEvents) return;
  if (index == 1) {
    if (m_c("chkTriggerSource(1)").value == 0) {
      Par(CP_Glintra_active) = 0;
      // The trigger line goes off together with Glintra, as its box is hidden by the new layout
      // below.
      Par(CP_Glintra_triggerline_visible) = 0;
    } else {
      Par(CP_Glintra_active) = 1;
      // On a change SetCheck would run chkShowTriggerLine_Click and with it ShowTriggerLines.
      // Events are held back here because ShowTriggerLines is called below in either case.
      suppressEvents = true;
      SkipQuietly([&] { SetCheck("chkShowTriggerLine", vb::CInt(Par(CP_Glintra_triggerline_visible))); });
      // Going back to false is right, since the test at the top lets no call through while
      // suppressEvents is set.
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

// The number matters only for command variant 1 on camera types other than KESTRA6 and KESTRA7.
// Those two get REQ_PROFILE_PF, and any other command variant gets REQ_STORE_SETTINGS with a fixed
// 15.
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
  // The display is refreshed before the camera is asked, so it follows the parameters even when a
  // request faults.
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
  // An empty name is taken as the form's own surface.
  if (control.empty() || DialogModel::Split(control).first == "fraAutoSave") Form_MouseMove();
  else if (control == "picOpen") picOpen_MouseMove();
}

void TriggerForm::MouseDown(const std::string& control, int, int) {
  if (control == "picOpen") picOpen_MouseDown();
}

void TriggerForm::MouseUp(const std::string& control, int, int) {
  if (control == "picOpen") picOpen_MouseUp();
}

// The auto-save panel.

namespace {

constexpr int32_t AUTO_SAVE_GAP = 10;
constexpr int32_t AUTO_SAVE_FRAMES_HEIGHT = 1580;
constexpr int32_t AUTO_SAVE_PANEL_HEIGHT = 3200;
constexpr int KEY_END = 35;
constexpr int KEY_HOME = 36;
constexpr uint32_t AUTO_SAVE_DIALOG_FLAGS =
    qv::ui::FileDialogRequest::HIDE_READ_ONLY + qv::ui::FileDialogRequest::NO_VALIDATE;
// The Windows dialog took the bare pattern as its filter; ours names it as
// its own description too.
constexpr const char* AUTO_SAVE_FILTER = "*.rec|*.rec";

AutoSaveParams& AutoSaveParam() { return FilesMod().AutoSaveParam; }

// A slider's Value as the common slider takes it: within Min..Max.
void SetSliderValue(DialogModel::Control& slider, int32_t value) {
  // The lower bound is the smaller of min and max, because std::clamp needs its bounds in order.
  // With min 5 and max 3 any value becomes 3.
  slider.value = std::clamp(value, std::min(slider.min, slider.max), slider.max);
}
// Min and Max as the slider takes them: the other end follows when they
// would cross, the value stays within them.
void SetSliderMax(DialogModel::Control& slider, int32_t value) {
  // The new end is written first, then the other end and the value are fitted to it. A slider from
  // 10 to 100 at 50 that gets max 5 ends with min, max and value all at 5.
  slider.max = value;
  slider.min = std::min(slider.min, value);
  slider.value = std::clamp(slider.value, slider.min, slider.max);
}
void SetSliderMin(DialogModel::Control& slider, int32_t value) {
  slider.min = value;
  slider.max = std::max(slider.max, value);
  slider.value = std::clamp(slider.value, slider.min, slider.max);
}

std::string Shown(const std::string& composed) { return qv::platform::LocalPath(composed).string(); }

// Whether a range slider's event runs its handler: the operator moved or
// clicked it, or pressed End or Home, which put it at Max or Min first.
bool RangeSliderMoved(DialogModel::Control& slider, const std::string& event, int keyCode) {
  if (event == "KeyDown") {
    if (keyCode != KEY_END && keyCode != KEY_HOME) return false;
    slider.value = keyCode == KEY_END ? slider.max : slider.min;
    return true;
  }
  // Change is not taken here, unlike in the handlers of vsbFrameBefore and sldFramesInBurst.
  return event == "Scroll" || event == "MouseUp";
}

// The frames-after slider's range: from the trigger frame to the last frame
// a save may reach, set again when either end differs.
void FitFramesAfterRange(DialogModel::Control& slider) {
  const auto& vers = Cam().CamVers;
  const int32_t last = vers.lngFramesBeforeLimit;
  // The trigger frame is the first one after those before it: 100 frames before make it frame 101,
  // and with a limit of 500 the slider runs from 101 to 500.
  const int32_t trigger = vers.lngFramesBeforeTrigger + 1;
  if (slider.max == last && slider.min == trigger) return;
  SetSliderMax(slider, last);
  SetSliderMin(slider, trigger);
}

}  // namespace

// Selects the whole text when the box is entered, so that the first typed digit replaces the old
// number.
void TriggerForm::generalTxtGotFocus(const std::string& textBox) {
  auto& box = m_c(textBox);
  box.selStart = 0;
  box.selLength = static_cast<int32_t>(box.caption.size());
}

int16_t TriggerForm::getfrmTriggerWidth(bool bolWithAutoSavePanel) const {
  if (!bolWithAutoSavePanel) return FORM_WIDTH;
  return vb::CInt(static_cast<double>(m_c("picAutoSavePar").width) + FORM_WIDTH + AUTO_SAVE_GAP);
}

void TriggerForm::ShowAutoSavePar() {
  DialogModel& c = m_c;
  if (Files().AutoSaveMode() == 0) {
    // The panel lies beyond the narrowed dialog's edge.
    c.width = getfrmTriggerWidth(false);
    Refresh();
    return;
  }
  c.width = getfrmTriggerWidth(true);
  auto& panel = c("picAutoSavePar");
  auto& frames = c("fraAutoSave(0)");
  auto& file = c("fraAutoSave(1)");
  const int32_t standbyTop = c("fraStandby").top;
  // With the panel at the form's top, the form's vertical positions hold inside it unchanged, so
  // standbyTop can be used for its frames.
  panel.top = 0;
  frames.top = standbyTop;
  frames.height = AUTO_SAVE_FRAMES_HEIGHT;
  // The power-up frame above pushes fraStandby down, which leaves room to put the file frame
  // directly on top of the range frame, at standbyTop - 825. Otherwise the file frame lines up
  // with the mode label.
  if (Gate(CamControl::HasFirmwareFeature6())) {
    file.top = standbyTop - file.height;
    panel.height = AUTO_SAVE_PANEL_HEIGHT;
  } else {
    file.top = c("lblTriggermode").top;
  }
  Refresh();
}

void TriggerForm::setLanguageStringsInAutoSave() {
  const std::pair<const char*, int> captions[] = {{"fraAutoSave(0)", 153}, {"fraAutoSave(1)", 384},
                                                  {"lblOptions(0)", 382},  {"lblOptions(7)", 383},
                                                  {"lblOptions(2)", 169},  {"lblOptions(5)", 169},
                                                  {"lblRange(0)", 170},    {"lblRange(1)", 170},
                                                  {"chkAutoSaveDisplay", 400}};
  for (const auto& [control, number] : captions) m_c(control).caption = Text(number);
}

// Fills the auto-save panel from the stored parameters. gbolAutoSavePanelReady stays false until
// the end, so that sldFrameAfter_Change and chkAutoSaveDisplay_Click, which test it, save nothing
// while their controls are being set.
void TriggerForm::load_autosave() {
  TriggerState& trig = Trig();
  AutoSaveParams& p = AutoSaveParam();
  const auto& vers = Cam().CamVers;
  DialogModel& c = m_c;
  // Step 1.
  trig.gbolAutoSavePanelReady = vb::VB_FALSE;
  trig.gbolAutoSaveLoaded = vb::VB_TRUE;
  SkipQuietly([&] { setLanguageStringsInAutoSave(); });
  // Steps 2 and 3.
  SkipQuietly([] { modAutoSave::LoadAutoSaveParams(); });
  c("txtSelectRange(0)").caption = Number(p.lngFramesBefore);
  c("txtSelectRange(1)").caption = Number(p.lngFramesAfter);
  // Step 4.
  auto& before = c("sldFrameBefore");
  auto& after = c("sldFrameAfter");
  // This range has to be set first, because the frames-after slider starts one frame past its max:
  // 100 here gives a min of 101 there.
  SetSliderMax(before, vers.lngFramesBeforeTrigger);
  SetSliderValue(before, p.lngFramesBefore);
  SetSliderMax(after, vers.lngFramesBeforeLimit);
  // The value of this slider follows in step 7, when Setsliders_min_max sends both boxes through
  // their range check.
  SetSliderMin(after, before.max + 1);
  // Steps 5 and 6.
  c("chkAllFrames").enabled = false;
  SkipQuietly([&] {
    const std::string target = !p.strAutoSaveDir.empty() ? p.strAutoSaveDir + "\\" + p.strAutoSaveFile
                                                         : DeclaretionsMod::StripLeadingBackslash(p.strAutoSaveFile);
    c("txtAutoSaveDirectory").caption = Shown(DeclaretionsMod::RemoveDoubleBackslash(target));
  });
  // Step 7.
  SkipQuietly([&] { Setsliders_min_max(); });
  // Step 8.
  FilesState& files = FilesMod();
  if (files.gbolTestRaw) {
    for (const char* control : {"chkMbBlocks", "txtMbBlocks", "lblBlocks"}) c(control).visible = true;
    c("txtMbBlocks").enabled = true;
    if (files.gintMbBlocks == 0) files.gintMbBlocks = 1;
    c("txtMbBlocks").caption = Number(files.gintMbBlocks);
  } else {
    c("chkMbBlocks").visible = false;
    // Turned off as well as hidden, since the operator could not untick a box that is not shown.
    files.gbolMbBlocks = false;
  }
  // Steps 9 and 10.
  SetCheck("chkAutoSaveDisplay", CamControl::IsTrueFlag(p.bolDisplayFrames ? vb::VB_TRUE : vb::VB_FALSE));
  trig.gbolAutoSavePanelReady = vb::VB_TRUE;
  Refresh();
}

void TriggerForm::unload_autosave() {
  Trig().gbolAutoSaveLoaded = vb::VB_FALSE;
  Trig().gbolAutoSavePanelReady = vb::VB_FALSE;
}

void TriggerForm::txtSelectRange_KeyPress(int index, int16_t& keyAscii) {
  if (keyAscii == 13) {
    txtSelectRange_LostFocus(index);
    keyAscii = 0;
    // Works through both boxes by calling this method again. Those inner calls reach this line
    // with m_slidersBusy set and return at once.
    Setsliders_min_max();
    return;
  }
  KGRAB::KeyAsciiDigitsOnly(keyAscii);
}

void TriggerForm::txtSelectRange_LostFocus(int index) {
  // Index 1 calls sldFrameAfter_Change, which leads through Setsliders_min_max back to this
  // method. The flag ends that round.
  if (m_rangeBusy) return;
  m_rangeBusy = true;
  AutoSaveParams& p = AutoSaveParam();
  const auto& vers = Cam().CamVers;
  auto& box = m_c(DialogModel::Element("txtSelectRange", index));
  if (index == 0) {
    auto& slider = m_c("sldFrameBefore");
    if (slider.max != vers.lngFramesBeforeTrigger) SetSliderMax(slider, vers.lngFramesBeforeTrigger);
    // With 100 frames before the trigger, a typed 250 becomes 100; a 0 or an empty box becomes 1
    // in the next line.
    if (vb::Val(box.caption) > slider.max) box.caption = Number(slider.max);
    if (vb::Val(box.caption) == 0) box.caption = "1";
    SkipQuietly([&] { p.lngFramesBefore = vb::CLng(vb::Val(box.caption)); });
    SkipQuietly([&] { SetSliderValue(slider, vb::CLng(vb::Val(box.caption))); });
  } else {
    auto& slider = m_c("sldFrameAfter");
    const int32_t last = vers.lngFramesBeforeLimit;
    FitFramesAfterRange(slider);
    // The box counts frames from the trigger on, so the frames before it are added for the
    // comparison. With 100 before and a limit of 500, a typed 600 becomes 400.
    if (vb::Val(box.caption) + vers.lngFramesBeforeTrigger > last)
      box.caption = Number(static_cast<int64_t>(last) - vers.lngFramesBeforeTrigger);
    SkipQuietly([&] { p.lngFramesAfter = vb::CLng(vb::Val(box.caption)); });
    // The box holds a count and the slider a frame number: 50 frames from trigger frame 101 on
    // give 50 + 101 - 1 = 150.
    SkipQuietly([&] { SetSliderValue(slider, vb::CLng(vb::Val(box.caption) + slider.min - 1)); });
    SkipQuietly([&] { sldFrameAfter_Change(); });
  }
  SkipQuietly([&] { modAutoSave::SaveAutoSaveParams(static_cast<int16_t>(index)); });
  m_rangeBusy = false;
  Refresh();
}

void TriggerForm::sldFrameBefore_Change() {
  auto& slider = m_c("sldFrameBefore");
  if (slider.value == 0) SetSliderValue(slider, 1);
  // Where max is 0 the slider cannot take the 1 set above, yet the box and the parameter still get
  // at least 1.
  const int32_t n = std::max(slider.value, 1);
  m_c("txtSelectRange(0)").caption = Number(n);
  AutoSaveParam().lngFramesBefore = n;
  modAutoSave::SaveAutoSaveParams(ASK_FRAMES_BEFORE);
  Setsliders_min_max();
}

void TriggerForm::sldFrameAfter_Change() {
  if (Trig().gbolAutoSavePanelReady != vb::VB_TRUE) return;
  auto& slider = m_c("sldFrameAfter");
  FitFramesAfterRange(slider);
  // The reverse of the sum in txtSelectRange_LostFocus: slider value 150 with min 101 gives 50
  // frames.
  const int32_t n = slider.value - slider.min + 1;
  m_c("txtSelectRange(1)").caption = Number(n);
  AutoSaveParam().lngFramesAfter = n;
  modAutoSave::SaveAutoSaveParams(ASK_FRAMES_AFTER);
  Setsliders_min_max();
}

void TriggerForm::sldFrameBefore_Event(const std::string& event, int keyCode) {
  if (!RangeSliderMoved(m_c("sldFrameBefore"), event, keyCode)) return;
  sldFrameBefore_Change();
  Refresh();
}

void TriggerForm::sldFrameAfter_Event(const std::string& event, int keyCode) {
  if (!RangeSliderMoved(m_c("sldFrameAfter"), event, keyCode)) return;
  sldFrameAfter_Change();
  Refresh();
}

void TriggerForm::Setsliders_min_max() {
  // The range checks started below call this method again, so a call made during a run returns at
  // once.
  if (m_slidersBusy) return;
  m_slidersBusy = true;
  const AutoSaveParams& p = AutoSaveParam();
  const auto& vers = Cam().CamVers;
  // The numbers shown first, from the counts as they are; the range check
  // of the boxes corrects the counts afterwards.
  const int64_t B = vers.lngFramesBeforeTrigger, b = p.lngFramesBefore, a = p.lngFramesAfter;
  // The counts are held in 64 bits so that a + B cannot overflow when both are large.
  const int64_t E = vers.lngFramesBeforeLimit;
  DialogModel& c = m_c;
  c("lblOptions(3)").caption = vb::Format(static_cast<double>(B), "####0 ");
  // The first frame saved before the trigger. B 100 and b 30 give 71, and 71 to 100 are 30 frames.
  // If b exceeds B by more than 1, the result is negative and 1 is shown.
  c("lblOptions(1)").caption = vb::Format(B - b + 1 >= 0 ? static_cast<double>(B - b + 1) : 1.0, " ####0 ");
  c("lblOptions(6)").caption = vb::Format(static_cast<double>(B + 1), " ####0 ");
  c("lblOptions(4)").caption =
      a + B <= E ? vb::Format(static_cast<double>(a + B), "####0 ") : vb::Format(static_cast<double>(E), " ####0 ");
  // An Enter sent to each box runs its range check, which corrects text, parameter and slider. The
  // key is made anew for each box because the handler sets it to 0.
  for (int i : {0, 1}) {
    int16_t enter = 13;
    txtSelectRange_KeyPress(i, enter);
  }
  // The status bar's second panel keeps the recording time; the free-space
  // check below writes its own panel.
  SkipQuietly([] { DeclaretionsMod::FramesFitOnDisk(0, false); });
  m_slidersBusy = false;
  Refresh();
}

void TriggerForm::picOpen_MouseMove() {
  auto& open = m_c("picOpen");
  // Only the picture at rest gives way, so a pressed imgOpen3 is kept while the mouse moves.
  if (open.picture == "imgOpen1") open.picture = "imgOpen2";
}

void TriggerForm::picOpen_MouseDown() { m_c("picOpen").picture = "imgOpen3"; }

void TriggerForm::picOpen_MouseUp() {
  // The pressed picture stays until the file dialog has been answered, and the picture at rest
  // returns after a cancel as well.
  chooseAutoSaveFile();
  m_c("picOpen").picture = "imgOpen1";
  Refresh();
}

void TriggerForm::picOpen_LostFocus() { m_c("picOpen").picture = "imgOpen1"; }

void TriggerForm::chooseAutoSaveFile() {
  AutoSaveParams& p = AutoSaveParam();
  // Step 1.
  qv::ui::FileDialogRequest request;
  request.title = QString::fromStdString(Text(386));
  request.folder = QString::fromStdString(qv::platform::LocalPath(p.strAutoSaveDir).string());
  request.fileName = QString::fromStdString(DeclaretionsMod::StripLeadingBackslash(p.strAutoSaveFile));
  request.flags = AUTO_SAVE_DIALOG_FLAGS;
  request.filter = AUTO_SAVE_FILTER;
  Form* form = Forms().Find("frmTrigger");
  const qv::ui::FileDialogResult chosen = qv::ui::Ui().GetSaveFileName(form != nullptr ? form->Widget() : nullptr, request);
  // Step 2: a cancelled dialog changes nothing.
  if (!chosen.accepted) return;
  // Step 3.
  const std::string path = DeclaretionsMod::GetFileExtensionPart(chosen.path.toStdString(), "");
  p.strDrive = DeclaretionsMod::GetDrivePart(path, "C:");
  p.strRawFilename = DeclaretionsMod::GetFileNamePart(path);
  // Either kind of slash ends the folder, so D:/rec/run1 gives D:/rec. A path without a slash
  // leaves strAutoSaveDir as it was, and strDirectory is then taken from whichever value it holds.
  const size_t last = path.find_last_of("\\/");
  if (last != std::string::npos) p.strAutoSaveDir = path.substr(0, last);
  p.strDirectory = DeclaretionsMod::GetDirectoryPart(p.strAutoSaveDir);
  p.strAutoSaveFile = p.strRawFilename;
  // Step 4: the working folder stays as it is.
  SkipQuietly([] { modAutoSave::SaveAutoSaveParams(ASK_ALL); });
  m_c("txtAutoSaveDirectory").caption = Shown(DeclaretionsMod::RemoveDoubleBackslash(path));
  SkipQuietly([] { DeclaretionsMod::FramesFitStatusText(0, false); });
  Refresh();
}

void TriggerForm::chkAutoSaveDisplay_Click() {
  if (Trig().gbolAutoSavePanelReady != vb::VB_TRUE) return;
  AutoSaveParam().bolDisplayFrames =
      CamControl::IsNonZero(static_cast<int16_t>(m_c("chkAutoSaveDisplay").value)) == vb::VB_TRUE;
  modAutoSave::SaveAutoSaveParams(ASK_DISPLAY_FRAMES);
}

void TriggerForm::chkMbBlocks_Click() { FilesMod().gbolMbBlocks = m_c("chkMbBlocks").value == 1; }

void TriggerForm::txtMbBlocks_LostFocus() {
  // A whole number of megabytes the block count can hold; any other text
  // is refused and the box shows the count again.
  auto& box = m_c("txtMbBlocks");
  const std::string text = vb::Trim(box.caption);
  // Five digits at most keep std::stoi from overflowing. The cast to unsigned char is needed
  // because isdigit is undefined for negative values.
  const bool whole = !text.empty() && text.size() <= 5 &&
                     std::all_of(text.begin(), text.end(), [](unsigned char ch) { return std::isdigit(ch) != 0; });
  const int32_t n = whole ? std::stoi(text) : 0;
  // The test refuses 0 and 32768 to 99999, so the cast to int16_t cannot change the number.
  if (n >= 1 && n <= 32767) FilesMod().gintMbBlocks = static_cast<int16_t>(n);
  box.caption = Number(FilesMod().gintMbBlocks);
  Refresh();
}

// Saving to the PC and the pair of SD card saving and standby exclude each other. A ticked PC box
// disables the other two, and either of those ticked disables the PC box; unticking frees them
// again. It must run after each change of the three values.
void TriggerForm::enableCheckBoxesAfterRec() {
  DialogModel& c = m_c;
  const bool toPc = c("chkAutosave").value == 1;
  c("chkAutoSave2SD").enabled = !toPc;
  c("chkStandby").enabled = !toPc;
  c("chkAutoSaveDisplay").visible = toPc;
  c("chkAutosave").enabled = c("chkAutoSave2SD").value != 1 && c("chkStandby").value != 1;
  Refresh();
}
