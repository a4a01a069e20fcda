// The trigger dialog against the emulated camera: what loading it and the
// operator's choices send.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "TriggerModule.h"
#include "bar/FrameRanges.h"
#include "frames/FrameRanges.h"
#include "TriggerState.h"
#include "dialogs/TriggerForm.h"
#include "flat/FlatApis.h"
#include "memory/MemoryPreparation.h"
#include "neighbours/Neighbours.h"
#include "params/RecordSettingsFile.h"
#include "requests/RemoteCamera.h"
#include "testing/EmulatedCameraFixture.h"

namespace {

// Checks which command texts the trigger dialog's handlers send to an emulated camera. A test
// takes a mark on the camera, drives the form model, and compares the commands recorded since that
// mark with the parameters and captions left behind. The first fixture stubs one grabber function,
// installs the real trigger module among recording neighbours and connects the camera. The second
// builds on it, loads the form and records a sample burst request, by which later bursts are
// counted. Form, camera and application state are shared objects, so a handler's effect can be
// read from any of them.
int32_t SetParamOk(const char*, const char*, int32_t) { return 0; }

class TriggerFormEmulated : public CamControl::EmulatedCameraFixture {
 protected:
  void SetUp() override {
    EmulatedCameraFixture::SetUp();
    UseVirtualTime();
    ResetTriggerState();
    // The cast drops the function's type, so the stub's signature has to match what callers of
    // kgrab_setparam use. It is in place before the camera is connected.
    FlatApis::OverrideForTest("HpxGBit", "kgrab_setparam", reinterpret_cast<void*>(&SetParamOk));
    auto& n = *neighbours;
    InstallNeighbours({&n.camera, &n.main, &module, &n.files, &n.frames, &n.setup, &n.picture, &n.service});
    App().gaCamParSetIndex[0][1] = kSet;
    Connect("3");
    // The camera must be identified before a test talks to it. A fatal failure here makes the test
    // framework skip the test body.
    ASSERT_EQ(CamControl::RemoteCamera(kSet, CamControl::PORT_CAMERA_LINK, REQ_IDENTIFY_CAMERA), 0);
  }
  void TearDown() override {
    // A null pointer takes the stub out again, so it does not reach into later tests.
    FlatApis::OverrideForTest("HpxGBit", "kgrab_setparam", nullptr);
    ResetTriggerState();
    EmulatedCameraFixture::TearDown();
  }
  // Reading does not move the mark: a second call with the same mark returns the earlier commands
  // again plus the new ones, so counts taken this way add up.
  std::vector<std::string> Since(const nvi::EmuCameraMark& mark) { return nvi::EmuCamera::Texts(camera->Since(mark)); }
  static bool Holds(const std::vector<std::string>& texts, const std::string& text) {
    // Matches a whole command at any position. Where order matters, the tests look at the last
    // command instead.
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  // What the control word's write (238) sends now.
  std::vector<std::string> ControlWordTexts() {
    const nvi::EmuCameraMark mark = camera->Mark();
    // This really sends the control word, so a test has to call it before taking its own mark.
    CamControl::ApplyTrailerCount(-1, 0);
    return Since(mark);
  }

  static constexpr int16_t kSet = 1;
  TriggerModule module;
  TriggerForm& form = frmTrigger();
};

TEST_F(TriggerFormEmulated, LoadingSendsNothingAndPickingAModeSendsTheControlWordAndThePr30) {
  const std::vector<std::string> controlWord = ControlWordTexts();
  // An empty list would let the loops over it below pass without checking anything.
  ASSERT_FALSE(controlWord.empty());
  // The unnamed stream is closed at the end of this statement, so the file is complete before it
  // is loaded.
  std::ofstream(std::filesystem::path(App().gstrDataPath) / "PaRecSer.DAT", std::ios::binary)
      << "\"Recording mode: \",3\r\n\"frames after trigger: \",20\r\n\"frames before trigger: \",30\r\n";
  KGRAB::LoadRecordSettingsFile();
  ASSERT_EQ(App().gintRecordingMode, 3);
  nvi::EmuCameraMark mark = camera->Mark();
  form.Form_Load();
  // Mode 3 is not one the dialog offers, so loading falls back to mode 0, which is list entry 1.
  // This correction does not count as a change by the operator.
  EXPECT_EQ(App().gintRecordingMode, 0);
  EXPECT_EQ(form.Controls()("cmbTrigger").listIndex, 1);
  std::vector<std::string> sent = Since(mark);
  EXPECT_FALSE(Holds(sent, ":pR30"));
  for (const auto& text : controlWord) EXPECT_FALSE(Holds(sent, text)) << text;
  EXPECT_FALSE(form.recordSettingsChanged);

  mark = camera->Mark();
  // List entry 0 stands for mode 5. The control word goes out first and the :pR30 request last.
  form.SetListIndex("cmbTrigger", 0);
  EXPECT_EQ(App().gintRecordingMode, 5);
  EXPECT_TRUE(form.recordSettingsChanged);
  sent = Since(mark);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), ":pR30");
  for (const auto& text : controlWord) EXPECT_TRUE(Holds(sent, text)) << text;
}

