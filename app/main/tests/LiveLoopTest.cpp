// The main window's live loop against the emulated camera 7500 behind the
// test serial library, on the camera's virtual clock, with the frame
// read-out scripted (its results per live frame) and the camera requests
// observed as the dispatchers see them.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AppState.h"
#include "CamState.h"
#include "channel/QtWaitService.h"
#include "channel/WaitService.h"
#include "exit/EndProgram.h"
#include "flat/FlatApis.h"
#include "frames/FrameRanges.h"
#include "live/LiveLoop.h"
#include "readout/FramesState.h"
#include "requests/CameraRequest.h"
#include "requests/RequestObserver.h"
#include "save/DiskSpace.h"
#include "servicemenu/ServiceMenu.h"
#include "UiTest.h"
#include "tests/MainCameraFixture.h"
#include "texts/LanguageFile.h"
#include "vb/VbError.h"
#include "window/frmMain.h"

namespace {

constexpr int32_t kTimeout = -50;

class LiveLoopTest : public MainCameraFixture {
 protected:
  void SetUp() override {
    MainCameraFixture::SetUp();
    neighbours->frames.onReadAndShowFrame = [this](int32_t, int16_t command) { OnFrame(command); };
    CamControl::SetRequestObserverForTest([this](const CamControl::ObservedRequest& r) {
      if (!r.memory) requests.push_back(std::to_string(r.request) + "(" + std::to_string(r.argument) + ")");
      if (r.memory && r.request == REQ_READ_STATUS_Z4) ++statusChecks;
    });
  }
  void TearDown() override {
    CamControl::SetRequestObserverForTest({});
    MainCameraFixture::TearDown();
  }

  // Each live frame: the scripted result (0 once the script is done), the
  // frame's time, then the test's own step; live stops after `frameLimit`.
  void OnFrame(int16_t command) {
    if (frameCount >= 500) throw std::runtime_error("live did not end");
    if (command == FC_LIVE_START) {
      ++starts;
      neighbours->frames.frameResults[FC_LIVE_START] = startResult;
      return;
    }
    if (command != FC_LIVE_NEXT) return;
    ++frameCount;
    counterMicroseconds += frameMicroseconds;
    int32_t result = 0;
    if (!script.empty()) {
      result = script.front();
      script.pop_front();
    }
    neighbours->frames.frameResults[FC_LIVE_NEXT] = result;
    if (eachFrame) eachFrame(frameCount);
    if (frameLimit > 0 && frameCount >= frameLimit) App().gActionState = ACTION_IDLE;
    if (frameCount >= 500) {
      ADD_FAILURE() << "live did not end";
      App().gActionState = ACTION_IDLE;
    }
  }
  std::deque<int32_t> script;
  std::function<void(int)> eachFrame;
  int frameLimit = 0;
  int frameCount = 0;
  int starts = 0;
  int32_t startResult = 0;
  int64_t frameMicroseconds = 700000;
  int statusChecks = 0;
  std::vector<std::string> requests;
};

TEST_F(LiveLoopTest, ATimeLimitEndsAfterTheFirstFrameDoneAtOrAfterIt) {
  EXPECT_EQ(form.DoLiveNow(5000), 0);
  EXPECT_EQ(frameCount, 8) << "frames end at 700 ms steps: 4900 is short of 5000, 5600 is past it";
  EXPECT_FALSE(form.Model()("lblStatus").visible) << "status cleared (1)";
  EXPECT_EQ(Count("ReadAndShowFrame(0,4)"), 1u);
  EXPECT_EQ(Count("ReadAndShowFrame(0,8)"), 1u) << "the camera is the frame source";
  EXPECT_EQ(App().gActionState, ACTION_IDLE);
  EXPECT_EQ(App().gbolLiveLoopActive, 0);
  EXPECT_TRUE(form.Model()("mnuStartRecord").enabled) << "the controls are enabled again";
}

TEST_F(LiveLoopTest, TheFourthFailureInARowEndsLiveWithTimeoutAndAGoodFrameResetsTheCount) {
  script = {kTimeout, kTimeout, kTimeout, 0, kTimeout, kTimeout, kTimeout, kTimeout, 0, 0};
  EXPECT_EQ(form.DoLiveNow(0), kTimeout);
  EXPECT_EQ(frameCount, 8);
  EXPECT_EQ(statusChecks, 6) << "each tolerated failure asks the camera's state";
  EXPECT_EQ(form.Model()("lblStatus").caption, "Timeout");
  EXPECT_TRUE(form.Model()("lblStatus").visible);
  EXPECT_EQ(Count("ReadAndShowFrame(0,4)"), 1u);
  EXPECT_TRUE(form.Model()("mnuStartRecord").enabled);
  // The loss is logged once, when it ends live (not the failures before).
  const auto texts = LogTexts();
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                          [](const std::string& t) { return t.find("--- no frame from the camera") != std::string::npos; }),
            1)
      << "the loss logged once";
  EXPECT_TRUE(Logged("--- no frame from the camera in live mode, live stopped ( 4 failures, last rc =-50) ---"));
}

