/*
 * Tests stepping through a play list, limiting a frame to the sequence, and the markers and
 * controls for the shown range. Play list tests fill App().gudtPlayList and start a PlayListCursor
 * with a call in mode 0; each later call with the same cursor gives one frame. The other tests set
 * the trigger and camera values in FakeNeighbours and compare the calls the controls receive.
 */
#include <gtest/gtest.h>

#include "AppState.h"
#include "frames/FrameRanges.h"
#include "frames/PlayListStep.h"
#include "testing/FakeNeighbours.h"
#include "testing/ServicesFixture.h"

namespace {

class FrameRangesTest : public ServicesFixture {
 protected:
  // A play list from entries {from, to}; to 0 is a single frame.
  void SetList(std::initializer_list<std::pair<int32_t, int32_t>> entries) {
    PlayList& list = App().gudtPlayList;
    list.count = 0;
    for (auto [from, to] : entries) {
      // Counted up before the store, since the entries start at index 1.
      ++list.count;
      list.fromFrame[list.count] = from;
      list.toFrame[list.count] = to;
    }
  }
  // Frames of `steps` steps after a start.
  std::vector<int32_t> Play(int16_t mode, int16_t direction, int steps) {
    PlayListCursor cursor;
    int32_t first = -1, last = -1;
    // Mode 0 yields no frame; it puts the cursor at the first or last entry, depending on the
    // direction. Without it the steps below would have no defined start.
    KGRAB::NextPlayListFrame(cursor, 0, direction, first, last);
    std::vector<int32_t> frames;
    for (int i = 0; i < steps; ++i) frames.push_back(KGRAB::NextPlayListFrame(cursor, mode, direction, first, last));
    return frames;
  }
  static constexpr int16_t FWD = KGRAB::PLAY_FORWARD;
  static constexpr int16_t BACK = 3;
};

TEST_F(FrameRangesTest, PlayListOnceAndInALoop) {
  using V = std::vector<int32_t>;
  SetList({{5, 0}, {10, 12}, {7, 0}});
  // In mode 1 a 0 marks the end of the list, while mode -1 starts over and gives 0 only for an
  // empty list.
  EXPECT_EQ(Play(1, FWD, 6), (V{5, 10, 11, 12, 7, 0}));
  EXPECT_EQ(Play(1, BACK, 6), (V{7, 12, 11, 10, 5, 0}));
  EXPECT_EQ(Play(-1, FWD, 8), (V{5, 10, 11, 12, 7, 5, 10, 11}));
  EXPECT_EQ(Play(-1, BACK, 7), (V{7, 12, 11, 10, 5, 7, 12}));
  SetList({{12, 10}});
  // A range whose `from` lies above its `to` runs downwards when played forward and upwards when
  // played backward.
  EXPECT_EQ(Play(1, FWD, 4), (V{12, 11, 10, 0}));
  EXPECT_EQ(Play(1, BACK, 4), (V{10, 11, 12, 0}));
  SetList({{3, 0}});
  EXPECT_EQ(Play(-1, FWD, 3), (V{3, 3, 3}));
  EXPECT_EQ(Play(-1, BACK, 3), (V{3, 3, 3}));
  SetList({{4, 4}});
  EXPECT_EQ(Play(-1, FWD, 3), (V{4, 4, 4}));
  SetList({});
  EXPECT_EQ(Play(-1, FWD, 2), (V{0, 0}));
}

TEST_F(FrameRangesTest, ARangeEndingAtTheLargestFrameNumberIsLeftWithoutOverflow) {
  using V = std::vector<int32_t>;
  constexpr int32_t kMax = 2147483647;
  SetList({{kMax - 1, kMax}, {3, 0}});
  // The end of the range has to be noticed without forming kMax + 1, as signed overflow is
  // undefined and a wrapped number would still compare as inside the range.
  EXPECT_EQ(Play(1, FWD, 4), (V{kMax - 1, kMax, 3, 0}));
  EXPECT_EQ(Play(-1, FWD, 5), (V{kMax - 1, kMax, 3, kMax - 1, kMax}));
  // Backward runs a falling range upwards, to its from frame.
  SetList({{kMax, kMax - 1}, {3, 0}});
  EXPECT_EQ(Play(1, BACK, 4), (V{3, kMax - 1, kMax, 0}));
  EXPECT_EQ(Play(-1, BACK, 5), (V{3, kMax - 1, kMax, 3, kMax - 1}));
}

TEST_F(FrameRangesTest, StartGivesTheLowestAndHighestFrame) {
  PlayListCursor cursor;
  int32_t first = -1, last = -1;
  SetList({{8, 4}, {2, 0}});
  EXPECT_EQ(KGRAB::NextPlayListFrame(cursor, 0, FWD, first, last), 0);
  // The limits cover both ends of each entry whatever their order, but the 0 that marks a single
  // frame must not count as the lowest frame.
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 8);
  EXPECT_EQ(cursor.entry, 1);
  EXPECT_EQ(cursor.fresh, 1);
  KGRAB::NextPlayListFrame(cursor, 0, BACK, first, last);
  EXPECT_EQ(cursor.entry, 2);
  SetList({});
  KGRAB::NextPlayListFrame(cursor, 0, FWD, first, last);
  // An empty list overwrites the limits with 0, so values from an earlier list cannot remain.
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 0);
}

