#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppState.h"
#include "CamState.h"
#include "display/DisplayHelpers.h"
#include "exit/EndProgram.h"
#include "navigation/FrameNavigation.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/Neighbours.h"
#include "neighbours/TriggerDialog.h"
#include "play/PlayForm.h"
#include "readout/FramesState.h"
#include "testing/ServicesFixture.h"
#include "testing/VirtualWaitService.h"
#include "window/frmMain.h"

namespace {

// The frame read-out as the navigation sees it: the frames it was asked
// for, with the virtual clock's time, and scripted read results.
class RecordingReadout : public FrameReadout {
 public:
  explicit RecordingReadout(VirtualWaitService& waits) : m_waits(waits) {}
  int32_t ReadAndShowFrame(int32_t frame, int16_t command) override {
    shown.push_back(frame);
    commands.push_back(command);
    if (onRead) onRead(frame);
    return 0;
  }
  int32_t ReadFrameRetry(int32_t frame) override {
    shown.push_back(frame);
    times.push_back(m_waits.NowMs());
    if (onRead) onRead(frame);
    return frame == failingFrame ? -2 : 0;
  }
  std::vector<int32_t> shown;
  std::vector<int16_t> commands;
  std::vector<int64_t> times;
  int32_t failingFrame = -1;
  std::function<void(int32_t)> onRead;

 private:
  VirtualWaitService& m_waits;
};

class RecordingTrigger : public TriggerDialog {
 public:
  int16_t HandleSequenceBar(int16_t mode, int32_t& value, int32_t& value2) override {
    calls.push_back(std::to_string(mode) + "," + std::to_string(value) + "," + std::to_string(value2));
    return -1;
  }
  // The recording's frames are 1 to 10.
  int32_t AccessFrameRange(int16_t mode) override { return mode == 3 ? 10 : 1; }
  std::vector<std::string> calls;
};

class FrameNavigationTest : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    ResetFramesState();
    ResetPlayModel();
    InstallNeighbours({nullptr, &form, &trigger, nullptr, &readout});
    // The window is loaded: a play loop that ends goes back to it rather
    // than ending the program.
    App().gbolfrmMainLoaded = -1;
    Readout().gSourceFirstFrame = 1;
    Readout().gSourceFrameCount = 10;
    auto& slider = form.Model()("hsbFrame");
    slider.min = 1, slider.max = 10, slider.value = 1;
  }
  void TearDown() override {
    InstallNeighbours({});
    ResetFramesState();
    ServicesFixture::TearDown();
  }
  // Stops the loop (as the stop command does) once `count` frames were read.
  void StopAfter(size_t count) {
    readout.onRead = [this, count](int32_t) {
      if (readout.shown.size() >= count) App().gActionState = ACTION_IDLE;
    };
  }
  FrameNavigation& nav() { return form.Navigation(); }

  VirtualWaitService waits;
  frmMain form;
  RecordingReadout readout{waits};
  RecordingTrigger trigger;
};

using Frames = std::vector<int32_t>;

TEST_F(FrameNavigationTest, WholeRangeForwardEndsOnTheLastFrameThenStartsAgainAtTheFirst) {
  form.SetCurrentFrame(6);
  nav().mnuForward_Click();
  EXPECT_EQ(readout.shown, (Frames{7, 8, 9, 10}));
  EXPECT_EQ(App().gActionState, ACTION_IDLE);
  EXPECT_EQ(form.Model()("imgStop").picture, "imgStopDown");
  EXPECT_EQ(form.CurrentFrame(), 10);
  readout.shown.clear();
  StopAfter(2);
  nav().mnuForward_Click();
  EXPECT_EQ(readout.shown, (Frames{1, 2}));
  // Backward from the first frame ends at once on the last frame's wrap.
  readout.shown.clear();
  readout.onRead = nullptr;
  form.SetCurrentFrame(3);
  nav().mnuBack_Click();
  EXPECT_EQ(readout.shown, (Frames{2, 1}));
}

TEST_F(FrameNavigationTest, ACutRangeGivenBackwardsIsWalkedFromItsFromEndAndRepeats) {
  Readout().gSourceFrameCount = 100;
  Readout().gPlayMode = 1;
  KGRAB::CutRangeFrom(30);
  KGRAB::CutRangeTo(20);
  form.SetCurrentFrame(30);
  StopAfter(12);
  nav().mnuForward_Click();
  EXPECT_EQ(readout.shown, (Frames{29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 30, 29}));
  EXPECT_EQ(App().gActionState, ACTION_IDLE);
  readout.shown.clear();
  form.SetCurrentFrame(29);
  StopAfter(3);
  nav().mnuBack_Click();
  EXPECT_EQ(readout.shown, (Frames{30, 20, 21}));
}