TEST_F(LiveLoopTest, TheLiveStartEndsLiveUnlessItIsZeroOrGoesOn) {
  startResult = -204;
  EXPECT_EQ(form.DoLiveNow(0), -204);
  EXPECT_EQ(frameCount, 0);
  EXPECT_EQ(form.Model()("lblStatus").caption, "Timeout");
  startResult = LiveLoop::LIVE_START_GOES_ON;
  frameLimit = 2;
  EXPECT_EQ(form.DoLiveNow(0), 0);
  EXPECT_EQ(frameCount, 2);
}

TEST_F(LiveLoopTest, ARestartAfterAReconnectionTakesOneFailure) {
  form.Model().gbolLiveRestartOnce = true;
  script = {kTimeout, 0};
  frameLimit = 3;
  EXPECT_EQ(form.DoLiveNow(0), 0);
  EXPECT_EQ(starts, 2) << "live started anew";
  EXPECT_EQ(statusChecks, 0);
  EXPECT_FALSE(form.Model().gbolLiveRestartOnce);
}

TEST_F(LiveLoopTest, AFaultInsideLogsItsNumberAndDescriptionAndEndsTheProgram) {
  eachFrame = [](int n) {
    if (n == 2) throw vb::VbError(91, "Object variable not set");
  };
  form.DoLiveNow(0);
  EXPECT_EQ(ends, 1);
  EXPECT_NE(LogText().find("abort Livemode by operator 91, Object variable not set"), std::string::npos) << LogText();
  EXPECT_EQ(App().gbolLiveLoopActive, 0);
}

TEST_F(LiveLoopTest, ACameraThatRecordsArmsTheRecordingAndLeavesTheRest) {
  // The camera answers its state with the address word it was given and
  // state 1 (recording before its trigger).
  char word[16];
  std::snprintf(word, sizeof word, "%08X", (static_cast<unsigned>(Cam().CamVers.lngMemoryConfig) & ~3u) | 1u);
  ASSERT_TRUE(camera->ApplyFault(std::string("replace=z1:") + word));
  script = {0, 0, kTimeout};
  eachFrame = [this](int n) {
    if (n == 1) camera->StartRecordingAtConnect();
    clock->AdvanceTo(clock->Now() + 200 * nvi::kNsPerMs);  // the camera writes on
  };
  EXPECT_EQ(form.DoLiveNow(0), kTimeout);
  EXPECT_NE(LogText().find("--- camera changed in live to record mode ---"), std::string::npos) << LogText();
  EXPECT_TRUE(waits->TimerEnabled(WaitService::TMR_RECORD_ACTION));
  EXPECT_EQ(Count("ReadAndShowFrame(0,4)"), 0u) << "no live stop";
  EXPECT_FALSE(form.Model()("mnuStartRecord").enabled) << "the controls stay disabled for the recording";
}

