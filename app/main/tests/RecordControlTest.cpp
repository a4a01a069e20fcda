// The main window's recording chain against the emulated camera 7500: the
// start timer, its tick after live mode, the repeated recording with the
// automatic save, the abort bookkeeping, the recording log lines and a close
// while recording. Each recording is the real loop; the camera triggers
// itself at frame 5 of every sequence.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AppState.h"
#include "CamState.h"
#include "FilesState.h"
#include "TriggerState.h"
#include "record/RecordControl.h"
#include "requests/CameraRequest.h"
#include "requests/RequestObserver.h"
#include "servicemenu/ServiceMenu.h"
#include "testing/UiTest.h"
#include "tests/RecordFixture.h"
#include "window/frmMain.h"

namespace {

// Drives the main window's recording chain through its own entry points. StartRecordTimer arms the
// record timer, DoEvents lets it fire, and the recording loop then reports its camera calls to
// `calls`. Tests read progress from there: "200" marks a recording begun, "217" a position poll.
// Hooks given to WhenDoEvents act in the middle of a recording, and RunUntil pumps messages until
// the chain has settled. SetUp lets the camera trigger at frame 5, so recordings end by themselves
// unless a test replaces that fault.
class RecordControlTest : public RecordFixture {
 protected:
  void SetUp() override {
    RecordFixture::SetUp();
    ASSERT_TRUE(camera->ApplyFault("trigger-at=5"));
  }
  void TearDown() override {
    // The observer captures this fixture, so it is removed here, even after a test that left early
    // on a failed ASSERT.
    CamControl::SetRequestObserverForTest({});
    RecordFixture::TearDown();
  }
  // Runs the message loop until `done` holds (at most 20 s of virtual time).
  bool RunUntil(const std::function<bool()>& done) {
    const int64_t end = waits->NowMs() + 20000;
    while (!done() && waits->NowMs() < end) CamControl::Waits().DoEvents();
    // Asks once more, so a condition met by the very last DoEvents still counts.
    return done();
  }
  // Also true before anything was requested, so waiting tests pair it with a recording count or
  // another sign that the chain has run.
  bool ChainIdle() {
    const auto& m = form.Model();
    return !m.mbolRecordStartPending && !m.mbolRecordActionBusy;
  }
  // The memory requests from now on, "231(2,15)" with their values.
  void ObserveMemoryRequests() {
    CamControl::SetRequestObserverForTest([this](const CamControl::ObservedRequest& r) {
      if (!r.memory) return;
      // Both values are left out only when both are zero: request 238 with 0 and 0 becomes "238",
      // request 231 with 2 and 15 becomes "231(2,15)".
      memory.push_back(r.argument == 0 && r.value2 == 0 ? std::to_string(r.request)
                                                        : std::to_string(r.request) + "(" +
                                                              std::to_string(r.argument) + "," +
                                                              std::to_string(r.value2) + ")");
    });
  }
  std::vector<std::string> memory;
};

TEST_F(RecordControlTest, AStartRequestArmsTheTimerUnlessPendingOrRefused) {
  auto& m = form.Model();
  form.StartRecordTimer();
  EXPECT_TRUE(waits->TimerEnabled(WaitService::TMR_RECORD_ACTION));
  EXPECT_EQ(waits->TimerInterval(WaitService::TMR_RECORD_ACTION), 50);
  EXPECT_TRUE(m.mbolRecordStartPending);

  // Cleared by hand, so that the flag staying false below shows that the refused request did not
  // set it.
  m.mbolRecordStartPending = false;
  m.mbolRecordActionBusy = true;
  Trig().messe.gbolMesseRecordLoop = -1;
  ExpectBox("Bitte erst die Aufnahmeschleife beenden!", 1);
  form.StartRecordTimer();
  EXPECT_FALSE(m.mbolRecordStartPending);
  // Both conditions of the second case are undone, leaving the camera setup as the reason for the
  // next refusal.
  m.mbolRecordActionBusy = false;
  Trig().messe.gbolMesseRecordLoop = 0;

  App().gbolCamSetupAssigning = -1;
  form.StartRecordTimer();
  EXPECT_FALSE(m.mbolRecordStartPending);
  EXPECT_NE(LogText().find("--- suppress start recording while camera setup is in progress ---"), std::string::npos);
}

TEST_F(RecordControlTest, RecordDuringLiveEndsLiveAndRecordsOnALaterTick) {
  int liveFrames = 0;
  neighbours->frames.onReadAndShowFrame = [&](int32_t, int16_t command) {
    if (command != FC_LIVE_NEXT) return;
    if (++liveFrames == 2) form.StartRecordTimer();
    // A way out if the request fails to end live mode: the test then fails on the frame count
    // instead of looping on.
    if (liveFrames > 50) App().gActionState = ACTION_IDLE;
    for (int i = 0; i < 60; ++i) CamControl::Waits().DoEvents();  // the read-out's waits yield
  };
  form.DoLiveNow(0);
  // The handler would also be called for frames read during the recording, and it holds references
  // to this test's locals.
  neighbours->frames.onReadAndShowFrame = {};
  EXPECT_EQ(liveFrames, 2) << "live ends at its next turn";
  EXPECT_EQ(Recordings(), 0);
  const int64_t liveEnd = waits->NowMs();
  int64_t recordStart = 0;
  waits->WhenDoEvents([this] { return Recordings() > 0; }, [&] { recordStart = waits->NowMs(); });
  ASSERT_TRUE(RunUntil([this] { return Recordings() == 1 && ChainIdle(); }));
  EXPECT_GE(recordStart - liveEnd, 1);
  // The timer's 50 ms interval plus 10 ms of slack. The lower bound of 1 ms shows the recording
  // did not start in the same moment live mode ended.
  EXPECT_LE(recordStart - liveEnd, 60);
}

TEST_F(RecordControlTest, TwoRequestsWithinFiftyMillisecondsRecordOnce) {
  form.StartRecordTimer();
  for (int i = 0; i < 20; ++i) CamControl::Waits().DoEvents();
  form.StartRecordTimer();
  ASSERT_TRUE(RunUntil([this] { return Recordings() == 1 && ChainIdle(); }));
  // RunUntil returns as soon as the first recording is finished; these further turns give a
  // wrongly armed second one the chance to show up.
  for (int i = 0; i < 500; ++i) CamControl::Waits().DoEvents();
  EXPECT_EQ(Recordings(), 1);
  EXPECT_FALSE(waits->TimerEnabled(WaitService::TMR_RECORD_ACTION));
}

TEST_F(RecordControlTest, AutoSaveRepeatsTriggerModeRecordingsUntilStoppedAndSwitchesItselfOff) {
  struct Case {
    int16_t mode;
    bool multi;
    int recordings;
    int16_t autoSaveAfter;
  } cases[] = {{5, true, 3, 1}, {5, false, 3, 0}, {0, false, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.multi ? " multi" : ""));
    calls.clear();
    neighbours->log.calls.clear();
    App().gintRecordingMode = c.mode;
    Cam().CamVers.lngTrailerCount = c.mode == 5 ? 10 : 0;
    neighbours->files.autoSaveMode = 1;
    FilesMod().AutoSaveParam.bolMultiAutoSave = c.multi;
    // Counts start afresh for each case because `calls` was cleared. The mode 0 case makes a
    // single recording and so never reaches this stop.
    waits->WhenDoEvents([this] { return Recordings() >= 3 && Told("217") > 0; }, [this] { form.mnuStop_Click(); });
    form.StartRecordTimer();
    // Relies on the chain not looking idle between repeated recordings; otherwise the wait would
    // end after the first one.
    ASSERT_TRUE(RunUntil([this] { return Recordings() > 0 && ChainIdle(); }));
    EXPECT_EQ(Recordings(), c.recordings);
    EXPECT_EQ(neighbours->files.autoSaveMode, c.autoSaveAfter);
    EXPECT_EQ(Count("SaveAutoSaveParam(17)"), c.autoSaveAfter == 0 ? 1u : 0u);
    EXPECT_EQ(Count("SaveAutoSaveParam(5)"), 1u) << "the last save's place is the file dialog's";
  }
}