TEST_F(TriggerFormEmulated, StoringTheSettingsPollsTheCameraWithTheControlsDisabled) {
  form.Form_Load();
  std::vector<bool> closeEnabled;
  // Each refresh notes whether Close is enabled at that moment, which makes the disabled phase
  // inside the handler visible from outside.
  form.SetRefresh([&] { closeEnabled.push_back(form.Controls()("cmdClose").enabled); });
  nvi::EmuCameraMark mark = camera->Mark();
  form.cmdStoreProfile_Click();
  std::vector<nvi::EmuCameraTraceStep> steps = camera->Since(mark);
  // At least the store command and one poll are needed. Everything after the first command must be
  // a poll, each at least 200 ms after the step before it.
  ASSERT_GE(steps.size(), 2u);
  EXPECT_EQ(steps[0].text, ":pfx");
  for (size_t i = 1; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].text, ":v");
    EXPECT_GE(steps[i].pauseNs, 200 * nvi::kNsPerMs) << i;
  }
  // The first refresh has to come after the controls are disabled and the last one after they are
  // enabled again.
  EXPECT_EQ(closeEnabled.front(), false);
  EXPECT_EQ(closeEnabled.back(), true);
  EXPECT_TRUE(form.Controls()("cmbTrigger").enabled);
  // A silent camera: at most 16 polls, and the controls come back.
  nvi::EmuCameraFaults faults = camera->Faults();
  // Without an answer the polling can end only by its own limit, so this also shows that the
  // handler returns.
  faults.silent = true;
  camera->SetFaults(faults);
  mark = camera->Mark();
  form.cmdStoreProfile_Click();
  steps = camera->Since(mark);
  const auto polls = std::count_if(steps.begin(), steps.end(), [](const auto& s) { return s.text == ":v"; });
  EXPECT_GE(polls, 1);
  EXPECT_LE(polls, 16);
  EXPECT_TRUE(form.Controls()("cmdClose").enabled);
  // The callback refers to a local vector while the form outlives the test, so it must be removed
  // here.
  form.SetRefresh({});
}

TEST_F(TriggerFormEmulated, ThePowerOnBoxSendsItsValue) {
  form.Form_Load();
  const nvi::EmuCameraMark mark = camera->Mark();
  form.SetCheck("chkPowerOnRecording", 1);
  // Comparing the whole list also proves that nothing else was sent.
  EXPECT_EQ(Since(mark), std::vector<std::string>{":x01"});
}


// The frames-before, burst and trigger-source handlers.
class TriggerHandlersEmulated : public TriggerFormEmulated {
 protected:
  void SetUp() override {
    TriggerFormEmulated::SetUp();
    // Loading comes before the mark, so that its commands do not end up in the sample of the burst
    // request.
    form.Form_Load();
    const nvi::EmuCameraMark mark = camera->Mark();
    CamControl::RemoteCamera(kSet, CamControl::PORT_CAMERA_LINK, REQ_SET_BURST);
    burst = Since(mark);
    ASSERT_FALSE(burst.empty());
  }
  // The burst requests among the commands: their first command, by its
  // register (":r2" and its value on this camera).
  int Bursts(const std::vector<std::string>& sent) const {
    // The head is the first three characters, so a request is found whatever value follows. Only
    // its first command is counted, which holds as long as the request's other commands start
    // differently.
    const std::string head = burst.front().substr(0, 3);
    return static_cast<int>(
        std::count_if(sent.begin(), sent.end(), [&](const std::string& t) { return t.rfind(head, 0) == 0; }));
  }
  double Par(int row) { return App().gaCamPar(KGRAB::GetCamParSetBase(), row); }
  void Key(const char* box, int16_t key) {
    // Any name other than the first two goes to the percent box. The key is a copy here, so the
    // caller does not see whether the handler swallowed it.
    if (std::string(box) == "txtFramesPerTrigger") form.txtFramesPerTrigger_KeyPress(key);
    else if (std::string(box) == "txtFrameBefore") form.txtFrameBefore_KeyPress(key);
    else form.txtFrameBeforeRelativ_KeyPress(key);
  }
  void Type(const char* box, const std::string& text) {
    // The caption is set whole and a single key press with its last character tells the handler
    // that something was typed. The text must not be empty, as back() needs a character.
    form.Controls()(box).caption = text;
    Key(box, static_cast<int16_t>(text.back()));
  }
  std::vector<std::string> burst;
};