TEST_F(LiveLoopTest, TheImageTriggerIsArmedOnceThenAfterEachAdjustment) {
  const int16_t base = KGRAB::GetCamParSetBase();
  App().gaCamPar(base, CP_Glintra_active) = 1;
  frameLimit = 12;
  eachFrame = [](int n) {
    if (n == 3) App().gGlintraAdjustState = 1;
  };
  for (const int32_t variant : {0, 1}) {
    SCOPED_TRACE(variant);
    Cam().CamVers.lngCommandVariant = variant;
    requests.clear();
    neighbours->log.calls.clear();
    frameCount = 0;
    form.DoLiveNow(0);
    std::vector<std::string> handOvers = Calls("RoiDataToGlintra(");
    EXPECT_EQ(handOvers, std::vector<std::string>({"RoiDataToGlintra(0)", "RoiDataToGlintra(0)", "RoiDataToGlintra(1)",
                                                   "RoiDataToGlintra(1)", "RoiDataToGlintra(1)", "RoiDataToGlintra(1)",
                                                   "RoiDataToGlintra(2)"}));
    std::vector<std::string> own;
    for (const std::string& r : requests) {
      if (r.rfind("331(", 0) == 0 || r.rfind("313(", 0) == 0 || r.rfind("314(", 0) == 0) own.push_back(r);
    }
    if (variant == 0) {
      EXPECT_EQ(own, std::vector<std::string>({"331(0)", "331(0)"}));
    } else {
      EXPECT_EQ(own, std::vector<std::string>({"331(0)", "331(0)", "314(3)"})) << "type 6: request 314";
    }
    EXPECT_EQ(App().gGlintraAdjustState, 0);
  }
  // Another type selects the profile with 313 (10), then 313 (11); item 13
  // sends no 331.
  Cam().CamVers.CameraType = 2;
  form.Model()("mnuTestIt", ServiceMenu::ITEM_LIVE_WITHOUT_SERIAL).checked = true;
  requests.clear();
  neighbours->log.calls.clear();
  frameCount = 0;
  form.DoLiveNow(0);
  std::vector<std::string> own;
  for (const std::string& r : requests) {
    if (r.rfind("331(", 0) == 0 || r.rfind("313(", 0) == 0 || r.rfind("314(", 0) == 0) own.push_back(r);
  }
  EXPECT_EQ(own, std::vector<std::string>({"313(10)", "313(11)"}));
  EXPECT_EQ(Calls("RoiDataToGlintra(").size(), 5u) << "the adjustment's samples all the same";
}

TEST_F(LiveLoopTest, TheInputLabelsFollowEachFrameWhileTheirMenuIsChecked) {
  form.Model()("mnuDisplayPpin").checked = true;
  neighbours->setup.adFactor = 0.5;
  neighbours->setup.adOffset = 1;
  neighbours->setup.adUnit = "V";
  neighbours->setup.adFormat = "0.00";
  eachFrame = [](int) {
    Readout().gDigitalInputs = 5;
    Readout().gAnalogInput = 100;
  };
  frameLimit = 1;
  form.DoLiveNow(0);
  EXPECT_EQ(form.Model()("lblDigStatus").caption, "D:1010");
  EXPECT_EQ(form.Model()("lblAnalogStatus").caption, "A:51.00 V");
}

// On the window: each live frame's inputs are on the screen by the next
// frame, a text that stays as it is as well.
TEST_F(LiveLoopTest, TheWindowShowsEachFramesInputs) {
  form.Load();
  form.Show(nullptr);
  QWidget* window = form.Widget();
  ASSERT_NE(window, nullptr);
  form.Model()("mnuDisplayPpin").checked = true;
  const int inputs[] = {1, 2, 2, 3, 4};
  std::vector<std::string> shown;
  eachFrame = [&](int n) {
    if (n > 1) shown.push_back(qv::ui::testing::Text(window, "lblDigStatus").toStdString());
    Readout().gDigitalInputs = inputs[n - 1];
  };
  frameLimit = 5;
  form.DoLiveNow(0);
  shown.push_back(qv::ui::testing::Text(window, "lblDigStatus").toStdString());
  EXPECT_EQ(shown, std::vector<std::string>({"D:1110", "D:1101", "D:1101", "D:1100", "D:1011"}));
  form.Unload();
}