TEST_F(FrameNavigationTest, NothingToPlayEndsAtOnce) {
  // The play list is empty in mode 2: nothing is read, not even frame 0.
  Readout().gPlayMode = 2;
  App().gActionState = ACTION_PLAY_FORWARD;
  ASSERT_EQ(nav().PlayStep(), FrameNavigation::STEP_NOTHING_TO_PLAY);
  EXPECT_TRUE(readout.shown.empty());
  nav().mnuForward_Click();
  EXPECT_TRUE(readout.shown.empty());
  EXPECT_EQ(App().gActionState, ACTION_IDLE);
  EXPECT_EQ(form.Model()("imgStop").picture, "imgStopDown");
  // Nothing recorded: neither a play command nor a step reads a frame.
  Readout().gPlayMode = 0;
  Readout().gSourceFrameCount = 0;
  EXPECT_EQ(nav().PlayStep(), FrameNavigation::STEP_NOTHING_TO_PLAY);
  nav().mnuBack_Click();
  nav().mnuStepForward_Click();
  nav().mnuStepBack_Click();
  EXPECT_TRUE(readout.shown.empty());
}

// A .rec header may name 2147483647 frames: the range's last frame is the
// largest frame number, however far from frame 1 the range starts, and a
// step past it wraps to the range's first frame (no sum overflows).
TEST_F(FrameNavigationTest, AHeaderCountOfTheLargestFrameNumberEndsTheRangeThere) {
  auto& readout_ = Readout();
  readout_.gSourceFrameCount = INT32_MAX;
  for (int32_t first : {1, 2}) {
    SCOPED_TRACE(first);
    readout_.gSourceFirstFrame = first;
    readout.shown.clear();
    App().gActionState = ACTION_PLAY_FORWARD;
    form.SetCurrentFrame(INT32_MAX - 1);
    EXPECT_EQ(nav().PlayStep(), FrameNavigation::STEP_END_OF_RANGE);
    EXPECT_EQ(form.CurrentFrame(), INT32_MAX);
    EXPECT_EQ(nav().PlayStep(), FrameNavigation::STEP_SHOWN);
    EXPECT_EQ(form.CurrentFrame(), first);
    form.SetCurrentFrame(5);
    EXPECT_EQ(nav().PlayStep(), FrameNavigation::STEP_SHOWN);
    App().gActionState = ACTION_PLAY_BACK;
    EXPECT_EQ(nav().PlayStep(), FrameNavigation::STEP_SHOWN);
    form.SetCurrentFrame(first);
    EXPECT_EQ(nav().PlayStep(), FrameNavigation::STEP_SHOWN);
    EXPECT_EQ(readout.shown, (Frames{INT32_MAX, first, 6, 5, INT32_MAX}));
  }
  App().gActionState = ACTION_IDLE;
}

TEST_F(FrameNavigationTest, ThePlayListIsWalkedInTheDirectionOfPlay) {
  Readout().gPlayMode = 2;
  auto& list = App().gudtPlayList;
  list.count = 2;
  list.fromFrame[1] = 5, list.toFrame[1] = 0;
  list.fromFrame[2] = 7, list.toFrame[2] = 8;
  StopAfter(5);
  nav().mnuForward_Click();
  EXPECT_EQ(readout.shown, (Frames{5, 7, 8, 5, 7}));
}

TEST_F(FrameNavigationTest, AFrameThatCannotBeReadEndsPlayOnTheLastFrameShown) {
  form.SetCurrentFrame(2);
  readout.failingFrame = 5;
  nav().mnuForward_Click();
  EXPECT_EQ(readout.shown, (Frames{3, 4, 5}));
  EXPECT_EQ(form.CurrentFrame(), 4);
  EXPECT_EQ(App().gActionState, ACTION_IDLE);
}

TEST_F(FrameNavigationTest, SingleStepsUseThePlayRulesAndWrap) {
  form.SetCurrentFrame(10);
  nav().mnuStepForward_Click();
  EXPECT_EQ(form.CurrentFrame(), 1);
  nav().mnuStepBack_Click();
  EXPECT_EQ(form.CurrentFrame(), 10);
  nav().imgStepBack_DblClick();
  EXPECT_EQ(form.CurrentFrame(), 9);
  nav().imgStepForward_DblClick();
  EXPECT_EQ(form.CurrentFrame(), 9);
  EXPECT_EQ(readout.shown, (Frames{1, 10, 9}));
  EXPECT_EQ(App().gActionState, ACTION_IDLE);
}

