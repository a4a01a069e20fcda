// The main window's shut-down: a close refused while work runs (and that
// work asked to stop), the idle close with its exit path, and File › Exit.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "AppState.h"
#include "CamState.h"
#include "channel/WaitService.h"
#include "exit/EndProgram.h"
#include "testing/CamFixture.h"
#include "testing/FakeForm.h"
#include "testing/VirtualWaitService.h"
#include "window/frmMain.h"

namespace {

// Closes the real main window while the other neighbours record their calls. A close takes two
// steps, as in the running program: Form_QueryUnload may refuse by setting cancel, and Form_Unload
// then does the work. The end of the program is replaced by a counter, so the test process
// survives and tests can tell how often the end was reached.
class ShutdownTest : public CamFixture {
 protected:
  void SetUp() override {
    CamFixture::SetUp();
    // This name is part of the exit lines that the tests search for in the log.
    App().gstrAppExeName = "tachyra";
    App().gbolfrmMainLoaded = -1;
    // The hook captures this fixture, so TearDown has to remove it before the object goes away.
    KGRAB::SetEndProgramHookForTest([this](int) { ++ends; });
    auto& n = *neighbours;
    // Filled by position: the second entry is the main window, the rest stay the fixture's own
    // neighbours.
    InstallNeighbours({&n.camera, &form, &n.trigger, &n.files, &n.frames, &n.setup, &n.picture, &n.service, &n.profile});
  }
  void TearDown() override {
    KGRAB::SetEndProgramHookForTest({});
    CamFixture::TearDown();
  }
  // Counts lines that contain the text anywhere, so "exit tachyra" also matches "file => exit
  // tachyra".
  int Count(const std::string& text) const {
    int n = 0;
    for (const auto& line : LogTexts()) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
  // Matches at the start of a call, so a prefix up to the bracket ignores the arguments.
  int Calls(const std::string& prefix) const {
    int n = 0;
    for (const auto& call : neighbours->log.calls) n += call.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
  // Returns the cancel value: 0 lets the window close, -1 refuses.
  int16_t QueryUnload() {
    int16_t cancel = 0;
    form.Form_QueryUnload(cancel, 0);
    return cancel;
  }

  VirtualWaitService waits;
  frmMain form;
  int ends = 0;
};

TEST_F(ShutdownTest, AnIdleCloseUnloadsStopsTheTimersAndRunsTheExitPathOnce) {
  FakeForm file("frmFile"), camera("frmCamera"), trigger("frmTrigger"), board("frmBoard", false);
  // Three timers must be stopped; the fourth is started as a control that has to keep running.
  for (auto timer : {WaitService::TMR_RECORD, WaitService::TMR_RECORD_ACTION, WaitService::TMR_TIMER1,
                     WaitService::TMR_CAMERA_TEMP}) {
    CamControl::Waits().SetTimer(timer, 100, true);
  }
  ASSERT_EQ(QueryUnload(), 0);
  int16_t cancel = 0;
  form.Form_Unload(cancel);
  EXPECT_EQ(file.calls, std::vector<std::string>{"Unload"});
  EXPECT_EQ(camera.calls, std::vector<std::string>{"Unload"});
  EXPECT_EQ(trigger.calls, std::vector<std::string>{"Unload"});
  EXPECT_TRUE(board.calls.empty()) << "not loaded: left alone";
  for (auto timer : {WaitService::TMR_RECORD, WaitService::TMR_RECORD_ACTION, WaitService::TMR_TIMER1}) {
    EXPECT_FALSE(waits.TimerEnabled(timer)) << timer;
    EXPECT_EQ(waits.TimerInterval(timer), 0) << timer;
  }
  EXPECT_TRUE(waits.TimerEnabled(WaitService::TMR_CAMERA_TEMP)) << "not touched";
  EXPECT_EQ(Count("frmMain QueryUnload"), 1);
  EXPECT_EQ(Count("frmMain unload"), 1);
  EXPECT_EQ(Count("exit tachyra"), 1);
  EXPECT_EQ(Calls("CloseGrabber("), 1);
  EXPECT_EQ(ends, 1);
  form.Form_Unload(cancel);  // the exit path runs once
  EXPECT_EQ(Count("exit tachyra"), 1);
  EXPECT_EQ(Calls("CloseGrabber("), 1);
}

// Each case arranges one kind of running work, then checks the refusal, the request to stop and
// the number of message loop turns. Live gives 2 turns, one from the refusal and one from the idle
// status; the others give 1.
TEST_F(ShutdownTest, ACloseWhileWorkRunsAsksItToStopAndKeepsTheWindow) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::function<bool()> asked;
    int yields;  // DoStopActions shows the idle status, which yields once itself
  };
  const Case cases[] = {
      {"live", [] { App().gActionState = ACTION_LIVE; }, [] { return App().gActionState == ACTION_IDLE; }, 2},
      {"save", [this] { neighbours->files.saving = true; }, [this] { return Calls("CancelSave") == 1; }, 1},
      {"avi", [this] { neighbours->files.aviExport = true; }, [this] { return Calls("StopAviExport") == 1; }, 1},
      {"camera record state", [this] { form.Model().glngCameraRecordState = 1; }, [] { return true; }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Traces of the previous case are removed, since the asked checks expect exactly one call and
    // the refused close left gbolfrmMainLoaded at 0.
    neighbours->log.calls.clear();
    neighbours->files.saving = neighbours->files.aviExport = false;
    form.Model().glngCameraRecordState = 0;
    App().gbolfrmMainLoaded = -1;
    c.arrange();
    const int turns = waits.DoEventsCount();
    EXPECT_EQ(QueryUnload(), -1);
    EXPECT_TRUE(c.asked());
    EXPECT_EQ(waits.DoEventsCount(), turns + c.yields);
    EXPECT_EQ(App().gbolfrmMainLoaded, 0) << "stays False after the refused close";
  }
  EXPECT_EQ(ends, 0);
  EXPECT_EQ(Count("exit tachyra"), 0);
}

TEST_F(ShutdownTest, ExitWhileRecordingAbortsAndEndsWithoutTheExitPath) {
  App().gActionState = ACTION_RECORD;
  form.DoAbortRecording(0);
  form.mnuExit_Click();
  EXPECT_EQ(Count("file => exit tachyra"), 1);
  EXPECT_EQ(form.DoAbortRecording(4), 0) << "the abort was asked";
  EXPECT_EQ(App().gActionState, ACTION_IDLE);
  EXPECT_EQ(ends, 1);
  // The one match is the "file => exit tachyra" line counted above; a run of the exit path would
  // make it two.
  EXPECT_EQ(Count("exit tachyra"), 1) << "only File › Exit's own line";
  EXPECT_EQ(Calls("CloseGrabber("), 0);
}

TEST_F(ShutdownTest, ExitWhenIdleRunsTheWholeUnload) {
  form.mnuExit_Click();
  EXPECT_EQ(Count("frmMain unload"), 1);
  EXPECT_EQ(Calls("CloseGrabber("), 1);
  // A lower bound, because the hook returns where the real end would not, and the code after it
  // runs on.
  EXPECT_GE(ends, 1);
  form.Form_Terminate();
  EXPECT_EQ(Count("terminate tachyra"), 1);
}

}  // namespace
