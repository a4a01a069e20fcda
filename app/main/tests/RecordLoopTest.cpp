// The main window's recording loop against the emulated camera 7500 behind
// the test serial library, on the camera's virtual clock: the loop's own
// requests start the recording in the camera, its trigger (Trigger() or the
// trigger-at fault) ends it, and the silent and short faults make requests
// fail. The frame read-out, trigger and files modules are the recording
// neighbours; the loop's camera calls are told to the test as they go.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "AppState.h"
#include "CamState.h"
#include "log/LogFlags.h"
#include "log/WriteLog.h"
#include "readout/FramesState.h"
#include "record/RecordLoop.h"
#include "servicemenu/ServiceMenu.h"
#include "testing/UiTest.h"
#include "tests/RecordFixture.h"
#include "window/frmMain.h"

namespace {

constexpr int16_t kItemNoFrameRate = 18;

class RecordLoopTest : public RecordFixture {
 protected:
  // The mode-5 recording: the trigger at frame 20 of each sequence, 40
  // frames after it.
  void TriggerMode() {
    App().gintRecordingMode = 5;
    Cam().CamVers.lngTrailerCount = 40;
    ASSERT_TRUE(camera->ApplyFault("trigger-at=20"));
  }
  std::string Log() const { return LogText(); }
  // The camera's status word with the address word and recording state.
  static std::string StatusWord(unsigned state) {
    char word[16];
    std::snprintf(word, sizeof word, "%08X", (static_cast<unsigned>(Cam().CamVers.lngMemoryConfig) & ~3u) | state);
    return word;
  }
  int16_t Status() { return form.Model().lastStatusCode; }
};

TEST_F(RecordLoopTest, ModeZeroStartsThenPollsUntilTheCameraStopsAndReadsTheRecordingBack) {
  struct Case {
    bool noFrameRate;
    const char* start;
  } cases[] = {
      {false, "200 317(0) status word 316(0) write pointer 220 225(1,1636) 226 220"},
      {true, "200 317(0) status word write pointer 220 225(1,1636) 226 220"},
  };
  App().gintRecordingMode = 0;
  neighbours->setup.cameraWindowLoaded = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    calls.clear();
    neighbours->log.calls.clear();
    form.Model()("mnuTestIt", kItemNoFrameRate).checked = c.noFrameRate;
    TriggerAfterPolls(3);
    EXPECT_EQ(form.DoRecordNow(), ACTION_RECORD);
    EXPECT_EQ(Text(Collapse(calls, {"220", "217"})),
              std::string(c.start) + " turns 220 memory status 224 206 220 write pointer");
    EXPECT_EQ(form.CurrentFrame(), 1);
    EXPECT_EQ(form.Model().glngCameraRecordState, 0);
    EXPECT_EQ(Status(), 1);
    EXPECT_EQ(Calls("chkLowLight("), (std::vector<std::string>{"chkLowLight(0,3)"})) << "told to ignore the change";
  }
}

TEST_F(RecordLoopTest, FramesAreReadWhileRecordingOnlyWithDisplayRecordButTheNumberCounts) {
  App().gintRecordingMode = 0;
  for (bool display : {false, true}) {
    SCOPED_TRACE(display);
    calls.clear();
    neighbours->log.calls.clear();
    App().gLogFlags = display ? LOG_CAMERA | FLAG_DISPLAY_RECORD : LOG_CAMERA;
    neighbours->frames.retryResult = 0;
    std::string shown;
    waits->WhenDoEvents([this] { return Told("217") >= 6; }, [&] {
      shown = form.FrameNumberCaption();
      camera->Trigger();
    });
    form.DoRecordNow();
    EXPECT_GT(std::stoi(shown), 0);
    EXPECT_EQ(Count("ReadFrameRetry(") > 0, display);
  }
}

// Image-marker and information-field errors counted before belong to
// earlier frames: a recording starts without them.
TEST_F(RecordLoopTest, ARecordingStartsWithTheFrameErrorsCleared) {
  App().gintRecordingMode = 0;
  Readout().gMarkerErrorCount = 3;
  TriggerAfterPolls(3);
  form.DoRecordNow();
  EXPECT_EQ(Readout().gMarkerErrorCount, 0);
  EXPECT_EQ(Count("ResetImageInfoChecks"), 1u);
}

