// The main window's camera connection against the emulated camera 7500
// behind the test serial library, on the camera's virtual clock, with the
// grabber's open results scripted by the recording frame read-out and the
// grabber's parameters recorded in place of the library's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "AppState.h"
#include "CamState.h"
#include "channel/WaitService.h"
#include "conversions/Temperature.h"
#include "exit/EndProgram.h"
#include "flat/FlatApis.h"
#include "log/LogFlags.h"
#include "testing/EmulatedCameraFixture.h"
#include "testing/FakeForm.h"
#include "texts/ErrorTexts.h"
#include "texts/LanguageFile.h"
#include "window/frmMain.h"

namespace {

// What the grabber was given through kgrab_setparam, by name (the last
// value).
std::map<std::string, std::string>& GrabberParams() {
  static std::map<std::string, std::string> params;
  return params;
}
// The parameter the grabber refuses (none when empty), with this code.
std::string& RefusedParam() {
  static std::string name;
  return name;
}
constexpr int32_t kRefusedParamCode = -3;
int32_t RecordSetParam(const char* name, const char* value, int32_t) {
  GrabberParams()[name] = value;
  return RefusedParam() == name ? kRefusedParamCode : 0;
}

// The trigger module's reset of the image-trigger events comes right
// before the first live frame is decided on: the test sets the camera's
// values there.
class TriggerBeforeFirstFrame : public FakeTriggerDialog {
 public:
  using FakeTriggerDialog::FakeTriggerDialog;
  void ResetGlintraEventCount() override {
    FakeTriggerDialog::ResetGlintraEventCount();
    if (beforeFirstFrame) beforeFirstFrame();
  }
  std::function<void()> beforeFirstFrame;
};

class ConnectionTest : public CamControl::EmulatedCameraFixture {
 protected:
  void SetUp() override {
    EmulatedCameraFixture::SetUp();
    App().gstrLangTextFile = KGRAB::LanguageTextFilePath(0);
    ASSERT_EQ(KGRAB::LoadLanguageFile(), 0);
    App().gstrMsgTitle = "Tachyra";
    const auto program = root / "program";
    std::filesystem::create_directories(program);
    App().gstrAppPath = program.string();
    App().gstrCamFile = (dataFolder / "CORVA.CAM").string();
    WriteFile(dataFolder / "CORVA.CAM", "[test/755x]\r\nLineLen=640\r\nNumLin=480\r\nFrameRate=1000\r\n");
    GrabberParams().clear();
    RefusedParam().clear();
    FlatApis::OverrideForTest("HpxGBit", "kgrab_setparam", reinterpret_cast<void*>(&RecordSetParam));
    KGRAB::SetEndProgramHookForTest([this](int) { ++ends; });
    Connect("7500");
    UseVirtualTime();
    trigger = std::make_unique<TriggerBeforeFirstFrame>(neighbours->log);
    Neighbours n{&neighbours->camera, &form,  trigger.get(), &neighbours->files,
                 &neighbours->frames, &neighbours->setup, &neighbours->picture, &neighbours->service,
                 &neighbours->profile};
    InstallNeighbours(n);
  }
  void TearDown() override {
    KGRAB::SetEndProgramHookForTest({});
    RefusedParam().clear();
    FlatApis::OverrideForTest("HpxGBit", "kgrab_setparam", nullptr);
    EmulatedCameraFixture::TearDown();
  }

  // The connection's own opens (a memory request that fails reconnects the
  // grabber with its own counter).
  std::vector<std::string> Opens() const {
    std::vector<std::string> found;
    for (const auto& call : Calls("OpenGrabber(")) {
      if (call.size() > 5 && call.compare(call.size() - 5, 5, ",100)") == 0) found.push_back(call);
    }
    return found;
  }
  std::vector<std::string> Calls(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const auto& call : neighbours->log.calls) {
      if (call.rfind(prefix, 0) == 0) found.push_back(call);
    }
    return found;
  }
  // The live frame commands sent, in order ("3" start, "5" next, "4" stop).
  std::vector<std::string> LiveCommands() const {
    std::vector<std::string> commands;
    for (const auto& call : Calls("ReadAndShowFrame(0,")) {
      const std::string command = call.substr(19, call.size() - 20);
      if (command == "3" || command == "4" || command == "5") commands.push_back(command);
    }
    return commands;
  }
  // Runs the message loop for `ms` of virtual time.
  void RunFor(int64_t ms) {
    const int64_t end = waits->NowMs() + ms;
    while (waits->NowMs() < end) CamControl::Waits().DoEvents();
  }