TEST_F(RecordControlTest, TheDemonstrationLoopPlaysEachRecordingBackAndRecordsAgainUntilSwitchedOff) {
  App().gintRecordingMode = 0;
  auto& messe = Trig().messe;
  messe.gbolMesseRecordLoop = -1;
  const auto playing = [this](int recordings) {
    return [this, recordings] { return Recordings() >= recordings && App().gActionState == ACTION_PLAY_FORWARD; };
  };
  // A key ends the first playback; the window is switched off in the second.
  waits->WhenDoEvents(playing(1), [&, playing] {
    messe.gbolMessePlaying = 0;
    waits->WhenDoEvents(playing(2), [&] { messe.gbolMesseRecordLoop = 0, messe.gbolMessePlaying = 0; });
  });
  form.StartRecordTimer();
  ASSERT_TRUE(RunUntil([&] { return messe.gbolMesseRecordLoop == 0 && ChainIdle(); }));
  EXPECT_EQ(Recordings(), 2);
  EXPECT_FALSE(waits->TimerEnabled(WaitService::TMR_RECORD_ACTION));
  EXPECT_EQ(form.Model().mintMesseCycle, 0);
  EXPECT_EQ(App().gActionState, ACTION_IDLE);
}

TEST_F(RecordControlTest, AnAbortAskedDuringARecordingIsReportedUntilItsEndOrForgotten) {
  App().gintRecordingMode = 0;
  // Command 4 only asks: 1 means no abort is noted, 0 means one is.
  EXPECT_EQ(form.DoAbortRecording(4), 1);
  form.DoAbortRecording(1);
  EXPECT_EQ(form.DoAbortRecording(4), 1) << "no recording active: nothing to abort";
  // Commands 2 and 3 each forget a noted abort. The state is set to ACTION_RECORD by hand, without
  // a real recording: command 1 answers 2 and sets the state to idle, command 4 then gives 0, and
  // after the end command 1 again.
  for (int32_t end : {2, 3}) {
    SCOPED_TRACE(end);
    App().gActionState = ACTION_RECORD;
    EXPECT_EQ(form.DoAbortRecording(0), 2);
    EXPECT_EQ(form.DoAbortRecording(1), 2);
    EXPECT_EQ(App().gActionState, ACTION_IDLE);
    EXPECT_EQ(form.DoAbortRecording(4), 0);
    form.DoAbortRecording(end);
    EXPECT_EQ(form.DoAbortRecording(4), 1);
  }
  neighbours->files.autoSaveState = 7;
  form.DoAbortRecording(2);
  form.DoAbortRecording(1);
  EXPECT_EQ(neighbours->files.autoSaveState, 0) << "an automatic save that waits is called off";
}