TEST_F(RecordLoopTest, ModeFiveArmsAfterTheOptionsAndPollsUntilTheStateIsZero) {
  TriggerMode();
  auto& vers = Cam().CamVers;
  vers.bolOptionSB = -1;
  vers.bolOptionSD = -1;
  vers.dblVersion2 = 4.5;
  vers.bolStandby = -1;
  ExpectBox(QString::fromStdString(LangText(431)), 1);
  EXPECT_EQ(form.DoRecordNow(), ACTION_RECORD);
  const Seq turn = {"220", "217", "217"};
  EXPECT_EQ(Text(Collapse(calls, turn)),
            "200 317(0) status word 316(0) 341(1) 342(0) 225(1,1636) 238(0,40) 227 turns 217 memory status 224 206 "
            "220 write pointer 341(0)");
  EXPECT_EQ(vers.bolStandby, 0) << "the standby option is cleared";
  EXPECT_EQ(vers.lngTrailerCount, 40) << "restored";
}

TEST_F(RecordLoopTest, ACameraRecordingAfterItsTriggerIsTakenOverWithoutStartRequests) {
  TriggerMode();
  camera->StartRecordingAtConnect();
  // It answers as in its trailer for three polls, then ends.
  ASSERT_TRUE(camera->ApplyFault("replace=z1:" + StatusWord(3)));
  waits->WhenDoEvents([this] { return Told("217") >= 3; },
                      [this] {
                        camera->SetFaults({});
                        camera->Trigger();
                      });
  EXPECT_EQ(form.DoRecordNow(), ACTION_RECORD);
  const std::string text = Text(Collapse(calls, {"220", "217", "217"}));
  EXPECT_EQ(text.rfind("200 317(0) status word 204 221 241 turns", 0), 0u) << text;
  for (const char* start : {"225", "226", "227", "316(0)"}) {
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(start, 0) == 0; }),
              0)
        << start;
  }
}

TEST_F(RecordLoopTest, AnOperatorStopRearmsByModeAndProfile) {
  struct Case {
    int16_t mode;
    int32_t profile;
    bool abortAsked;
    const char* rearm;
  } cases[] = {
      {0, 0, false, "229(0,1)"},
      {5, 0, false, "228"},
      {5, 1, false, "228"},
      {5, 1, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.profile) + (c.abortAsked ? " abort" : ""));
    calls.clear();
    App().gintRecordingMode = c.mode;
    Cam().CamVers.lngCommandVariant = c.profile;
    Cam().CamVers.lngTrailerCount = c.mode == 5 ? 40 : 0;
    waits->WhenDoEvents([this] { return Told("217") >= 4; },
                        [this, c] {
                          if (c.abortAsked) {
                            form.DoAbortRecording(1);
                          } else {
                            form.mnuStop_Click();
                          }
                          camera->Trigger();  // the camera comes to rest
                        });
    EXPECT_EQ(form.DoRecordNow(), ACTION_IDLE);
    EXPECT_EQ(Told("229(0,1)"), c.rearm == std::string("229(0,1)") ? 1 : 0);
    EXPECT_EQ(Told("228"), c.rearm == std::string("228") ? 1 : 0);
    EXPECT_NE(Log().find("---- recording loop stopped by operator! ----"), std::string::npos);
    EXPECT_EQ(Told("224"), 1) << "read back";
    camera->SetFaults({});
  }
}

TEST_F(RecordLoopTest, TheRestLoopGivesUpAfterFourTurnsWithoutProgress) {
  App().gintRecordingMode = 0;
  // The camera goes on saying it records, at one place.
  waits->WhenDoEvents([this] { return Told("217") >= 3; },
                      [this] {
                        ASSERT_TRUE(camera->ApplyFault("replace=z1:" + StatusWord(1)));
                        ASSERT_TRUE(camera->ApplyFault("replace=z4:00000400"));
                        form.mnuStop_Click();
                      });
  form.DoRecordNow();
  const auto stop = std::find(calls.begin(), calls.end(), "229(0,1)");
  ASSERT_NE(stop, calls.end());
  const Seq rest(stop + 1, calls.end());
  // The first try after the re-arm, four turns without progress, two more
  // positions and the read-back.
  Seq expected = {"217"};
  for (int turn = 0; turn < 4; ++turn) expected.insert(expected.end(), {"217", "memory status", "220", "217"});
  expected.insert(expected.end(), {"217", "217", "memory status", "224"});
  EXPECT_EQ(Text(Seq(rest.begin(), rest.begin() + std::min(rest.size(), expected.size()))), Text(expected));
}