  frmMain form;
  std::unique_ptr<TriggerBeforeFirstFrame> trigger;
  int ends = 0;
};

TEST_F(ConnectionTest, ANewAddressOpensTwiceWithTheSameText) {
  neighbours->frames.openResults = {1, 0};
  EXPECT_EQ(form.InitGrabberCamera(false, 3, true), 0);
  const auto opens = Opens();
  ASSERT_EQ(opens.size(), 2u);
  EXPECT_EQ(opens[0], opens[1]);
  EXPECT_NE(opens[0].find("CORVA.CAM;test/755x;"), std::string::npos) << opens[0];
  EXPECT_EQ(opens[0].substr(opens[0].size() - 7), ",0,100)");
  EXPECT_EQ(Cam().gintConnectionState, 1);
  EXPECT_EQ(form.Model()("cmdConnect").picture, "imgConnected");
  EXPECT_EQ(Cam().CamVers.CameraType, 6);
  EXPECT_EQ(Cam().gCommandPort, 3);
  EXPECT_EQ(Cam().gaGeometryMarkers[0], -1);
  EXPECT_EQ(Cam().gaGeometryMarkers[1], -1);
  // The first connection knows no camera type yet: 500 ms; the next one
  // knows the camera 7500 (type 6): 1500 ms.
  EXPECT_EQ(GrabberParams()["Timeout"], "500");
  EXPECT_EQ(form.InitGrabberCamera(false, 3, true), 0);
  EXPECT_EQ(GrabberParams()["Timeout"], "1500");
  EXPECT_EQ(Calls("ReadAndShowFrame(0,11)").size(), 2u) << "the next frame refreshes the display settings";
}

TEST_F(ConnectionTest, ACameraNotFoundOrHeldOffersTheSelectionAndRunsWithoutCamera) {
  for (const int32_t code : {-405, -500}) {
    SCOPED_TRACE(code);
    FakeForm select("frmCameraSelect", false);
    App().gintRecordingMode = 3;
    Cam().CamVers.lngTrailerCount = 40;
    Cam().CamVers.lngFramesBeforeTrigger = 77;
    neighbours->frames.openResult = code;
    form.Info().Load();
    GrabberParams().clear();
    const int64_t failedAt = waits->NowMs();
    EXPECT_EQ(form.InitGrabberCamera(false, 3, true), code);
    EXPECT_NE(std::find(select.calls.begin(), select.calls.end(), "Show(frmMain)"), select.calls.end());
    EXPECT_EQ(select.state, Form::vbNormal);
    EXPECT_EQ(Cam().CamVers.CameraType, 2) << "identified from empty version texts";
    EXPECT_EQ(Cam().CamVers.bolIdentified, 0);
    EXPECT_EQ(Cam().gintConnectionState, 2);
    EXPECT_EQ(form.Model()("cmdConnect").picture, "imgConnectedNot");
    EXPECT_EQ(GrabberParams().count("Timeout"), 0u) << "nothing is set on a grabber that did not open";
    EXPECT_EQ(App().gintRecordingMode, 3);
    EXPECT_EQ(Cam().CamVers.lngFramesBeforeTrigger, 77);
    // The information window goes before the box comes: the box comes all
    // the same, once, 10 ms after the failure at the earliest.
    form.Info().Unload();
    const size_t before = ui.Boxes().size();
    while (waits->NowMs() < failedAt + 9) {
      CamControl::Waits().DoEvents();
      ASSERT_EQ(ui.Boxes().size(), before);
    }
    ExpectBox(QString::fromStdString(KGRAB::GetErrorText(code)), 1);
    RunFor(30);
    ASSERT_EQ(ui.Boxes().size(), before + 1);
    EXPECT_EQ(ui.Boxes().back().style, 64u);
    EXPECT_EQ(ui.Boxes().back().title.toStdString().rfind("Tachyra", 0), 0u);
  }
}

