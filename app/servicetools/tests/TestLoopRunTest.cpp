#include <gtest/gtest.h>

#include <QLabel>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ServiceFormFixture.h"
#include "TestLoop.h"
#include "TestLoopView.h"
#include "UiTest.h"
#include "frames/FrameRanges.h"
#include "log/WriteLog.h"
#include "params/CamParTable.h"
#include "state/ImageGeometry.h"
#include "vb/VbRegional.h"
#include "vb/VbError.h"
#include "vb/VbText.h"

namespace {

using namespace qv::ui::testing;

// The main window as the endurance test drives it: live periods that answer
// from a script, a recording that runs for a set number of ticks once its
// timer is started (progress 1, then 2 while it is read back, then 0), and
// settings files read by their presence: a file that holds no "[" has no
// camera-type section; the window's LineLen and NumLin of a file are taken
// into the active set.
class ScriptedMain : public FakeMainWindow {
 public:
  using FakeMainWindow::FakeMainWindow;
  int32_t DoLiveNow(int32_t ms) override {
    live.push_back(ms);
    return liveResult ? liveResult(static_cast<int>(live.size())) : 0;
  }
  void StartRecordTimer() override {
    ++recordings;
    started = tick;
    if (onRecord) onRecord();
  }
  int32_t RecordProgress() const override {
    if (fixedProgress >= 0) return fixedProgress;
    if (started < 0) return 0;
    const int64_t age = tick - started;
    return age < 1 ? 0 : age <= recordTicks ? 1 : age <= recordTicks + 2 ? 2 : 0;
  }
  int32_t DoAbortRecording(int32_t cmd) override {
    aborts.push_back(cmd);
    return 0;
  }
  int32_t ReadSettings(const std::string& path, bool skip) override {
    read.push_back(std::filesystem::path(path).filename().string());
    EXPECT_TRUE(skip);
    std::ifstream in(path);
    if (!in) return 53;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.find('[') == std::string::npos) return -1;
    // The window's size of the file, as the settings reader takes it.
    const int16_t base = KGRAB::GetCamParSetBase();
    for (const auto& [key, row] : {std::pair{"LineLen=", CP_LineLen}, std::pair{"NumLin=", CP_NumLin}}) {
      const size_t at = text.find(key);
      if (at != std::string::npos) App().gaCamPar(base, row) = std::stoi(text.substr(at + std::strlen(key)));
    }
    return 0;
  }

  std::function<int32_t(int call)> liveResult;
  std::function<void()> onRecord;
  std::vector<int32_t> live;
  std::vector<int32_t> aborts;
  std::vector<std::string> read;
  int recordings = 0;
  int64_t tick = 0, started = -1;
  int64_t recordTicks = 3;
  int32_t fixedProgress = -1;
};

// The frame read-out's read of a recorded frame: its time stamp from a table
// (microseconds by frame number), with a hook after each read.
class ScriptedFrames : public FakeFrameReadout {
 public:
  using FakeFrameReadout::FakeFrameReadout;
  int32_t ReadAndShowFrame(int32_t frame, int16_t command) override {
    if (command != FC_READ_FRAME) return 0;
    reads.push_back(frame);
    if (Readout().gFrameTimeRequest != 0) {
      Readout().gFrameTimeRequest = 0;
      Readout().gFrameTimeResult = stamps.count(frame) != 0 ? stamps[frame] : 0;
    }
    if (afterRead) afterRead(frame);
    return 0;
  }
  std::map<int32_t, double> stamps;
  std::vector<int32_t> reads;
  std::function<void(int32_t)> afterRead;
};

class ScriptedTrigger : public FakeTriggerDialog {
 public:
  using FakeTriggerDialog::FakeTriggerDialog;
  IifErrorCounts IifErrors() const override { return iif; }
  void SetFramesBeforeRelative(const std::string& percent) override { framesBefore = percent; }
  IifErrorCounts iif;
  std::string framesBefore;
};

// The camera setup dialog's sensor boxes: width, height, frame rate; every
// Assign recorded as "w x h @ rate" after the texts are taken.
class SetupStandIn : public CameraSetupAccess {
 public:
  std::string SensorParamText(int index) override { return texts[static_cast<size_t>(index)]; }
  void SelectCentredWindow() override { ++centred; }
  void Assign(const std::vector<std::pair<int, std::string>>& changed) override {
    for (const auto& [index, text] : changed) texts[static_cast<size_t>(index)] = vb::Trim(text);
    assigned.push_back(texts[0] + "x" + texts[1] + "@" + texts[2]);
  }
  std::array<std::string, 3> texts{"1280", "1024", "100"};
  std::vector<std::string> assigned;
  int centred = 0;
};