TEST_F(FrameRangesTest, LimitToSequenceRangeWritesBackOneWayOnly) {
  FakeNeighbours fakes;
  fakes.trigger.firstFrame = 1;
  fakes.trigger.lastFrame = 100;
  int32_t frame = 0;
  EXPECT_EQ(KGRAB::LimitToSequenceRange(frame), 1);
  EXPECT_EQ(frame, 1);
  frame = 150;
  EXPECT_EQ(KGRAB::LimitToSequenceRange(frame), 100);
  // A frame below the range is corrected in the caller's variable, one above it is not: 100 is
  // returned while `frame` stays 150. Callers that need the upper limit must use the result.
  EXPECT_EQ(frame, 150);
  frame = 50;
  EXPECT_EQ(KGRAB::LimitToSequenceRange(frame), 50);
}

TEST_F(FrameRangesTest, SetBaseRangeAndControls) {
  FakeNeighbours fakes;
  EXPECT_EQ(KGRAB::GetCamParSetBase(), 0);
  App().gaCamParSetIndex[1] = {2, 2, 3, 0};
  App().gCamParCamTyp = 1;
  App().gCamParScanMode = 1;
  EXPECT_EQ(KGRAB::GetCamParSetBase(), 3);

  App().glngDisplayFirstFrame = 10;
  App().glngDisplayFrameCount = 1;
  // A range of one frame reports 0 for its last frame; with five frames from 10 on it is 10 + 5 -
  // 1 = 14.
  EXPECT_EQ(KGRAB::LastFrameOfRange(), 0);
  App().glngDisplayFrameCount = 5;
  EXPECT_EQ(KGRAB::LastFrameOfRange(), 14);

  fakes.trigger.firstFrame = 1;
  fakes.trigger.lastFrame = 1;
  // With first and last both 1 there is nothing to choose from, so no control is touched.
  EXPECT_EQ(KGRAB::UpdateFrameRangeControls(), 1);
  EXPECT_TRUE(fakes.log.calls.empty());
  fakes.trigger.firstFrame = 5;
  fakes.trigger.lastFrame = 200;
  EXPECT_EQ(KGRAB::UpdateFrameRangeControls(), 200);
  // The slider's minimum goes down to 1 before the maximum is set, so an old minimum cannot lie
  // above the new maximum; the real minimum of 5 follows last.
  EXPECT_EQ(fakes.log.calls,
            (std::vector<std::string>{"ShowFrameNumberInPlayForm(200)", "hsbFrame.Min(1)", "hsbFrame.Max(200)",
                                      "hsbFrame.Min(5)", "lblLastFrame(200)", "lblFirstFrame(5)"}));
}

TEST_F(FrameRangesTest, FrameMarker) {
  FakeNeighbours fakes;
  int32_t frame = 40;
  KGRAB::SetFrameMarker(1, frame);  // not recording: no flag
  KGRAB::SetFrameMarker(2, frame);
  EXPECT_TRUE(fakes.log.calls.empty());
  EXPECT_EQ(App().glngDisplayFrameCount, 40);
  App().gActionState = ACTION_RECORD;
  KGRAB::SetFrameMarker(1, frame);
  KGRAB::SetFrameMarker(2, frame);
  // While recording, marker 1 goes to the frame itself and marker 2 to the one before it.
  EXPECT_EQ(fakes.log.calls, (std::vector<std::string>{"SetCurrentFrame(40)", "SetCurrentFrame(39)"}));
  EXPECT_EQ(KGRAB::SetFrameMarker(3, frame), 39);
  frame = -3;
  KGRAB::SetFrameMarker(0, frame);
  KGRAB::SetFrameMarker(2, frame);
  EXPECT_EQ(App().glngDisplayFrameCount, 0);
  fakes.camera.endFrameNumber = 777;
  // The end marker was just limited from -3 to 0, and with it at 0 the camera's own end frame is
  // used.
  EXPECT_EQ(KGRAB::GetMarkerFrameCount(), 777);
}

}  // namespace