// The grabber opens, and then the camera's geometry decides: connected with
// the recording mode of its frames after the trigger, or, when the geometry
// fails, not connected with the values of the recording left alone.
TEST_F(ConnectionTest, TheGeometryDecidesTheConnectionAndTheRecordingMode) {
  struct Case {
    const char* what;
    const char* refused;  // the grabber parameter that fails, if any
    bool framesAfter;     // the camera reports frames after the trigger
    int32_t result, state;
    const char* picture;
    int16_t recordingMode;
    bool framesBeforeWorkedOut;
  } cases[] = {
      {"frames after the trigger", "", true, 0, 1, "imgConnected", 5, true},
      {"no frames after the trigger", "", false, 0, 1, "imgConnected", 0, false},
      {"the line length refused", "LineLen", true, kRefusedParamCode, 2, "imgConnectedNot", 3, false},
      {"the line count refused", "NumLin", false, kRefusedParamCode, 2, "imgConnectedNot", 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RefusedParam() = c.refused;
    camera->SetFaults({});
    // Its trailer word: a count of frames after the trigger in any coding.
    if (c.framesAfter) ASSERT_TRUE(camera->ApplyFault("replace=z6:00100000"));
    App().gintRecordingMode = 3;
    Cam().CamVers.lngFramesBeforeTrigger = 77;
    EXPECT_EQ(form.InitGrabberCamera(false, 3, true), c.result);
    EXPECT_EQ(Cam().gintConnectionState, c.state);
    EXPECT_EQ(form.Model()("cmdConnect").picture, c.picture);
    EXPECT_EQ(App().gintRecordingMode, c.recordingMode);
    const auto& vers = Cam().CamVers;
    EXPECT_EQ(vers.lngTrailerCount > 0, c.framesAfter) << vers.lngTrailerCount;
    // The frames between the frames after the trigger and the last frame.
    const int32_t framesBefore = std::max<int32_t>(
        1, vers.lngFramesPerSequence - vers.lngTrailerCount - (vers.bolLastFrameFlag != 0 ? 1 : 0));
    EXPECT_EQ(vers.lngFramesBeforeTrigger, c.framesBeforeWorkedOut ? framesBefore : 77);
  }
}

TEST_F(ConnectionTest, AnyOtherOpenFailureIsCritical) {
  FakeForm select("frmCameraSelect", false);
  neighbours->frames.openResult = -402;
  EXPECT_EQ(form.InitGrabberCamera(false, 3, true), -402);
  EXPECT_TRUE(select.calls.empty());
  EXPECT_EQ(Cam().gintConnectionState, 2);
  ExpectBox(QString::fromStdString(KGRAB::GetErrorText(-402)), 1);
  RunFor(20);
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes().back().style, 16u);
  RunFor(100);
  EXPECT_EQ(ui.Boxes().size(), 1u) << "once per failure";
}

TEST_F(ConnectionTest, ASecondPressWhileTheFirstConnectsDoesNothing) {
  form.InitGrabberCamera(false, 3, true);
  // Pressed again in the first yield (the buttons being disabled) and in
  // one of the connection's progress steps.
  for (const int press : {1, 6}) {
    SCOPED_TRACE(press);
    neighbours->log.calls.clear();
    bool seenDuring = false;
    waits->AtDoEvents(waits->DoEventsCount() + press, [&] {
      seenDuring = press == 1 || (form.Model()("pgbReconnect").visible && !form.Model()("imgLive").enabled &&
                                  form.Model()("cmdConnect").picture == "imgConnectCheck");
      form.cmdConnect_Click();
    });
    form.cmdConnect_Click();
    EXPECT_TRUE(seenDuring);
    EXPECT_EQ(Opens().size(), 1u);
    EXPECT_EQ(Calls("ResetImagePointers").size(), 1u);
    EXPECT_FALSE(form.Model().mbolReconnecting);
    EXPECT_FALSE(form.Model()("pgbReconnect").visible);
    EXPECT_TRUE(form.Model()("imgLive").enabled);
    EXPECT_EQ(form.Model()("cmdConnect").picture, "imgConnected");
    EXPECT_TRUE(form.Model().gbolLiveRestartOnce);
    EXPECT_FALSE(form.Model()("lblStatus").visible) << "the record status of an idle window: the time stamp";
  }
}

