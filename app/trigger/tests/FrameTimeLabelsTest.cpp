// Frame times as the main window shows them, against the emulated camera:
// the frame read-out with the recording layout of the trigger module, a
// recording of two sequences with frames before and after each trigger, and
// the time label of frames read back from camera memory.

#include <gtest/gtest.h>

#include <string>

#include "CamControlServices.h"
#include "TriggerModule.h"
#include "TriggerState.h"
#include "conversions/Timestamp.h"
#include "neighbours/FrameReadout.h"
#include "readout/ReadAndShowFrame.h"
#include "testing/FramesFixture.h"

namespace {

class FrameTimeLabels : public FramesFixture {
 protected:
  void SetUp() override {
    FramesFixture::SetUp();
    ResetTriggerState();
    auto& n = *neighbours;
    InstallNeighbours({&services, &n.main, &trigger, &n.files, &module, &n.setup, &n.picture, &n.service, &n.profile});
  }
  void TearDown() override {
    FramesFixture::TearDown();
    ResetTriggerState();
  }
  // The time label of frame n as the frame slider shows it.
  std::string Label(int32_t n) {
    neighbours->main.timeStamp.clear();
    EXPECT_EQ(CamControl::ReadAndShowFrame(n, FC_SHOW_FRAME), 0) << "frame " << n;
    return neighbours->main.timeStamp;
  }

  CamControlServices services;
  TriggerModule trigger;
};

// Each sequence triggered at its frame 6 with 2 frames after it, at 1000
// frames a second: frames 1 to 8 and 9 to 16, the trigger frames 6 and 14.
TEST_F(FrameTimeLabels, EachSequenceIsTimedFromItsOwnTriggerFrame) {
  Identified("7500", 256, 64);
  ASSERT_EQ(Cam().CamVers.bolLastFrameFlag, -1);
  camera->StartScriptedRecording({.lineLength = 256, .lines = 64, .sequences = 2, .trailer = 2, .triggerAtFrame = 6});
  clock->Advance(100 * nvi::kNsPerMs);
  ASSERT_FALSE(camera->IsRecording());
  // Frame 0 as the read-back after a recording reads it: the layout; then
  // the reference time is asked for anew.
  ASSERT_EQ(CamControl::ReadAndShowFrame(0, FC_SHOW_FRAME), 0);
  double date = 0;
  CamControl::FormatTimestamp(CamControl::TS_READ_REFERENCE_TIME, "", date, 0);
  ASSERT_EQ(Trig().gudtImageInfo.audtSeq[1].lngTriggerFrame, 14);
  // In the order read: the last goes back to sequence 1, which keeps its
  // reference time.
  const struct {
    int32_t frame;
    const char* label;
  } reads[] = {{6, "0.0 [ms]"},  {1, "-5.0 [ms]"}, {8, "2.0 [ms]"}, {9, "-5.0 [ms]"},
               {14, "0.0 [ms]"}, {16, "2.0 [ms]"}, {3, "-3.0 [ms]"}};
  for (const auto& read : reads) EXPECT_EQ(Label(read.frame), read.label) << "frame " << read.frame;
  EXPECT_FALSE(LoggedLine("error reading reference-timestamp"));
}

}  // namespace
