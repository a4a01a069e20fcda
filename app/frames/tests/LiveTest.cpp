// The live picture against the emulated camera on its virtual clock: the
// grabber stand-in double-buffers the camera's video output. Fast live (the
// prepared recording memory), not-fast live (the write pointer polled per
// frame), dropped and lost frames, the frame rate and the small commands.

#include <gtest/gtest.h>

#include "AppState.h"
#include "CamState.h"
#include "Clock.h"
#include "UiTest.h"
#include "log/LogFlags.h"
#include "memory/MemoryRequest.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/Neighbours.h"
#include "neighbours/PictureView.h"
#include "readout/FrameInformation.h"
#include "readout/FramesState.h"
#include "readout/ReadAndShowFrame.h"
#include "requests/CameraRequest.h"
#include "testing/FramesFixture.h"
#include "vb/VbDate.h"

using namespace CamControl;

namespace {

class Live : public FramesFixture {
 protected:
  void SetUp() override {
    FramesFixture::SetUp();
    vb::SetTimerSource([this] { return timerSeconds; });
  }
  void TearDown() override {
    vb::SetTimerSource({});
    FramesFixture::TearDown();
  }

  // The pixel the emulated camera puts at offset o of a frame with counter
  // c and line length w: (o mod w + 3 (o div w) + 29 c) mod 256.
  static int Pattern(int64_t o, int32_t w, int32_t c) { return static_cast<int>((o % w + 3 * (o / w) + 29 * c) % 256); }

  // The picture shows the frame the grabber finished last, pixel for pixel.
  void ExpectPictureIsLastFrame() {
    const IPictureView& picture = Picture();
    const int32_t w = Cam().glngLineLen, h = Cam().glngNumLin;
    if (&picture == &neighbours->picture) {
      ASSERT_EQ(neighbours->picture.sourceWidth, w);
      ASSERT_EQ(neighbours->picture.sourceHeight, h);
    }
    const uint8_t* frame = grabber->Finished();
    ASSERT_NE(frame, nullptr);
    const int32_t counter = frame[4] | frame[5] << 8;
    for (int32_t y = 0; y < h; y += 7) {
      for (int32_t x = 0; x < w; x += 5) {
        const int64_t o = static_cast<int64_t>(y) * w + x;
        if (o < IIF_BYTES) continue;
        // The picture's rows count from its top: the frame's last row with
        // ViewFlip False.
        const int32_t row = picture.ViewFlip() ? y : h - 1 - y;
        ASSERT_EQ(picture.GetSourceGreyLevel(x, row), Pattern(o, w, counter)) << x << "," << y;
      }
    }
  }

  double timerSeconds = 100;
};

TEST_F(Live, FastLiveShowsEveryFrameAndKeepsTheNextGrabInFlight) {
  Identified("3", 256, 64);
  App().gLogFlags |= LOG_GRAB;
  Mark();
  ASSERT_EQ(ReadAndShowFrame(0, FC_LIVE_START), 0);
  EXPECT_EQ(Cam().gGrabPending, -1);
  EXPECT_EQ(Count(":R300000003"), 1) << "request 208 prepares the recording memory once";
  for (int i = 1; i <= 100; ++i) {
    timerSeconds = 100 + i * 0.02;
    ASSERT_EQ(ReadAndShowFrame(i, FC_LIVE_NEXT), 0) << i;
    if (i == 50) {
      EXPECT_EQ(neighbours->main.measureResult, "50.0 fps");
    }
  }
  ExpectPictureIsLastFrame();
  EXPECT_EQ(neighbours->picture.pictures, 100);
  EXPECT_EQ(Count(":R300000003"), 1);
  EXPECT_EQ(Count(":z1"), 0) << "fast live polls nothing";
  std::vector<std::string> expected = {"GRAB_NOWAIT/11", "GET_STATUS_WAIT/10", "GRAB_NOWAIT/11"};
  for (int i = 0; i < 100; ++i) {
    expected.push_back("GET_STATUS_WAIT/20");
    expected.push_back("GRAB_NOWAIT/21");
  }
  EXPECT_EQ(GrabLog(), expected);
  EXPECT_EQ(Cam().gGrabPending, -1) << "the next grab stays in flight";
}

TEST_F(Live, ThePictureControlShowsTheLiveFramesFromTheGrabbersBuffer) {
  UseRealPictor();
  Identified("3", 256, 64);
  ASSERT_EQ(ReadAndShowFrame(0, FC_LIVE_START), 0);
  for (int i = 1; i <= 100; ++i) ASSERT_EQ(ReadAndShowFrame(i, FC_LIVE_NEXT), 0) << i;
  EXPECT_EQ(picture->ImageWidth(), 256);
  EXPECT_EQ(picture->ImageHeight(), 64);
  ExpectPictureIsLastFrame();
  pictor->show();
  qv::ui::testing::Screenshot(pictor.get(), "frames_live_pictor");
}

// A frame whose rows are no multiple of 4 bytes reaches the control as a
// padded copy: the control reads rows of 4-byte multiples.
TEST_F(Live, AFrameOfAnOddWidthIsShownWholeAndNothingIsReadPastItsBuffer) {
  UseRealPictor();
  Identified("3", 1001, 16);
  grabber->source = [](uint32_t size) {
    std::vector<uint8_t> frame(size);
    for (uint32_t i = 0; i < size; ++i) frame[i] = static_cast<uint8_t>(i * 7 + i / 1001);
    return frame;
  };
  ASSERT_EQ(ReadAndShowFrame(0, FC_LIVE_START), 0);
  ASSERT_EQ(ReadAndShowFrame(1, FC_LIVE_NEXT), 0);
  const uint8_t* frame = grabber->Finished();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(picture->ImageWidth(), 1001);
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x : {0, 500, 999, 1000}) {
      if (y * 1001 + x < IIF_BYTES) continue;
      ASSERT_EQ(picture->GetSourceGreyLevel(x, 15 - y), frame[y * 1001 + x]) << x << "," << y;
    }
  }
  EXPECT_NE(Readout().paddedBytes.data(), nullptr);
}