TEST_F(RecordControlTest, TheRecordLogWritesOnlyWithTheImageMarkerChecks) {
  // The unchecked pass comes first, so the log it searches cannot yet hold lines from the checked
  // pass.
  for (bool item : {false, true}) {
    SCOPED_TRACE(item);
    form.Model()("mnuTestIt", ServiceMenu::ITEM_CHECK_IMAGE_MARKER).checked = item;
    App().gstrCameraDisplayName = "cam";
    form.writeRecordLog(0);
    form.writeRecordLog(1);
    form.writeRecordLog(2);
    const std::string log = LogText();
    const size_t start = log.find("Start recording, cam #");
    EXPECT_EQ(start != std::string::npos, item) << log;
    if (!item) continue;
    EXPECT_NE(log.find(" MAC-Adresse: ", start), std::string::npos);
    EXPECT_NE(log.find(", firmware: ", start), std::string::npos);
    EXPECT_NE(log.find("left/top="), std::string::npos);
    EXPECT_NE(log.find("End recording, camera temp = "), std::string::npos);
  }
}

TEST_F(RecordControlTest, ACloseWhileRecordingInTriggerModeStopsTheCameraAndTheChainEndsTheProgram) {
  App().gintRecordingMode = 5;
  Cam().CamVers.lngTrailerCount = 10;
  // Replaces the fixture's trigger at frame 5, which could end the recording before the close at
  // the fourth poll.
  ASSERT_TRUE(camera->ApplyFault("trigger-at=0"));
  int16_t cancel = 0;
  waits->WhenDoEvents([this] { return Told("217") >= 4; },
                      [&] {
                        // Observed only around the close, so `memory` holds the requests the close
                        // itself makes and none from the recording loop.
                        ObserveMemoryRequests();
                        form.Form_QueryUnload(cancel, 0);
                        CamControl::SetRequestObserverForTest({});
                      });
  form.StartRecordTimer();
  ASSERT_TRUE(RunUntil([this] { return ends > 0; }));
  EXPECT_EQ(cancel, -1) << "the window stays";
  // Must be an ASSERT, since front() on an empty vector is undefined.
  ASSERT_GE(memory.size(), 2u);
  EXPECT_EQ(memory.front(), "238");
  EXPECT_NE(std::find(memory.begin(), memory.end(), "231(2,15)"), memory.end());
  EXPECT_EQ(ends, 1) << "the program ends after the recording's step";
}