TEST_F(ConnectionTest, APressDuringLiveIsRefused) {
  App().gActionState = ACTION_LIVE;
  const auto mark = camera->Mark();
  ExpectBox(QString::fromStdString(LangText(335)), 1);
  form.cmdConnect_Click();
  EXPECT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes().back().style, 48u);
  EXPECT_TRUE(Calls("OpenGrabber(").empty());
  EXPECT_TRUE(Calls("ReadAndShowFrame(").empty());
  EXPECT_FALSE(form.Model()("pgbReconnect").visible);
  EXPECT_TRUE(camera->Since(mark).empty()) << "nothing sent";
}

TEST_F(ConnectionTest, TheFirstLiveFrameOfAReconnection) {
  struct Case {
    bool service, syncIn, layoutFromLive;
    int32_t firstNext;
    std::vector<std::string> commands;
  };
  const Case cases[] = {
      {false, true, false, 0, {"3", "5", "4"}},
      {true, true, true, 0, {}},
      {true, false, false, 0, {}},
      {true, false, true, 0, {"3", "5", "4"}},
      {false, false, false, -50, {"3", "5", "3", "5", "4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.service) + std::to_string(c.syncIn) + std::to_string(c.layoutFromLive));
    App().gLogFlags = c.service ? FLAG_SERVICE : 0;
    neighbours->frames.frameResults.clear();
    int nexts = 0;
    neighbours->frames.onReadAndShowFrame = [&](int32_t, int16_t command) {
      if (command == FC_LIVE_NEXT) neighbours->frames.frameResults[FC_LIVE_NEXT] = nexts++ == 0 ? c.firstNext : 0;
    };
    // What the connection read back of the camera.
    trigger->beforeFirstFrame = [&] {
      App().gSyncInEnabled = c.syncIn ? 1 : 0;
      Cam().CamVers.bolLayoutFromLiveFrame = c.layoutFromLive ? -1 : 0;
    };
    neighbours->log.calls.clear();
    form.DoReConnect(false);
    EXPECT_EQ(Calls("ResetGlintraEventCount").size(), 1u);
    EXPECT_EQ(LiveCommands(), c.commands);
  }
}

TEST_F(ConnectionTest, TheConnectButtonMakesTheCameraTheFrameSource) {
  Cam().CamVers.gFrameSource = FRAME_SOURCE_RAW_FILE;
  form.cmdConnect_Click();
  const auto source = Calls("ReadAndShowFrame(0,8)");
  EXPECT_EQ(source.size(), 1u);
  EXPECT_EQ(neighbours->log.calls.front(), "ReadAndShowFrame(0,8)");
}

TEST_F(ConnectionTest, TheTemperatureTimerFollowsTheLimitOfTheCamera) {
  WriteFile(root / "program" / CamControl::TEMPERATURE_LIMITS_FILE, "[Temperature limits]\r\nKestra6=45\r\n");
  form.Model()("mnuCameraTemp").checked = true;
  const int64_t started = clock->Now() / nvi::kNsPerMs;
  ASSERT_EQ(form.InitGrabberCamera(false, 3, true), 0);
  ASSERT_EQ(Cam().CamVers.bolIdentified, -1);
  const int64_t connected = clock->Now() / nvi::kNsPerMs;
  EXPECT_TRUE(form.Model()("mnuCameraTemp").enabled);
  EXPECT_TRUE(form.Model()("mnuCameraTemp").visible);
  EXPECT_EQ(waits->TimerInterval(WaitService::TMR_CAMERA_TEMP), 2000);
  EXPECT_TRUE(waits->TimerEnabled(WaitService::TMR_CAMERA_TEMP));
  const auto mark = camera->Mark();
  int64_t firstAt = -1;
  while (firstAt < 0 && waits->NowMs() < connected + 5000) {
    CamControl::Waits().DoEvents();
    for (const auto& step : camera->Since(mark)) {
      if (step.text == ":T") firstAt = step.time / nvi::kNsPerMs;
    }
  }
  // The timer is armed during the connection.
  EXPECT_GE(firstAt - started, 2000);
  EXPECT_LT(firstAt - connected, 2600);
  EXPECT_EQ(waits->TimerInterval(WaitService::TMR_CAMERA_TEMP), 60000);
}

TEST_F(ConnectionTest, WithoutALimitOrWithoutCameraTheTemperatureTimerStaysOff) {
  for (const bool withCamera : {true, false}) {
    SCOPED_TRACE(withCamera);
    form.Model()("mnuCameraTemp").checked = true;
    neighbours->frames.openResult = withCamera ? 0 : -402;
    if (!withCamera) {
      WriteFile(root / "program" / CamControl::TEMPERATURE_LIMITS_FILE, "[Temperature limits]\r\nKestra6=45\r\n");
      Cam().block.bolTempLimitsRead = 0;
      ExpectBox(QString::fromStdString(KGRAB::GetErrorText(-402)), 1);
    }
    form.InitGrabberCamera(false, 3, true);
    EXPECT_FALSE(waits->TimerEnabled(WaitService::TMR_CAMERA_TEMP));
    EXPECT_FALSE(form.Model()("mnuCameraTemp").enabled);
    EXPECT_TRUE(form.Model()("mnuCameraTemp").visible);
    EXPECT_FALSE(form.Model()("lblCameraTemp").visible);
    RunFor(3000);
  }
}

TEST_F(ConnectionTest, ARecordingStartsAfterPowerUpOnlyOnceTheStartUpIsDone) {
  // The camera reports a recording: a write pointer beyond the first frame
  // and the status word of its memory configuration with the recording bit.
  ASSERT_EQ(form.InitGrabberCamera(false, 3, true), 0);
  char word[16];
  std::snprintf(word, sizeof word, "%08X", static_cast<unsigned>(Cam().CamVers.lngMemoryConfig) | 1u);
  ASSERT_TRUE(camera->ApplyFault("replace=z4:00100000"));
  ASSERT_TRUE(camera->ApplyFault(std::string("replace=z1:") + word));
  for (const bool done : {false, true}) {
    SCOPED_TRACE(done);
    App().gbolStartupDone = done ? -1 : 0;
    form.Model().mbolRecordStartPending = false;
    Cam().CamVers.bolPowerUpRecording = -1;
    form.InitGrabberCamera(false, 3, true);
    EXPECT_EQ(Cam().CamVers.bolPowerUpRecording, done ? 0 : -1);
    EXPECT_EQ(form.Model().mbolRecordStartPending, done);
    EXPECT_EQ(waits->TimerEnabled(WaitService::TMR_RECORD_ACTION), done);
    EXPECT_EQ(waits->TimerInterval(WaitService::TMR_RECORD_ACTION), done ? 50 : 0);
  }
}

TEST_F(ConnectionTest, AGeometryBeyondTheSensorClockEndsTheProgram) {
  // The check reads the set that entry (type, scan mode) of the set index
  // names: with one set of the type, column 1. A file of two sets leaves
  // its second set there when the next connection reads a file of one.
  WriteFile(dataFolder / "CORVA.CAM", "[test/a]\r\nFrameRate=1000\r\n[test/b]\r\nFrameRate=999999\r\n");
  ASSERT_EQ(form.InitGrabberCamera(false, 3, true), 0);
  EXPECT_EQ(ends, 0);
  WriteFile(dataFolder / "CORVA.CAM", "[test/a]\r\nFrameRate=1000\r\n");
  neighbours->log.calls.clear();
  ExpectBox(QString::fromStdString(LangText(134)), 1);
  form.InitGrabberCamera(false, 3, true);
  EXPECT_EQ(ends, 1);
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes().back().style, 48u);
  EXPECT_TRUE(Logged(LangText(134)));
  EXPECT_TRUE(Calls("OpenGrabber(").empty());
}

TEST_F(ConnectionTest, AFileWithoutASectionGetsTheDefaultSet) {
  std::filesystem::remove(dataFolder / "CORVA.CAM");
  ASSERT_EQ(form.InitGrabberCamera(false, 3, true), 0);
  EXPECT_NE(ReadFile(dataFolder / "CORVA.CAM").find("[test/755x]"), std::string::npos);
  EXPECT_NE(Calls("OpenGrabber(").front().find("CORVA.CAM;test/755x;"), std::string::npos);
}

}  // namespace