TEST_F(TriggerHandlersEmulated, FramesPerTriggerAreStoredWithinTheBurstRange) {
  nvi::EmuCameraMark mark = camera->Mark();
  // 2000 is above the largest burst count, so Enter stores 1022 in the box, both parameters and
  // the slider.
  Type("txtFramesPerTrigger", "2000");
  Key("txtFramesPerTrigger", 13);
  EXPECT_EQ(form.Controls()("txtFramesPerTrigger").caption, "1022");
  EXPECT_EQ(Par(CP_Burst_Trigger_Value), 1022);
  EXPECT_EQ(Par(CP_Frames_per_Trigger), 1022);
  EXPECT_EQ(form.Controls()("sldFramesInBurst").value, 1022);
  EXPECT_EQ(Bursts(Since(mark)), 1);
  // The mark is still the first one: leaving the box after Enter adds a second request, and
  // leaving it again adds none.
  form.txtFramesPerTrigger_LostFocus();
  EXPECT_EQ(Bursts(Since(mark)), 2);
  form.txtFramesPerTrigger_LostFocus();  // nothing typed since
  EXPECT_EQ(Bursts(Since(mark)), 2);
  // Option 1 takes the box's count as the box would store it.
  form.Controls()("txtFramesPerTrigger").caption = "5000";
  form.SetOption("optBurstTrigger", 1);
  EXPECT_EQ(Par(CP_Burst_Trigger_Value), 1022);
  // Option 2 is stored as 1023, one above the largest count, while the frames per trigger keep
  // their 1022.
  form.SetOption("optBurstTrigger", 2);
  EXPECT_EQ(Par(CP_Burst_Trigger_Value), 1023);
  EXPECT_EQ(Par(CP_Frames_per_Trigger), 1022);
  form.Controls()("txtFramesPerTrigger").caption = "12";
  form.SetOption("optBurstTrigger", 1);
  EXPECT_EQ(Par(CP_Burst_Trigger_Value), 12);
}

TEST_F(TriggerHandlersEmulated, TheBurstSliderSendsOncePerDragAndAtOnceForAKey) {
  form.Controls()("txtFramesPerTrigger").caption = "10";
  form.SetOption("optBurstTrigger", 1);
  auto& slider = form.Controls()("sldFramesInBurst");
  slider.value = 10;
  form.lastSliderValue = 10;
  nvi::EmuCameraMark mark = camera->Mark();
  form.sldFramesInBurst_Event("MouseDown", 0);
  // While the mouse button is down, every step updates the box and the parameter, but the request
  // waits for the release.
  for (int v : {20, 30, 40}) {
    slider.value = v;
    form.sldFramesInBurst_Event("Scroll", 0);
    EXPECT_EQ(form.Controls()("txtFramesPerTrigger").caption, std::to_string(v));
    EXPECT_EQ(Par(CP_Frames_per_Trigger), v);
  }
  EXPECT_EQ(Bursts(Since(mark)), 0);
  form.sldFramesInBurst_Event("MouseUp", 0);
  EXPECT_EQ(Bursts(Since(mark)), 1);
  EXPECT_EQ(Par(CP_Burst_Trigger_Value), 40);
  // Dragged back before the release: nothing sent.
  mark = camera->Mark();
  // The slider goes from 40 to 25 and back, so at the release the value equals the one sent last.
  form.sldFramesInBurst_Event("MouseDown", 0);
  slider.value = 25;
  form.sldFramesInBurst_Event("Scroll", 0);
  slider.value = 40;
  form.sldFramesInBurst_Event("Scroll", 0);
  form.sldFramesInBurst_Event("MouseUp", 0);
  EXPECT_EQ(Bursts(Since(mark)), 0);
  // Up at 10: the slider's own step goes to 9, the correction to 11, sent at once.
  slider.value = 10;
  form.lastSliderValue = 10;
  mark = camera->Mark();
  // No MouseDown came before, so the Scroll event sends by itself. The test sets 9 by hand because
  // the bare model has no widget to move.
  form.sldFramesInBurst_Event("KeyDown", 38);
  slider.value = 9;
  form.sldFramesInBurst_Event("Scroll", 0);
  EXPECT_EQ(slider.value, 11);
  EXPECT_EQ(form.Controls()("txtFramesPerTrigger").caption, "11");
  EXPECT_EQ(Bursts(Since(mark)), 1);
  form.sldFramesInBurst_Event("KeyUp", 38);
}