// The endurance form's code on the emulated camera 7500 (type 6, a
// 1280 x 1024 window at 500 fps of the active set), a program folder of its
// own, the scheduler driven tick by tick on the camera's virtual clock.
class TestLoopRunTest : public ServiceFormFixture {
 protected:
  void SetUp() override {
    ServiceFormFixture::SetUp();
    Identify("7500");
    modWritelog::SetCounterSource([this] { return clock->Now(); }, 1000000000);
    programFolder = dataFolder / "program";
    std::filesystem::create_directories(programFolder);
    App().gstrAppPath = programFolder.string();
    FakeNeighbours& f = *neighbours;
    InstallNeighbours({&cameraServices, &main, &trigger, &f.files, &frames, &f.setup, &f.picture, &service,
                       &f.profile});
    Cam().glngLineLen = 1280;
    Cam().glngNumLin = 1024;
    const int16_t base = KGRAB::GetCamParSetBase();
    App().gaCamPar(base, CP_LineLen) = 1280;
    App().gaCamPar(base, CP_NumLin) = 1024;
    App().gaCamPar(base, CP_FrameRate) = 500;
    App().gaCamPar(base, CP_Fixed_Frame_Geometry) = 0;
    App().gaServiceMenuState[1] = -1;
    form = std::make_unique<TestLoop>();
    form->UseCameraSetup(&setup);
    form->Form_Load();
  }
  void TearDown() override {
    form.reset();
    modWritelog::SetCounterSource({}, 0);
    ServiceFormFixture::TearDown();
  }
  SetupControls& C() { return form->Controls(); }
  void Param(int index, const std::string& text) {
    C().SetText("txtParams", index, text);
    C().LostFocus("txtParams", index);
  }
  // One scheduler tick 100 ms after the last: the commands the camera took.
  std::vector<std::string> Tick() {
    clock->AdvanceTo(clock->Now() + 100 * nvi::kNsPerMs);
    ++main.tick;
    const nvi::EmuCameraMark mark = camera->Mark();
    form->tmrTestl_Timer();
    return Commands(mark);
  }
  std::string LiveStatus() { return C().Text("lblTestStatus", 0); }
  std::string RecordStatus() { return C().Text("lblTestStatus", 1); }
  // Ticks until the record status shows `caption` (at most `limit`).
  bool TickUntilRecord(const std::string& caption, int limit = 400) {
    for (int t = 0; t < limit; ++t) {
      Tick();
      if (RecordStatus() == caption) return true;
    }
    return false;
  }
  void WriteCamFile(const std::string& name, const std::string& text) {
    std::ofstream(programFolder / name) << text;
  }
  int32_t Live(int kind, int scope) const { return form->Results().alngLiveCount[kind][scope]; }
  // The form's window shown, with the camera setup and periods of 100 ms.
  QWidget* ShowWindow(TestLoopForm& windowForm) {
    windowForm.Show(nullptr);
    TestLoop& model = *windowForm.Model();
    model.UseCameraSetup(&setup);
    for (int i : {21, 0, 1, 2}) {
      model.Controls().SetText("txtParams", i, "100");
      model.Controls().LostFocus("txtParams", i);
    }
    return windowForm.Widget();
  }
  // One timer tick of the shown window's model 100 ms after the last.
  void TickWindow(TestLoop& model) {
    clock->AdvanceTo(clock->Now() + 100 * nvi::kNsPerMs);
    ++main.tick;
    model.tmrTestl_Timer();
  }

  std::filesystem::path programFolder;
  CallLog log;
  ScriptedMain main{log};
  ScriptedFrames frames{log};
  ScriptedTrigger trigger{log};
  SetupStandIn setup;
  std::unique_ptr<TestLoop> form;
};

std::vector<std::string> Repeat(const std::string& text, int times) { return std::vector<std::string>(times, text); }

// ---- the live test ----