TEST_F(LiveLoopTest, TheInputTexts) {
  struct Case {
    int32_t subKind, value;
    const char* text;
  };
  for (const Case& c : {Case{0, 0, "D:1111"}, Case{0, 5, "D:1010"}, Case{0, 15, "D:0000"}, Case{1, 8, "D:0"},
                        Case{2, 7, "D:1"}}) {
    SCOPED_TRACE(c.value);
    Cam().CamVers.lngSubKind = c.subKind;
    EXPECT_EQ(form.FormatDigInput(c.value), c.text);
  }
  neighbours->setup.adFactor = 0.5;
  neighbours->setup.adOffset = 1;
  neighbours->setup.adUnit = "V";
  neighbours->setup.adFormat = "0.00";
  Cam().CamVers.lngSubKind = 0;
  EXPECT_EQ(form.FormatAnalogInput(100), "A:51.00 V");
  Cam().CamVers.lngSubKind = 2;
  EXPECT_EQ(form.FormatAnalogInput(100), "");
}

TEST_F(LiveLoopTest, ASecondLiveClickWhileLiveRunsStartsNoSecondLoop) {
  eachFrame = [this](int n) {
    if (n == 1) form.imgLive_Click();
  };
  frameLimit = 3;
  form.imgLive_Click();
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(frameCount, 3);
  EXPECT_FALSE(form.Model().mbolLiveClickBusy);
}

TEST_F(LiveLoopTest, ClosingTheWindowDuringLiveEndsTheLoopThenTheProgram) {
  eachFrame = [](int n) {
    if (n == 2) {
      App().gbolfrmMainLoaded = 0;
      App().gActionState = ACTION_IDLE;
    }
  };
  form.DoLiveNow(0);
  EXPECT_EQ(frameCount, 2);
  EXPECT_EQ(ends, 1);
  EXPECT_NE(LogText().find("exit "), std::string::npos) << "the exit path ran";
}

// The interface stops answering while the loop waits inside an exchange
// with the camera (the status read after a failed frame): the library's
// write returns only when its gate opens. Stop clicked meanwhile ends live
// at once, the write left to end on its thread; the next exchange waits
// for it.
struct StoppedInterface {
  static inline std::mutex lock;
  static inline std::condition_variable changed;
  static inline bool open = false;
  static inline std::atomic<bool> entered{false};
  static inline std::atomic<bool> left{false};
  static inline std::function<void()> onEnter;

  static int32_t Write(void*, char*, uint32_t*, uint32_t) {
    if (!entered.exchange(true) && onEnter) onEnter();
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [] { return open; });
    left = true;
    return -1;
  }
  static void Open() {
    std::lock_guard<std::mutex> hold(lock);
    open = true;
    changed.notify_all();
  }
};

void PostToWindowThread(std::function<void()> work) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

// `passes` events, each posted by the one before; the last runs `last`.
void PostChain(int passes, std::function<void()> last) {
  PostToWindowThread([passes, last = std::move(last)]() mutable {
    if (passes <= 1) {
      last();
    } else {
      PostChain(passes - 1, std::move(last));
    }
  });
}