TEST_F(Live, NoFrameRateIsShownWhenTheStopWatchDidNotMove) {
  Identified("3", 256, 64);
  ReadAndShowFrame(0, FC_LIVE_START);
  for (int i = 1; i <= 50; ++i) ReadAndShowFrame(i, FC_LIVE_NEXT);
  EXPECT_EQ(neighbours->main.measureResult, "");
  EXPECT_EQ(Readout().gFpsFrameCount, 0) << "a new measurement begins";
  for (int i = 1; i <= 50; ++i) {
    timerSeconds += 0.04;
    ReadAndShowFrame(i, FC_LIVE_NEXT);
  }
  EXPECT_EQ(neighbours->main.measureResult, "25.0 fps");
}

TEST_F(Live, ASkippedLiveFrameIsCollectedButNotShown) {
  Identified("3", 256, 64);
  ReadAndShowFrame(0, FC_LIVE_START);
  ReadAndShowFrame(1, FC_LIVE_NEXT);
  const intptr_t shown = neighbours->picture.source;
  ReadAndShowFrame(0, FC_SKIP_NEXT_LIVE);
  const int started = grabber->GrabsStarted();
  EXPECT_EQ(ReadAndShowFrame(2, FC_LIVE_NEXT), 0);
  EXPECT_EQ(neighbours->picture.pictures, 1) << "dropped";
  EXPECT_EQ(neighbours->picture.source, shown);
  EXPECT_EQ(grabber->GrabsStarted(), started + 1);
  ReadAndShowFrame(3, FC_LIVE_NEXT);
  EXPECT_EQ(neighbours->picture.pictures, 2) << "exactly one frame dropped";
  ExpectPictureIsLastFrame();

  ReadAndShowFrame(0, FC_SKIP_NEXT_LIVE);
  ReadAndShowFrame(0, FC_NO_SKIP_NEXT_LIVE);
  ReadAndShowFrame(4, FC_LIVE_NEXT);
  EXPECT_EQ(neighbours->picture.pictures, 3);
}

TEST_F(Live, LostPackagesAreTriedThreeTimesOtherFailuresOnce) {
  Identified("3", 256, 64);
  App().gLogFlags |= LOG_GRAB;
  ReadAndShowFrame(0, FC_LIVE_START);
  MarkLog();
  grabber->statuses = {-204, -204, -204};
  EXPECT_EQ(ReadAndShowFrame(1, FC_LIVE_NEXT), -204);
  EXPECT_EQ(GrabLog(), (std::vector<std::string>{"GET_STATUS_WAIT/20", "GRAB_NOWAIT/21", "GET_STATUS_WAIT/20",
                                                 "GRAB_NOWAIT/21", "GET_STATUS_WAIT/20", "GRAB_NOWAIT/21"}));
  EXPECT_EQ(neighbours->picture.pictures, 0);
  EXPECT_EQ(Cam().block.lngLastRequestStatus, -204) << "the status display got the result";

  MarkLog();
  grabber->statuses = {-204, 0};
  EXPECT_EQ(ReadAndShowFrame(2, FC_LIVE_NEXT), 0);
  EXPECT_EQ(GrabLog().size(), 4u);
  EXPECT_EQ(neighbours->picture.pictures, 1);

  MarkLog();
  grabber->statuses = {-50};
  EXPECT_EQ(ReadAndShowFrame(3, FC_LIVE_NEXT), -50);
  EXPECT_EQ(GrabLog().size(), 2u) << "a time-out ends after one pass";
}