TEST_F(TestLoopRunTest, AGoodLiveCycleWithTheShippedParameters) {
  App().gaServiceMenuState[1] = 0;
  C().SetValue("chkResetLive", 0, 1);
  EXPECT_EQ(log.calls, std::vector<std::string>{"handleTestMnu(1,True)"});
  std::vector<std::string> captions;
  std::map<std::string, int> sentAt;
  for (int t = 1; t <= 47; ++t) {
    for (const std::string& command : Tick()) sentAt.emplace(command, t);
    captions.push_back(LiveStatus());
  }
  std::vector<std::string> expected = Repeat("WAIT BEFORE RESET", 20);
  expected.push_back("RESET CAMERA");
  for (const std::string& c : Repeat("WAIT AFTER RESET", 20)) expected.push_back(c);
  expected.push_back("LIVE CYCLE 1");
  for (const std::string& c : Repeat("WAIT AFTER LIVE", 4)) expected.push_back(c);
  expected.push_back("LIVE CYCLE 2");
  EXPECT_EQ(captions, expected);
  EXPECT_EQ(sentAt[":c"], 21);
  EXPECT_EQ(sentAt[":AN"], 41);
  EXPECT_EQ(main.live, (std::vector<int32_t>{5000, 2500}));
  EXPECT_EQ(Live(TestResults::LIVE_OK, 0), 1);
  EXPECT_EQ(Live(TestResults::LIVE_OK, 1), 1);
  EXPECT_EQ(Live(TestResults::LIVE_CYCLES, 1), 1);
  EXPECT_EQ(C().Text("lblOK", 0), "1");
  EXPECT_EQ(C()("lblTestStatus", 0).backColor, TestResults::kGreen);
  // The cycle's end: the toggle count, then the next cycle's wait.
  Tick();
  EXPECT_EQ(C().Text("lblCycleCnt", 3), "1");
  Tick();
  EXPECT_EQ(LiveStatus(), "WAIT BEFORE RESET");
  // Switched off: the box's state 1 and "IDLE".
  C().SetValue("chkResetLive", 0, 0);
  Tick();
  EXPECT_EQ(LiveStatus(), "IDLE");
  EXPECT_EQ(form->Live().lngLiveState, 1);
}

TEST_F(TestLoopRunTest, NoResetInCycleWaitsWithoutResetting) {
  C().SetValue("chkNoReset", 1);
  C().SetValue("chkResetLive", 0, 1);
  std::vector<std::string> captions, sent;
  for (int t = 1; t <= 42; ++t) {
    for (const std::string& command : Tick()) sent.push_back(command);
    captions.push_back(LiveStatus());
  }
  std::vector<std::string> expected = Repeat("WAIT BEFORE CYCLE", 21);
  for (const std::string& c : Repeat("WAIT FOR NEXT CYCLE", 20)) expected.push_back(c);
  expected.push_back("LIVE CYCLE 1");
  EXPECT_EQ(captions, expected);
  EXPECT_EQ(sent, std::vector<std::string>{});
}

TEST_F(TestLoopRunTest, ErrorsEndTheCycleAndCountByKind) {
  C().SetValue("chkNoReset", 1);
  Param(21, "100");
  Param(0, "100");
  struct Case {
    int32_t rc;
    int32_t markers;
    int kind;
  } cases[] = {{-50, 0, TestResults::LIVE_TIMEOUT}, {-50, 2, TestResults::LIVE_MARKER}, {0, 1, TestResults::LIVE_MARKER}};
  for (const Case& c : cases) {
    form->Results().ClearCounterResetTest(true);
    main.live.clear();
    main.liveResult = [&](int) {
      Readout().gMarkerErrorCount = c.markers;
      return c.rc;
    };
    C().SetValue("chkResetLive", 0, 1);
    for (int t = 0; t < 5; ++t) Tick();
    // Period 1 failed: no period 2, the cycle ended.
    EXPECT_EQ(main.live, std::vector<int32_t>{5000}) << c.rc << c.markers;
    EXPECT_EQ(Live(c.kind, 0), 1) << c.rc << c.markers;
    EXPECT_EQ(Live(c.kind, 1), 1);
    EXPECT_EQ(Live(TestResults::LIVE_OK, 1), 0);
    EXPECT_EQ(Live(TestResults::LIVE_TIMEOUT, 1) + Live(TestResults::LIVE_MARKER, 1), 1);
    EXPECT_EQ(Live(TestResults::LIVE_CYCLES, 1), 1);
    C().SetValue("chkResetLive", 0, 0);
    Tick();
    Readout().gMarkerErrorCount = 0;
  }
}

TEST_F(TestLoopRunTest, StopAfterAnyErrorEndsBothTests) {
  C().SetValue("chkNoReset", 1);
  Param(21, "100");
  Param(0, "100");
  main.liveResult = [](int) { return -50; };
  C().SetValue("chkStopAfterError", 1);
  C().SetValue("chkRecord", 1);
  C().SetValue("chkResetLive", 0, 1);
  for (int t = 0; t < 6; ++t) Tick();
  EXPECT_EQ(C().Value("chkResetLive", 0), 0);
  EXPECT_EQ(C().Value("chkRecord"), 0);
  EXPECT_EQ(C()("lblTestStatus", 0).backColor, TestResults::kRed);
  EXPECT_EQ(main.live.size(), 1u);
  EXPECT_EQ(form->Results().alngLiveCount[TestResults::LIVE_REPORTED][0], 1);  // the live line was written
}