TEST_F(TriggerHandlersEmulated, FramesBeforeAndTheShare) {
  auto& vers = Cam().CamVers;
  auto& slider = form.Controls()("vsbFrameBefore");
  // The slider's 500 is kept below the 600 frames of the sequence, so the results show which of
  // the two limits applies.
  slider.min = 1;
  slider.max = 500;
  vers.lngFramesPerSequence = 600;
  nvi::EmuCameraMark mark = camera->Mark();
  form.vsbFrameBefore_Event("MouseUp", 0);
  EXPECT_EQ(Since(mark), std::vector<std::string>{":pR30"});
  // 3000000000 does not fit into 32 signed bits. It must end at the slider's maximum and not wrap
  // to a negative count.
  Type("txtFrameBefore", "3000000000");
  form.checkTxtFrameBeforeInput();
  EXPECT_EQ(vers.lngFramesBeforeTrigger, 500);
  EXPECT_EQ(slider.value, 500);
  EXPECT_TRUE(form.recordSettingsChanged);
  // In percent mode the share is stored and the frames follow it.
  form.SetOption("optBefore", 1);
  EXPECT_EQ(Par(CP_Frames_before_relative), 1);
  EXPECT_TRUE(form.Controls()("txtFrameBeforeRelativ").enabled);
  EXPECT_FALSE(form.Controls()("txtFrameBefore").enabled);
  mark = camera->Mark();
  // 150 percent is limited to a share of 1, which is read back through the second argument.
  Type("txtFrameBeforeRelativ", "150");
  Key("txtFrameBeforeRelativ", 13);
  double share = 0;
  trigger::HandleFramesBeforeRelative(1, share);
  EXPECT_EQ(share, 1);
  EXPECT_EQ(vers.lngFramesBeforeTrigger, 500);  // 598, limited by the slider
  EXPECT_EQ(Since(mark).back(), ":pR30");
  // A share of 0 percent is stored as a tiny positive number, never as 0 itself.
  Type("txtFrameBeforeRelativ", "0");
  form.CheckAndStoretxtFrameBeforeRelativInput();
  trigger::HandleFramesBeforeRelative(1, share);
  EXPECT_DOUBLE_EQ(share, 1e-11);
  EXPECT_GT(share, 0);
}

TEST_F(TriggerHandlersEmulated, AllFramesBeforeTheTriggerAsTheEnduranceTestAsksForThem) {
  Cam().CamVers.lngFramesPerSequence = 400;
  form.Controls()("vsbFrameBefore").max = 1000;
  const nvi::EmuCameraMark mark = camera->Mark();
  // A temporary module is enough, since it works on the shared form. The call switches to percent
  // mode by itself, and the slider's 1000 leaves the 400 frames of the sequence unlimited.
  TriggerModule().SetFramesBeforeRelative("100");
  EXPECT_EQ(Par(CP_Frames_before_relative), 1);
  EXPECT_EQ(form.Controls()("txtFrameBeforeRelativ").caption, "100");
  double share = 0;
  trigger::HandleFramesBeforeRelative(1, share);
  EXPECT_EQ(share, 1);
  EXPECT_EQ(Since(mark).back(), ":pR30");
}

TEST_F(TriggerHandlersEmulated, TriggerSourcesAndTheirProfileRequests) {
  const int16_t set = KGRAB::GetCamParSetBase();
  // With the line already stored as visible, switching the source on must tick its box. Switching
  // the source off clears the stored value again.
  App().gaCamPar(set, CP_Glintra_triggerline_visible) = 1;
  Cam().CamVers.lngCommandVariant = 1;
  nvi::EmuCameraMark mark = camera->Mark();
  form.SetCheck("chkTriggerSource(1)", 1);
  EXPECT_EQ(Par(CP_Glintra_active), 1);
  EXPECT_EQ(form.Controls()("chkShowTriggerLine").value, 1);
  std::vector<std::string> sent = Since(mark);
  EXPECT_TRUE(Holds(sent, ":prA"));
  EXPECT_EQ(sent.back(), ":pr7");
  form.SetCheck("chkTriggerSource(1)", 0);
  EXPECT_EQ(Par(CP_Glintra_active), 0);
  EXPECT_EQ(Par(CP_Glintra_triggerline_visible), 0);
  mark = camera->Mark();
  form.Controls()("chkTriggerSource(0)").value = 1;
  form.SetCheck("chkTriggerSource(0)", 0);
  // The parameter is the reverse of the box: a cleared box stores 1 for disabled, and the
  // application flag follows it.
  EXPECT_EQ(Par(CP_External_trigger_disabled), 1);
  EXPECT_EQ(App().gExtTriggerDisabled, 1);
  EXPECT_EQ(Since(mark).back(), ":prF");
  // Another command variant stores the settings instead.
  Cam().CamVers.lngCommandVariant = 0;
  mark = camera->Mark();
  // With variant 0 the same box leads to :pc, and the last command is a :v poll instead of a :pr
  // request.
  form.SetCheck("chkTriggerSource(0)", 1);
  sent = Since(mark);
  EXPECT_TRUE(Holds(sent, ":pc"));
  EXPECT_EQ(sent.back(), ":v");
}

}  // namespace