TEST_F(LiveLoopTest, StopInsideAnExchangeWithAnInterfaceThatDoesNotAnswerEndsLiveAtOnce) {
  QtWaitService qt;
  CamControl::InstallWaitService(&qt);
  QCoreApplication::processEvents();
  StoppedInterface::open = false;
  StoppedInterface::entered = false;
  StoppedInterface::left = false;
  auto chainEnded = std::make_shared<bool>(false);
  StoppedInterface::onEnter = [this, chainEnded] {
    // From the library's thread: the click reaches the window thread as
    // the user's would. Were live not to end there, the chain behind it
    // would open the gate.
    PostToWindowThread([this, chainEnded] {
      form.imgStop_Click();
      PostChain(50, [chainEnded] {
        StoppedInterface::Open();
        *chainEnded = true;
      });
    });
  };
  FlatApis::OverrideForTest("SerBridge", "clSerialWriteStdCall", reinterpret_cast<void*>(&StoppedInterface::Write));
  script = {kTimeout};
  form.DoLiveNow(0);
  const bool stillInside = StoppedInterface::entered && !StoppedInterface::left;
  EXPECT_TRUE(StoppedInterface::entered) << "the status read after the failed frame wrote to the camera";
  EXPECT_TRUE(stillInside) << "live ended only when the library's write returned";
  EXPECT_EQ(frameCount, 1);
  EXPECT_EQ(App().gActionState, ACTION_IDLE);
  EXPECT_FALSE(form.Model()("lblStatus").visible) << "status cleared";
  EXPECT_TRUE(qt.AbandonedCallRuns() || !stillInside);
  // No retry of the status read and no reconnection behind the write given
  // up (the reconnection's calls would wait for the library it holds).
  EXPECT_EQ(Count("OpenGrabber("), 0u);
  // The next exchange starts once the interface has let the write go.
  PostToWindowThread([] { StoppedInterface::Open(); });
  bool afterIt = false;
  FlatApis::OverrideForTest("SerBridge", "clSerialWriteStdCall", nullptr);
  EXPECT_TRUE(qt.RunBlocking([&afterIt] { afterIt = StoppedInterface::left.load(); }, true));
  EXPECT_TRUE(afterIt);
  while (!*chainEnded) QCoreApplication::processEvents();  // nothing left for the next test
  StoppedInterface::onEnter = {};
  CamControl::InstallWaitService(waits.get());
}

TEST_F(LiveLoopTest, TheToolbarCommands) {
  // mnuLive checked stops live; the stop button clears the keyboard's
  // auto-save.
  App().gActionState = ACTION_LIVE;
  form.Model()("mnuLive").checked = true;
  form.mnuLive_Click();
  EXPECT_EQ(App().gActionState, ACTION_IDLE);
  form.Model().gbolKeyAutoSave = true;
  form.imgStop_Click();
  EXPECT_FALSE(form.Model().gbolKeyAutoSave);
  // Record: the start timer armed once.
  form.imgStartRecord_Click();
  form.imgStartRecord_Click();
  EXPECT_TRUE(waits->TimerEnabled(WaitService::TMR_RECORD_ACTION));
  EXPECT_EQ(waits->TimerInterval(WaitService::TMR_RECORD_ACTION), 50);
}

TEST_F(LiveLoopTest, TheStopItemMarksARecordingAndTheRecordButtonAsksTheDiskFirst) {
  App().gActionState = ACTION_RECORD;
  App().recordingFlag = 0;
  form.imgStop_Click();
  EXPECT_EQ(App().recordingFlag, 0) << "the stop button marks nothing";
  App().gActionState = ACTION_RECORD;
  form.mnuStop_Click();
  EXPECT_EQ(App().recordingFlag, -1) << "the stop item marks the recording";
  EXPECT_EQ(App().gActionState, ACTION_IDLE);
  // Auto-save on: a disk that holds the recording less than twice starts
  // nothing; one that holds it often arms the start.
  neighbours->files.SetAutoSaveMode(1);
  DeclaretionsMod::SetFreeSpaceSourceForTest([](const std::string&) { return int64_t{1000}; });
  ExpectBox(QString::fromStdString(LangText(397)), 1);
  form.imgStartRecord_Click();
  EXPECT_FALSE(waits->TimerEnabled(WaitService::TMR_RECORD_ACTION));
  DeclaretionsMod::SetFreeSpaceSourceForTest([](const std::string&) { return int64_t{1} << 40; });
  form.imgStartRecord_Click();
  EXPECT_TRUE(waits->TimerEnabled(WaitService::TMR_RECORD_ACTION));
  DeclaretionsMod::SetFreeSpaceSourceForTest({});
}

}  // namespace