TEST_F(TestLoopRunTest, AStartDuringLiveWaitsForTheMainWindowsLoopToEnd) {
  App().gActionState = ACTION_LIVE;
  App().gbolLiveLoopActive = -1;
  C().SetValue("chkResetLive", 0, 1);
  EXPECT_EQ(log.calls, std::vector<std::string>{"DoStopActions"});
  for (int t = 0; t < 5; ++t) Tick();
  EXPECT_EQ(LiveStatus(), "IDLE");
  App().gbolLiveLoopActive = 0;
  Tick();
  EXPECT_EQ(LiveStatus(), "WAIT BEFORE RESET");
}

TEST_F(TestLoopRunTest, ATickDuringAStepIsSkippedAndARunTimeErrorIsReported) {
  C().SetValue("chkNoReset", 1);
  for (int i : {21, 0}) Param(i, "100");
  main.liveResult = [this](int call) -> int32_t {
    if (call == 1) form->tmrTestl_Timer();  // the live display let the timer in
    if (call == 2) throw vb::VbError(11, "Division by zero");
    return 0;
  };
  C().SetValue("chkResetLive", 0, 1);
  for (int t = 0; t < 4; ++t) Tick();
  EXPECT_EQ(main.live.size(), 1u);
  EXPECT_EQ(LiveStatus(), "LIVE CYCLE 1");
  ExpectBox("tmrTestl: runtime-error 11, Division by zero", 0);
  for (int t = 0; t < 5; ++t) Tick();
  EXPECT_EQ(main.live.size(), 2u);
  EXPECT_TRUE(Logged("tmrTestl: runtime-error 11, Division by zero"));
  // The timer goes on: the step is tried again at the next tick.
  Tick();
  EXPECT_EQ(main.live.size(), 3u);
  EXPECT_EQ(Live(TestResults::LIVE_OK, 1), 1);
}

// Short cycles without reset: 100 ms waits, 100 ms live periods.
class SteppingTest : public TestLoopRunTest {
 protected:
  void SetUp() override {
    TestLoopRunTest::SetUp();
    C().SetValue("chkNoReset", 1);
    for (int i : {21, 0, 1, 2}) Param(i, "100");
  }
  // Runs `cycles` live cycles.
  void Cycles(int cycles) {
    C().SetValue("chkResetLive", 0, 1);
    const int32_t start = Live(TestResults::LIVE_CYCLES, 1);
    for (int t = 0; t < 40 * cycles && Live(TestResults::LIVE_CYCLES, 1) < start + cycles; ++t) Tick();
    Tick();  // the cycle's end
    ASSERT_EQ(Live(TestResults::LIVE_CYCLES, 1), start + cycles);
  }
};

TEST_F(SteppingTest, FrameRatesStepUpAndWrapWithinTheLimits) {
  Param(18, "1");
  Param(19, "100");
  Param(20, "110");
  Cycles(3);
  EXPECT_EQ(setup.assigned, std::vector<std::string>{});  // "change fps after" unchecked
  C().SetValue("chkResetLive", 6, 1);
  Cycles(11);
  std::vector<std::string> expected;
  for (int rate = 101; rate <= 110; ++rate) expected.push_back("1280x1024@" + std::to_string(rate));
  expected.push_back("1280x1024@100");
  EXPECT_EQ(setup.assigned, expected);
  // Parameter 18 = 0 never steps.
  setup.assigned.clear();
  Param(18, "0");
  Cycles(2);
  EXPECT_EQ(setup.assigned, std::vector<std::string>{});
}