// A camera that goes on writing after the operator's stop (its position
// moves at every turn) never comes to rest: the wait for it ends after its
// limit, says so, and the recording ends with its read-back. A close during
// the wait is refused, as the recording is still being finished; the
// program then ends after the recording, and a close after it goes through.
TEST_F(RecordLoopTest, TheRestWaitEndsAfterItsLimitWhenTheCameraGoesOnWriting) {
  modWritelog::SetCounterSource([this] { return clock->Now() / 1000; }, 1000000);
  // A limit of 1 s in place of the program's 30 s, for the test's time.
  constexpr int32_t kLimitMs = 1000;
  RecordLoop::SetRestWaitLimitForTest(kLimitMs);
  struct Reset {
    ~Reset() { RecordLoop::SetRestWaitLimitForTest(0); }
  } reset;
  App().gintRecordingMode = 0;
  const int64_t limitNs = int64_t{kLimitMs} * nvi::kNsPerMs;
  int64_t stopped = -1;
  nvi::EmuCameraMark atStop;
  int16_t firstClose = 0;
  bool cameraStopped = false;
  waits->WhenDoEvents([this] { return Told("217") >= 3; },
                      [&] {
                        ASSERT_TRUE(camera->ApplyFault("keep-writing"));
                        form.mnuStop_Click();
                        stopped = clock->Now();
                        atStop = camera->Mark();
                        waits->WhenDoEvents([&] { return Told("229(0,1)") == 1 && Told("217") >= 20; },
                                            [&] {
                                              form.Form_QueryUnload(firstClose, 0);
                                              // Should the wait not end by itself, the camera comes to
                                              // rest long after its limit.
                                              waits->WhenDoEvents([&] { return clock->Now() - stopped > 4 * limitNs; },
                                                                  [&] {
                                                                    cameraStopped = true;
                                                                    camera->SetFaults({});
                                                                    camera->Trigger();
                                                                  });
                                            });
                      });
  form.DoRecordNow();
  std::set<std::string> positions;
  for (const auto& step : camera->Since(atStop))
    if (step.command == "z4") positions.insert(step.reply);
  EXPECT_GT(positions.size(), 20u) << "the camera went on writing";
  EXPECT_FALSE(cameraStopped) << "the wait ended only when the camera came to rest";
  EXPECT_GE(clock->Now() - stopped, limitNs);
  EXPECT_LT(clock->Now() - stopped, limitNs + 2000 * nvi::kNsPerMs);
  EXPECT_NE(Log().find("camera did not come to rest"), std::string::npos);
  EXPECT_EQ(Told("224"), 1) << "read back";
  EXPECT_EQ(firstClose, -1) << "refused while the recording ends";
  EXPECT_EQ(ends, 1) << "the closed window's program ends after the recording";
  EXPECT_EQ(form.Model().glngCameraRecordState, 0);
  int16_t secondClose = 0;
  form.Form_QueryUnload(secondClose, 0);
  EXPECT_EQ(secondClose, 0);
}

TEST_F(RecordLoopTest, ASilencedCameraEndsTheTriggerLoopWithOneReconnectionOrAfterTheCardsWait) {
  struct Case {
    bool sdCard;
    int reconnections;
    int16_t status;
  } cases[] = {{false, 1, 3}, {true, 0, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sdCard ? "SD card" : "no SD card");
    calls.clear();
    neighbours->log.calls.clear();
    TriggerMode();
    ASSERT_TRUE(camera->ApplyFault("trigger-at=0"));
    Cam().CamVers.bolAutoSaveToSd = c.sdCard ? -1 : 0;
    waits->WhenDoEvents([this] { return Told("217") >= 4; }, [this] { ASSERT_TRUE(camera->ApplyFault("silent")); });
    const size_t sleeps = waits->Sleeps().size();
    const int16_t result = form.DoRecordNow();
    // With the card the writing window's answer (0) is the last state.
    if (!c.sdCard) EXPECT_LT(result, 0) << Text(calls);
    EXPECT_EQ(Told("reconnect"), c.reconnections);
    EXPECT_NE(Log().find("abort recordloop, permanent error = "), std::string::npos);
    EXPECT_EQ(Status(), c.status);
    const std::vector<uint32_t> slept(waits->Sleeps().begin() + static_cast<long>(sleeps), waits->Sleeps().end());
    EXPECT_EQ(std::count(slept.begin(), slept.end(), 2500u) > 0, c.sdCard);
    camera->SetFaults({});
    camera->Trigger();  // the camera ends its recording
    clock->AdvanceTo(clock->Now() + 1000 * nvi::kNsPerMs);
    Cam().CamVers.bolAutoSaveToSd = 0;
  }
}