// Closing during a recording aborts it (command 1) and keeps the window;
// the chain then ends the program, and a second close after the
// recording's end closes the window.
TEST_F(RecordControlTest, ACloseDuringARecordingKeepsTheWindowAndASecondCloseAfterItsEndCloses) {
  App().gintRecordingMode = 5;
  Cam().CamVers.lngTrailerCount = 10;
  ASSERT_TRUE(camera->ApplyFault("trigger-at=0"));
  int16_t first = 0;
  // Neither answer of command 4, so a hook that never ran cannot pass for an abort asked.
  int32_t abortAsked = -1;
  waits->WhenDoEvents([this] { return Told("217") >= 4; },
                      [&] {
                        form.Form_QueryUnload(first, 0);
                        // Asked right after the close, as the note of an abort is forgotten once
                        // the recording ends.
                        abortAsked = form.DoAbortRecording(4);
                      });
  form.StartRecordTimer();
  ASSERT_TRUE(RunUntil([this] { return ends > 0; }));
  EXPECT_EQ(first, -1) << "the window stays";
  EXPECT_EQ(abortAsked, 0) << "the close asked the abort";
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(form.Model().glngCameraRecordState, 0);
  int16_t second = 0;
  form.Form_QueryUnload(second, 0);
  EXPECT_EQ(second, 0) << "the second close goes through";
}

TEST_F(RecordControlTest, ScreenshotsWhileRecordingAndAfter) {
  form.Load();
  form.Show(nullptr);
  ASSERT_NE(form.Widget(), nullptr);
  App().gintRecordingMode = 5;
  Cam().CamVers.lngTrailerCount = 10;
  // Stays empty if the hook never runs or no picture results, which the check after the recording
  // catches.
  QString during;
  waits->WhenDoEvents([this] { return Told("217") >= 4; },
                      [&] { during = qv::ui::testing::Screenshot(form.Widget(), "frmMain_recording_loop"); });
  form.StartRecordTimer();
  ASSERT_TRUE(RunUntil([this] { return Recordings() > 0 && ChainIdle(); }));
  EXPECT_FALSE(during.isEmpty());
  EXPECT_FALSE(qv::ui::testing::Screenshot(form.Widget(), "frmMain_recorded").isEmpty());
  form.Unload();
}

}  // namespace