TEST_F(SteppingTest, GeometriesStepLikeACountersDigits) {
  // Steps 16 x 2 on a 1280 x 1024 camera, smallest window 128 x 10.
  CamControl::AccessImagePar4(CamControl::GEOMETRY_STEPS, 0, 16);
  CamControl::AccessImagePar4(CamControl::GEOMETRY_STEPS, 1, 2);
  CamControl::AccessImageWidth(CamControl::GEOMETRY_PIXELS, 1280);
  CamControl::AccessImageHeight(CamControl::GEOMETRY_PIXELS, 1024);
  CamControl::AccessMinImageSize(CamControl::GEOMETRY_PIXELS, 0, 128);
  CamControl::AccessMinImageSize(CamControl::GEOMETRY_PIXELS, 1, 10);
  setup.texts = {"1248", "1020", "500"};
  C().SetValue("chkResetLive", 3, 1);
  Param(5, "0");
  Cycles(2);
  EXPECT_EQ(setup.assigned, std::vector<std::string>{});  // parameter 5 = 0
  Param(5, "1");
  Param(12, "144");
  Param(13, "32");
  Cycles(4);
  EXPECT_EQ(setup.assigned, (std::vector<std::string>{"1264x1020@500", "1280x1020@500", "144x1022@500", "160x1022@500"}));
  EXPECT_EQ(setup.centred, 4);
  // "change 1st": the height moves first and restarts at its smallest, not
  // below parameter 13.
  setup.assigned.clear();
  setup.texts = {"1264", "1022", "500"};
  C().SetValue("chkOrder", 1);
  Cycles(3);
  EXPECT_EQ(setup.assigned, (std::vector<std::string>{"1264x1024@500", "1280x32@500", "1280x34@500"}));
  // Each change wrote the live line of the geometry left and cleared its
  // counters.
  EXPECT_EQ(Live(TestResults::LIVE_CYCLES, 0), 0);
  EXPECT_EQ(Live(TestResults::LIVE_CYCLES, 1), 9);
}

// ---- the record test ----

TEST_F(TestLoopRunTest, SwitchingTheRecordTestOnPreparesTheTrigger) {
  App().gaServiceMenuState[1] = 0;
  C().SetValue("chkRecord", 1);
  EXPECT_EQ(trigger.framesBefore, "100");
  EXPECT_EQ(log.calls, std::vector<std::string>{"handleTestMnu(1,True)"});
  EXPECT_EQ(form->Record().lngRecState, 2);
  Tick();
  EXPECT_EQ(RecordStatus(), "START_RECORDING");
  // 1000 / 500 fps + 3 counts of the timer basis.
  Cam().gdblTimerBasis = 1;
  form->Record().ComputeMaxTsDiff();
  EXPECT_DOUBLE_EQ(form->dblMaxTsDiffMs, 2.003);
  EXPECT_EQ(C().Text("txtParams", 8), std::string("2") + vb::DecimalSeparator() + "003");
}

TEST_F(TestLoopRunTest, ARecordingCycleRunsThroughItsStates) {
  C().SetValue("chkRecord", 1);
  std::vector<std::string> captions;
  for (int t = 0; t < 12 && main.recordings < 2; ++t) {
    Tick();
    if (captions.empty() || captions.back() != RecordStatus()) captions.push_back(RecordStatus());
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"START_RECORDING", "WAIT_START_RECORDING", "WAIT_RECORDING",
                                                "WAIT_END_RECORDING", "CHECK_RECORDING", "WAIT_START_RECORDING"}));
  EXPECT_EQ(form->Results().lngRecCycles, 1);
  EXPECT_EQ(C().Text("lblReordingResult", 0), "1");
  EXPECT_EQ(C()("lblTestStatus", 1).backColor, TestResults::kGreen);
}