// The camera lost during live: its grab never ends. Each live frame waits
// yielding up to the grab wait limit, shows nothing, and starts no second
// grab beside the one in flight; once the camera sends again that grab ends
// and its frame is shown.
TEST_F(Live, ALostCameraFailsEachFrameAfterTheWaitLimitAndShowsNothing) {
  Identified("3", 256, 64);
  ASSERT_EQ(ReadAndShowFrame(0, FC_LIVE_START), 0);
  ASSERT_EQ(ReadAndShowFrame(1, FC_LIVE_NEXT), 0);
  const int pictures = neighbours->picture.pictures;
  const int started = grabber->GrabsStarted();
  App().gbolLiveLoopActive = vb::VB_TRUE;  // the limit is the live loop's
  Readout().grabWaitLimitMs = 20;
  grabber->stalled = true;
  App().gLogFlags |= LOG_GRAB;
  MarkLog();
  for (int frame = 2; frame <= 5; ++frame) {
    EXPECT_EQ(ReadAndShowFrame(frame, FC_LIVE_NEXT), -50) << frame;
  }
  EXPECT_EQ(GrabLog(), std::vector<std::string>(4, "GET_STATUS_WAIT/20"))
      << "one wait per frame; no next grab while the one in flight stands for it";
  EXPECT_EQ(neighbours->picture.pictures, pictures) << "no buffer of a grab that did not end";
  EXPECT_EQ(grabber->GrabsStarted(), started);
  EXPECT_EQ(grabber->blockingCalls, 0);
  grabber->stalled = false;
  EXPECT_EQ(ReadAndShowFrame(6, FC_LIVE_NEXT), 0);
  EXPECT_EQ(neighbours->picture.pictures, pictures + 1);
  EXPECT_EQ(grabber->GrabsStarted(), started + 1);
  ExpectPictureIsLastFrame();
}

// Stop pressed while a live frame is awaited: the frame command ends in
// that yield without a failure and without a frame.
TEST_F(Live, StopWhileAFrameIsAwaitedEndsTheFrameCommandWithoutAFailure) {
  Identified("3", 256, 64);
  App().gActionState = ACTION_LIVE;
  ASSERT_EQ(ReadAndShowFrame(0, FC_LIVE_START), 0);
  const int pictures = neighbours->picture.pictures;
  Readout().grabWaitLimitMs = 5000;
  grabber->stalled = true;
  waits->AtDoEvents(waits->DoEventsCount() + 2, [] { App().gActionState = ACTION_IDLE; });
  EXPECT_EQ(ReadAndShowFrame(1, FC_LIVE_NEXT), 0);
  EXPECT_EQ(neighbours->picture.pictures, pictures);
  EXPECT_EQ(grabber->blockingCalls, 0);
  grabber->stalled = false;
}

TEST_F(Live, NotFastLiveSetsTheMemoryUpPerFrameAndWaitsForTheCameraToWriteIt) {
  Identified("3", 256, 64);
  App().gLogFlags |= FLAG_NOT_FAST_LIVE | LOG_GRAB;
  Mark();
  ASSERT_EQ(ReadAndShowFrame(0, FC_LIVE_START), 0);
  EXPECT_EQ(Count(":R300000003"), 0) << "no request 208";
  EXPECT_EQ(Count(":R300000001"), 1) << "request 212 after the start";
  for (int i = 1; i <= 5; ++i) ASSERT_EQ(ReadAndShowFrame(i, FC_LIVE_NEXT), 0);
  EXPECT_EQ(neighbours->picture.pictures, 5);
  ExpectPictureIsLastFrame();
  EXPECT_EQ(Count(":R300000001"), 6) << "request 212 after every grab started";
  EXPECT_GE(Count(":z1"), 5) << "the write pointer is polled per frame";
  EXPECT_LT(Count(":z1"), 5 * 50);
}