// State reads that fail in a row: three are borne, the fourth reconnects the
// camera (once) and the loop goes on to the recording's end. Only the state
// reads (220) of the silenced stretch go unanswered.
TEST_F(RecordLoopTest, ThreeFailedStateReadsAreBorneAndTheFourthReconnects) {
  for (int failures : {3, 4}) {
    SCOPED_TRACE(std::to_string(failures) + " failed state reads");
    calls.clear();
    neighbours->log.calls.clear();
    TriggerMode();
    ASSERT_TRUE(camera->ApplyFault("trigger-at=0"));
    int unanswered = 0, answeredAfter = 0;
    RecordLoop::SetCallTapForTest([&, failures](const std::string& call) {
      calls.push_back(call);
      if (Told("217") < 4) return;
      nvi::EmuCameraFaults faults = camera->Faults();
      faults.silent = call == "220" && unanswered < failures;
      if (faults.silent) ++unanswered;
      if (call == "217" && unanswered == failures) ++answeredAfter;
      camera->SetFaults(faults);
    });
    waits->WhenDoEvents([&] { return answeredAfter >= 2; }, [this] { camera->Trigger(); });
    form.DoRecordNow();
    RecordLoop::SetCallTapForTest([this](const std::string& call) { calls.push_back(call); });
    EXPECT_EQ(unanswered, failures);
    EXPECT_EQ(Told("reconnect"), failures > 3 ? 1 : 0) << Text(calls);
    EXPECT_EQ(Log().find("abort recordloop, permanent error = "), std::string::npos);
    EXPECT_GE(answeredAfter, 2) << "the loop polled on after the failures";
    camera->SetFaults({});
    camera->Trigger();
    clock->AdvanceTo(clock->Now() + 1000 * nvi::kNsPerMs);
  }
}

// After the recording the camera's memory is the frame source with the
// frames of the recording's layout, so that play, stepping, Save AVI and the
// bitmap series find them; the count stays for a later switch back to it.
TEST_F(RecordLoopTest, TheRecordingsLayoutGivesTheFrameSourceItsFrames) {
  App().gintRecordingMode = 0;
  Readout().gSourceFrameCount = 0;
  Readout().gCameraFrameCount = 0;
  neighbours->trigger.imageInfoFrames = 20;
  TriggerAfterPolls(3);
  EXPECT_EQ(form.DoRecordNow(), ACTION_RECORD);
  EXPECT_EQ(Readout().gSourceFrameCount, 20);
  EXPECT_EQ(Readout().gCameraFrameCount, 20);
  EXPECT_EQ(Readout().gSourceFirstFrame, 1);
}

TEST_F(RecordLoopTest, AfterTheRecordingItsTriggerFrameIsShownOverTheRecordedFrames) {
  TriggerMode();
  Readout().gReferenceFrame = 20;
  App().cutRangeFrom = 5000;
  App().cutRangeTo = 5000;
  EXPECT_EQ(form.DoRecordNow(), ACTION_RECORD);
  EXPECT_EQ(form.CurrentFrame(), 20);
  EXPECT_EQ(Count("ReadAndShowFrame(20,1)"), 1u) << "that frame shown";
  EXPECT_NE(Log().find("set lngRefFrame =  20"), std::string::npos);
  EXPECT_EQ(form.Model().glngCameraRecordState, 0);
  EXPECT_LE(App().cutRangeTo, form.FrameSliderMax());
  EXPECT_EQ(App().cutRangeFrom, 1);
}

}  // namespace