TEST_F(TestLoopRunTest, StalledRecordingsRunIntoTheTimeOuts) {
  Param(6, "1000");
  Param(7, "500");
  // No start: failed after parameter 6, stopped, then checked.
  main.fixedProgress = 0;
  C().SetValue("chkRecord", 1);
  ASSERT_TRUE(TickUntilRecord("START_RECORDING_FAILED", 30));
  EXPECT_GE(main.tick, 10);
  Tick();
  EXPECT_EQ(RecordStatus(), "WAIT_END_RECORDING");
  EXPECT_EQ(log.calls.back(), "DoStopActions");
  Tick();
  EXPECT_EQ(RecordStatus(), "CHECK_RECORDING");
  // A recording that ends by itself.
  main.fixedProgress = 1;
  ASSERT_TRUE(TickUntilRecord("WAIT_RECORDING", 10));
  main.fixedProgress = 0;
  Tick();
  EXPECT_EQ(RecordStatus(), "CHECK_RECORDING");
  // A read-back that never ends: aborted after parameter 7, then waited for.
  main.fixedProgress = 1;
  ASSERT_TRUE(TickUntilRecord("WAIT_RECORDING", 10));
  main.fixedProgress = 2;
  ASSERT_TRUE(TickUntilRecord("WAIT_ABORT_END", 10));
  EXPECT_EQ(main.aborts, std::vector<int32_t>{1});
  ASSERT_TRUE(TickUntilRecord("WAIT_ABORT_END_CONT", 10));
  for (int t = 0; t < 20; ++t) Tick();
  EXPECT_EQ(RecordStatus(), "WAIT_ABORT_END_CONT");
  EXPECT_EQ(main.aborts.size(), 1u);
  main.fixedProgress = 0;
  Tick();
  EXPECT_EQ(RecordStatus(), "CHECK_RECORDING");
  // Unchecked while a recording runs: the abort.
  main.fixedProgress = 1;
  ASSERT_TRUE(TickUntilRecord("WAIT_RECORDING", 10));
  C().SetValue("chkRecord", 0);
  EXPECT_EQ(main.aborts, (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(form->Record().lngRecState, 0);
}

TEST_F(TestLoopRunTest, SettingsFilesMakeASeries) {
  WriteCamFile("Kestra6_1.cam", "[Kestra/0]\nFrameRate=500\n");
  WriteCamFile("Kestra6_2.cam", "[Kestra/0]\nFrameRate=500\n");
  Param(10, "2");
  C().SetValue("chkChangeGeo", 1);
  C().SetValue("chkRecord", 1);
  ASSERT_TRUE(TickUntilRecord("END_NO_NEXT_CAMFILE"));
  EXPECT_EQ(main.recordings, 4);
  EXPECT_EQ(main.read, (std::vector<std::string>{"Kestra6_1.cam", "Kestra6_2.cam", "Kestra6_3.cam"}));
  EXPECT_EQ(C().Value("chkRecord"), 0);
  EXPECT_EQ(form->Results().lngRecCycles, 4);
  // With "repeat setting changes" the series starts again.
  main.read.clear();
  C().SetValue("chkrepeat", 1);
  C().SetValue("chkRecord", 1);
  for (int t = 0; t < 400 && main.read.size() < 4; ++t) Tick();
  EXPECT_EQ(main.read, (std::vector<std::string>{"Kestra6_1.cam", "Kestra6_2.cam", "Kestra6_3.cam", "Kestra6_1.cam"}));
}

TEST_F(TestLoopRunTest, WithoutFilesOrSectionsTheSeriesRecordsOrEnds) {
  Param(10, "1");
  C().SetValue("chkChangeGeo", 1);
  C().SetValue("chkrepeat", 1);
  C().SetValue("chkRecord", 1);
  for (int t = 0; t < 40 && main.recordings < 2; ++t) Tick();
  EXPECT_EQ(main.recordings, 2);  // the current settings
  C().SetValue("chkRecord", 0);
  // A file without a camera-type section applies nothing: the series ends.
  WriteCamFile("Kestra6_1.cam", "FrameRate=500\n");
  C().SetValue("chkrepeat", 0);
  main.recordings = 0;
  C().SetValue("chkRecord", 1);
  ASSERT_TRUE(TickUntilRecord("END_NO_NEXT_CAMFILE", 10));
  EXPECT_EQ(main.recordings, 0);
  EXPECT_TRUE(Logged("Kestra6_1.cam holds no camera type section"));
}

TEST_F(TestLoopRunTest, BothTestsAlternateByParameter11) {
  C().SetValue("chkNoReset", 1);
  for (int i : {21, 0, 1, 2}) Param(i, "100");
  C().SetValue("chkResetLive", 0, 1);
  C().SetValue("chkRecord", 1);
  // Which test each tick drove, in runs.
  std::vector<int32_t> runs;
  int32_t lastLive = 0, lastRecordings = 0;
  for (int t = 0; t < 400 && runs.size() < 8; ++t) {
    Tick();
    const int32_t lives = Live(TestResults::LIVE_CYCLES, 1);
    if (lives != lastLive) runs.push_back(1), lastLive = lives;
    if (main.recordings != lastRecordings) runs.push_back(3), lastRecordings = main.recordings;
  }
  // The first series has one live cycle more: the switch looks at the count
  // before the cycle's end is counted.
  EXPECT_EQ(runs, (std::vector<int32_t>{1, 1, 3, 1, 3, 1, 3, 1}));
}

// With both tests and "change settings after", the series of settings
// files begins with the first recording after the switch from live: the
// series is restarted, its first file applied, and the camera records with
// it.
TEST_F(TestLoopRunTest, WithBothTestsTheFirstRecordingBeginsTheSeriesOfSettingsFiles) {
  WriteCamFile("Kestra6_1.cam", "[Kestra/0]\r\nLineLen=256\r\nNumLin=64\r\nFrameRate=500\r\n");
  C().SetValue("chkNoReset", 1);
  for (int i : {21, 0, 1, 2}) Param(i, "100");
  C().SetValue("chkChangeGeo", 1);
  C().SetValue("chkResetLive", 0, 1);
  C().SetValue("chkRecord", 1);
  EXPECT_EQ(form->Record().lngRecState, 1);
  std::vector<std::string> readBefore;
  std::string recordedWith;
  main.onRecord = [&] {
    if (main.recordings != 1) return;
    readBefore = main.read;
    const auto settings = camera->Settings();
    recordedWith = std::to_string(settings.width) + "x" + std::to_string(settings.height);
  };
  for (int t = 0; t < 400 && main.recordings == 0; ++t) Tick();
  ASSERT_EQ(main.recordings, 1);
  EXPECT_GE(Live(TestResults::LIVE_CYCLES, 1), 1) << "live first";
  EXPECT_EQ(readBefore, std::vector<std::string>{"Kestra6_1.cam"});
  EXPECT_EQ(recordedWith, "256x64");
  EXPECT_EQ(C().Text("lblSetting"), "Kestra6_1.cam");
}

TEST_F(TestLoopRunTest, TheWindowWhileBothTestsRun) {
  TestLoopForm windowForm;
  QWidget* window = ShowWindow(windowForm);
  ASSERT_NE(window, nullptr);
  TestLoop& model = *windowForm.Model();
  ASSERT_TRUE(Press(window, "chkNoReset"));
  ASSERT_TRUE(Press(window, "chkResetLive", 0));
  ASSERT_TRUE(Press(window, "chkRecord"));
  ASSERT_EQ(model.Controls().Value("chkResetLive", 0), 1);
  ASSERT_EQ(model.Controls().Value("chkRecord"), 1);
  for (int t = 0; t < 30; ++t) TickWindow(model);
  EXPECT_GE(model.Results().lngRecCycles, 1);
  EXPECT_GE(model.Results().alngLiveCount[TestResults::LIVE_OK][1], 1);
  // Only the test driven now shows green.
  const bool recording = model.Results().lngTestMode == TestResults::MODE_RECORD;
  for (int i = 0; i < 2; ++i) {
    auto* status = static_cast<QWidget*>(Find(window, "lblTestStatus", i));
    ASSERT_NE(status, nullptr);
    const bool green = status->autoFillBackground() && status->palette().color(QPalette::Window) == QColor(0, 255, 0);
    EXPECT_EQ(green, (i == 1) == recording) << i;
  }
  Screenshot(window, "frmTestLoop-running");
  windowForm.Unload();
}

// The window while a live period runs the main window's live loop: the
// period's caption is on the screen, not the wait before it.
TEST_F(TestLoopRunTest, TheWindowShowsTheLivePeriodWhileItRuns) {
  TestLoopForm windowForm;
  QWidget* window = ShowWindow(windowForm);
  ASSERT_NE(window, nullptr);
  TestLoop& model = *windowForm.Model();
  std::vector<std::string> shown;
  main.liveResult = [&](int call) {
    auto* status = qobject_cast<QLabel*>(Find(window, "lblTestStatus", 0));
    shown.push_back(status != nullptr ? status->text().toStdString() : "?");
    if (call == 1) Screenshot(window, "frmTestLoop-live-period");
    return 0;
  };
  ASSERT_TRUE(Press(window, "chkResetLive", 0));
  for (int t = 0; t < 20 && main.live.size() < 2; ++t) TickWindow(model);
  EXPECT_EQ(shown, (std::vector<std::string>{"LIVE CYCLE 1", "LIVE CYCLE 2"}));
  EXPECT_EQ(model.Results().alngLiveCount[TestResults::LIVE_OK][1], 1);
  windowForm.Unload();
}

// ---- the time-stamp check ----

class CheckRecordingTest : public TestLoopRunTest {
 protected:
  void SetUp() override {
    TestLoopRunTest::SetUp();
    App().glngDisplayFirstFrame = 1;
    App().glngDisplayFrameCount = 3;
    App().gaCamPar(KGRAB::GetCamParSetBase(), CP_FrameRate) = 1000;
    Cam().gdblTimerBasis = 1;
    form->Record().ComputeMaxTsDiff();
    frames.stamps = {{1, 0}, {2, 1000}, {3, 3000}};
    form->Record().lngRecState = 9;
  }
  int32_t Check(bool timeStamps = true, bool negative = false) {
    return form->Record().CheckRecording(100, timeStamps, negative);
  }
};

TEST_F(CheckRecordingTest, AStepBeyondOneFramePeriodIsWrong) {
  EXPECT_DOUBLE_EQ(form->dblMaxTsDiffMs, 1.003);
  EXPECT_EQ(Check(), -6);
  EXPECT_EQ(frames.reads, (std::vector<int32_t>{1, 2, 3}));
  const char sep = vb::DecimalSeparator();
  EXPECT_EQ(form->lstWrongTs.items, std::vector<std::string>{std::string("00003  2") + sep + "000"});
  EXPECT_EQ(C().Text("lblFrameNr"), "3");
  EXPECT_EQ(C()("lblTimeDiff").backColor, TestResults::kRed);
  EXPECT_EQ(form->Results().lngTsWrong, 1);
  EXPECT_EQ(form->Results().lngTsChecked, 3);
  // Within the step at 1.003 ms: nothing wrong.
  frames.stamps[3] = 2003;
  form->lstWrongTs_DblClick();
  EXPECT_EQ(Check(), 0);
  EXPECT_TRUE(form->lstWrongTs.items.empty());
  // Two frames: frame 1 against itself, then frame 2.
  App().glngDisplayFrameCount = 2;
  frames.reads.clear();
  EXPECT_EQ(Check(), 0);
  EXPECT_EQ(frames.reads, (std::vector<int32_t>{1, 1, 2}));
  // The negative-step switch alone flags only a decrease.
  App().glngDisplayFrameCount = 3;
  frames.stamps = {{1, 0}, {2, 5000}, {3, 4000}};
  form->lstWrongTs.Clear();
  EXPECT_EQ(Check(false, true), -6);
  EXPECT_EQ(form->lstWrongTs.items.size(), 1u);
  EXPECT_EQ(form->lstWrongTs.items[0].substr(0, 5), "00003");
}

TEST_F(CheckRecordingTest, TheDetectionsStopAndUncheckingEndTheCheck) {
  App().glngDisplayFrameCount = 6;
  frames.stamps = {{1, 0}, {2, 1000}, {3, 2000}, {4, 3000}, {5, 4000}, {6, 5000}};
  frames.afterRead = [](int32_t frame) {
    if (frame == 3) Readout().processing.gDisturbTest.stopped = true;
  };
  EXPECT_EQ(Check(), -46);
  EXPECT_EQ(frames.reads.back(), 3);
  frames.reads.clear();
  frames.afterRead = [this](int32_t frame) {
    if (frame == 3) C().SetValue("chkRecord", 0);
  };
  C().SetValue("chkRecord", 1);
  form->Record().lngRecState = 9;
  EXPECT_EQ(Check(), 0);
  EXPECT_EQ(frames.reads, (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(CheckRecordingTest, TheCheckStepCountsAndStopsByTheOptions) {
  C().SetValue("chkTimeStamps", 1);
  C().SetValue("chkRecord", 1);
  form->Record().lngRecState = 9;
  form->Record().DoRecordTest();
  EXPECT_EQ(form->Results().lngRecTsErrors, 1);
  EXPECT_EQ(C().Text("lblReordingResult", 2), "1280x1024 ,1000 fps");
  EXPECT_EQ(C()("lblReordingResult", 2).backColor, TestResults::kRed);
  EXPECT_EQ(form->Record().lngRecState, 3);
  // Marker and IIF errors stop only with their boxes.
  struct Case {
    const char* box;
    int32_t markers, iif;
    const char* caption;
  } cases[] = {{"chkStopImageMarker", 1, 0, "ERROR_END_CHECK"}, {"chkStopIIFError", 0, 1, "ERROR_END_CHECK"}};
  frames.stamps[3] = 2000;
  for (const Case& c : cases) {
    Readout().gMarkerErrorCount = c.markers;
    trigger.iif.iifErrors = c.iif;
    trigger.iif.seen = c.iif > 0;
    form->Record().lngRecState = 9;
    form->Record().DoRecordTest();
    EXPECT_EQ(form->Record().lngRecState, 3) << c.box;  // not stopped without the box
    C().SetValue(c.box, 1);
    form->Record().lngRecState = 9;
    form->Record().DoRecordTest();
    EXPECT_EQ(form->Record().lngRecState, 0) << c.box;
    EXPECT_EQ(RecordStatus(), c.caption);
    EXPECT_EQ(C().Value("chkRecord"), 0);
    EXPECT_EQ(C()("lblTestStatus", 1).backColor, TestResults::kRed);
    C().SetValue(c.box, 0);
    C().SetValue("chkRecord", 1);
  }
  EXPECT_EQ(form->Results().lngRecMarkerErrors, 2);
  EXPECT_EQ(form->Results().lngRecIifErrors, 2);
  // The detection's stop with "Stop after any error".
  Readout().gMarkerErrorCount = 0;
  trigger.iif = {};
  C().SetValue("chkStopAfterError", 1);
  frames.afterRead = [](int32_t) { Readout().processing.gDisturbTest.stopped = true; };
  form->Record().lngRecState = 9;
  form->Record().DoRecordTest();
  EXPECT_EQ(RecordStatus(), "ERROR_BAD_PIXEL");
  EXPECT_EQ(form->Results().lngRecReadErrors, 1);
}

}  // namespace