TEST_F(Live, NotFastLiveGivesUpAfter1001PollsAndStartsTheNextGrab) {
  Identified("3", 256, 64);
  App().gLogFlags |= FLAG_NOT_FAST_LIVE | LOG_GRAB;
  ReadAndShowFrame(0, FC_LIVE_START);
  ReadAndShowFrame(1, FC_LIVE_NEXT);
  ASSERT_EQ(neighbours->picture.pictures, 1);
  ASSERT_TRUE(camera->ApplyFault("live-busy"));
  MarkLog();
  Mark();
  EXPECT_EQ(ReadAndShowFrame(2, FC_LIVE_NEXT), 0);
  EXPECT_EQ(Count(":z1"), 1001);
  EXPECT_EQ(GrabLog(), std::vector<std::string>{"GRAB_NOWAIT/21"}) << "no frame collected, the next grab started";
  EXPECT_EQ(neighbours->picture.pictures, 2) << "the previous frame is shown again";
}

TEST_F(Live, StopRestartsTheMemory) {
  Identified("3", 256, 64);
  ReadAndShowFrame(0, FC_LIVE_START);
  ReadAndShowFrame(1, FC_LIVE_NEXT);
  Mark();
  EXPECT_EQ(ReadAndShowFrame(0, FC_LIVE_STOP), 0);
  EXPECT_EQ(Cam().CamVers.bolMemoryStopPending, 0);
  EXPECT_EQ(Cam().gGrabPending, 0) << "request 203 collected the grab in flight";
}

// The recording that follows live (the record loop, outside the live loop)
// sets its memory up with request 206, which first collects the live grab
// still in flight. On a busy machine that frame is late: the wait yields
// until the library ends the grab, long past the live loop's limit, and
// the frame's end is no failure.
TEST_F(Live, TheRecordingsMemorySetUpWaitsForALateLiveGrabUntilItEnds) {
  Identified("3", 256, 64);
  ASSERT_EQ(ReadAndShowFrame(0, FC_LIVE_START), 0);
  ASSERT_EQ(ReadAndShowFrame(1, FC_LIVE_NEXT), 0);
  ASSERT_NE(Cam().gGrabPending, 0) << "live keeps its next grab in flight";
  App().gbolLiveLoopActive = vb::VB_FALSE;  // live has ended; the recording runs
  Readout().grabWaitLimitMs = 1;
  grabber->stalled = true;
  App().gLogFlags |= LOG_GRAB;
  MarkLog();
  const int started = grabber->GrabsStarted();
  const uint64_t start = qv::platform::MonotonicMicroseconds();
  bool endedLate = false;
  waits->WhenDoEvents([start] { return qv::platform::MonotonicMicroseconds() - start >= 4000; },
                      [this, &endedLate] {
                        endedLate = true;
                        grabber->stalled = false;
                      });
  DoMemoryRequest(kSet, Cam().gCommandPort, REQ_SETUP_MEMORY_FULL);
  EXPECT_TRUE(endedLate) << "the grab was given up before it ended";
  EXPECT_TRUE(LoggedLine("kgrab_grab(GET_STATUS_WAIT...), lngRC =  0"));
  EXPECT_EQ(Cam().gGrabPending, 0);
  EXPECT_EQ(grabber->GrabsStarted(), started) << "no second grab beside the late one";
  EXPECT_EQ(grabber->blockingCalls, 0) << "yielding all the while";
}

TEST_F(Live, CommandsOutsideTheTableDoNothing) {
  Identified("3", 256, 64);
  neighbours->log.calls.clear();
  const size_t calls = grabber->calls.size();
  Mark();
  EXPECT_EQ(ReadAndShowFrame(0, 14), 0);
  EXPECT_EQ(ReadAndShowFrame(0, -1), 0);
  EXPECT_EQ(grabber->calls.size(), calls);
  EXPECT_TRUE(neighbours->log.calls.empty());
  EXPECT_TRUE(Sent().empty());
}

TEST_F(Live, ShowingNoBufferStillShowsTheFlaggedTriggerArea) {
  App().glngGlintraRoiId = 3;
  Readout().gRefreshTriggerRoi = -1;
  EXPECT_EQ(ReadAndShowFrame(0, FC_SHOW_BUFFER), 0);
  EXPECT_EQ(neighbours->log.calls, (std::vector<std::string>{"MoveGlintraRoiOnDisplay(0)", "SetRoiVisible(3,1)"}));
  EXPECT_EQ(Readout().gRefreshTriggerRoi, 0);
  EXPECT_EQ(neighbours->picture.pictures, 0);
}

}  // namespace