TEST_F(FrameNavigationTest, Timer1PacesPlayingAtThePlayDelay) {
  Readout().gSourceFrameCount = 5;
  Readout().gPlayDelay = 200;
  form.SetCurrentFrame(1);
  nav().mnuForward_Click();
  ASSERT_EQ(readout.times.size(), 4u);
  for (size_t i = 1; i < readout.times.size(); ++i) {
    const int64_t gap = readout.times[i] - readout.times[i - 1];
    EXPECT_GE(gap, 200);
    EXPECT_LE(gap, 202);
  }
  // No delay: no timer, one turn of the message loop per frame.
  readout.times.clear();
  Readout().gPlayDelay = 0;
  form.SetCurrentFrame(1);
  nav().mnuForward_Click();
  ASSERT_EQ(readout.times.size(), 4u);
  EXPECT_LE(readout.times.back() - readout.times.front(), 3 * 2);
  EXPECT_FALSE(waits.TimerEnabled(WaitService::TMR_TIMER1));
}

TEST_F(FrameNavigationTest, TheSliderShowsItsValueAndFollowsAMoveDuringTheYield) {
  auto& slider = form.Model()("hsbFrame");
  slider.value = 0;
  slider.min = 0;
  nav().FrameSliderScroll();
  EXPECT_EQ(readout.shown, (Frames{10}));
  EXPECT_EQ(readout.commands.front(), FC_SHOW_FRAME);
  EXPECT_EQ(form.CurrentFrame(), 10);
  // Moved on twice while the display yields: it ends on the last value.
  readout.shown.clear();
  slider.value = 3;
  waits.AtDoEvents(waits.DoEventsCount() + 1, [&] {
    slider.value = 5;
    nav().FrameSliderScroll();  // the slider's own event while busy: nothing
  });
  waits.AtDoEvents(waits.DoEventsCount() + 2, [&] { slider.value = 8; });
  nav().FrameSliderScroll();
  EXPECT_EQ(readout.shown, (Frames{3, 5, 8}));
  EXPECT_EQ(form.CurrentFrame(), 8);
}

TEST_F(FrameNavigationTest, ThePlayDialogsFrameBoxFollowsTheSlider) {
  Readout().gbolfrmPlayLoaded = -1;
  form.Model()("hsbFrame").value = 7;
  nav().FrameSliderScroll();
  EXPECT_EQ(PlayModel().txtSingle, "7");
}

TEST_F(FrameNavigationTest, RightClicksOnTheSliderMarkTheCutRange) {
  form.SetCurrentFrame(4);
  nav().hsbFrame_MouseDown(2, 0);
  EXPECT_EQ(KGRAB::CutRangeFrom(0), 4);
  form.SetCurrentFrame(9);
  nav().hsbFrame_MouseDown(2, 1);
  EXPECT_EQ(KGRAB::CutRangeTo(0), 9);
  form.SetCurrentFrame(6);
  nav().hsbFrame_MouseDown(2, 2);  // Ctrl
  nav().hsbFrame_MouseDown(2, 3);  // Shift and Ctrl
  nav().hsbFrame_MouseDown(1, 0);  // the left button
  EXPECT_EQ(KGRAB::CutRangeFrom(0), 4);
  EXPECT_EQ(KGRAB::CutRangeTo(0), 9);
  EXPECT_EQ(form.Model()("hsbFrame").selStart, 4);
  EXPECT_EQ(form.Model()("hsbFrame").selLength, 5);
  nav().cmdBegSeq_Click();
  nav().cmdEndSeq_Click();
  EXPECT_EQ(KGRAB::CutRangeFrom(0), 6);
  EXPECT_EQ(KGRAB::CutRangeTo(0), 6);
}

TEST_F(FrameNavigationTest, SequenceButtonsAndTheAllSequencesBox) {
  nav().cmdSequnce_Click(3);
  form.Model()("chkAllRings").value = 1;
  nav().chkAllRings_Click();
  form.Model()("chkAllRings").value = 0;
  nav().chkAllRings_Click();
  EXPECT_EQ(trigger.calls, (std::vector<std::string>{"2,3,0", "4,0,0", "5,0,0"}));
  // Set from code: checked, and its click does not act.
  form.chkAllRingsSet(1);
  EXPECT_EQ(form.Model()("chkAllRings").value, 1);
  EXPECT_EQ(form.ControlProperty("chkAllRings", -1, MainWindow::ControlProp::Value), 1);
  EXPECT_EQ(trigger.calls.size(), 3u);
}

TEST_F(FrameNavigationTest, HomeAndEndShowTheEnds) {
  nav().hsbFrame_KeyDown(CorrectSlider::KEY_END, 0);
  EXPECT_EQ(readout.shown, (Frames{10}));
  nav().hsbFrame_KeyDown(CorrectSlider::KEY_HOME, 0);
  EXPECT_EQ(readout.shown, (Frames{10, 1}));
  // An arrow key leaves its correction for the slider's own move.
  nav().hsbFrame_KeyDown(CorrectSlider::KEY_UP, 0);
  EXPECT_EQ(readout.shown.size(), 2u);
}

}  // namespace
