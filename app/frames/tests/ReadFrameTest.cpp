// Frames read back from the emulated camera's recording memory by frame
// number: the neighbour prefetched in the reading direction and wrapped at
// the recording's ends, frame 0 with its layout, the reference time of a
// sequence from its trigger frame, the base date from the camera's time
// text, lost packets and the status line, the image-marker check, and the
// switch between frame sources. The grabber stand-in serves the frame at
// the camera's read address.

#include <gtest/gtest.h>

#include <regex>

#include <algorithm>

#include "CamControlServices.h"
#include "conversions/Temperature.h"
#include "log/LogFlags.h"
#include "memory/MemoryRequest.h"
#include "memory/RecordSequences.h"
#include "neighbours/FrameReadout.h"
#include "readout/FrameInformation.h"
#include "readout/FramesState.h"
#include "readout/ReadAndShowFrame.h"
#include "testing/FramesFixture.h"
#include "vb/VbDate.h"

using namespace CamControl;

namespace {

class ReadFrame : public FramesFixture {
 protected:
  void SetUp() override {
    FramesFixture::SetUp();
    auto& n = *neighbours;
    InstallNeighbours({&services, &n.main, &n.trigger, &n.files, &module, &n.setup, &n.picture, &n.service, &n.profile});
    n.files.onSelectFrameSource = [](int32_t source) { Cam().CamVers.gFrameSource = source; };
  }

  int32_t Run(int32_t request, int32_t value1 = 0, int32_t value2 = 0) {
    return DoMemoryRequest(kSet, PORT_CAMERA_LINK, request, value1, value2);
  }
  // A recording of one sequence as the recording loop makes it: 3 frames
  // after the trigger at frame 10, read back (13 frames).
  void Recorded() {
    Identified("3");
    Cam().CamVers.lngEndFrameNumber = Run(REQ_CALC_FRAME_CAPACITY);
    nvi::EmuCameraFaults faults = camera->Faults();
    faults.triggerAtFrame = 10;
    camera->SetFaults(faults);
    App().gaCamPar(kSet, CP_Sequence_Count) = 1;
    InitRecordSequences(1);
    Run(REQ_SETUP_RING, 0, Cam().CamVers.lngEndFrameNumber);
    Cam().CamVers.lngTrailerCount = 3;
    Run(REQ_START_RECORD_AFTER_STOP);
    clock->Advance(20 * nvi::kNsPerMs);
    Run(REQ_READ_RECORD_ALL);
    Cam().CamVers.lngEndFrameNumber = 13;
    // The read-back's own reads forgotten: a fresh read-out on an open
    // grabber.
    const int32_t open = Readout().gKgrabOpenResult;
    ResetFramesState();
    Readout().gKgrabOpenResult = open;
    Cam().gGrabPending = 0;
    Cam().gbolReadReferenceTime = 0;
  }
  // The camera address of frame n, as request 214 works it out.
  int32_t AddressOf(int32_t n) {
    int32_t frame = n, address = 1;
    std::string none;
    DoMemoryRequest(kSet, PORT_CAMERA_LINK, REQ_FRAME_ADDRESS, frame, address, none);
    return address;
  }
  // The read addresses the camera was given since the mark (":R2" words of
  // base 1).
  std::vector<int32_t> ReadAddresses() {
    std::vector<int32_t> addresses;
    for (const auto& step : camera->Since(markRead)) {
      if (step.command != "R2") continue;
      const uint32_t word = static_cast<uint32_t>(std::stoul(step.text.substr(3), nullptr, 16));
      if ((word >> 30) == 1) addresses.push_back(static_cast<int32_t>(word & 0x3FFFFFFFu));
    }
    return addresses;
  }
  int32_t Read(int32_t n) { return ReadAndShowFrame(n, FC_READ_FRAME); }
  void MarkRead() {
    markRead = camera->Mark();
    MarkLog();
  }
  int32_t ShownCounter() const { return Cam().CamVers.lngIifFrameCounter; }

  CamControlServices services;
  nvi::EmuCameraMark markRead;
};

TEST_F(ReadFrame, SteppingForwardFindsEachFramePrefetchedAndReversingPrefetchesTheOtherWay) {
  Recorded();
  App().gLogFlags |= LOG_GRAB;
  MarkRead();
  for (int32_t n = 1; n <= 3; ++n) {
    ASSERT_EQ(Read(n), 0);
    EXPECT_EQ(ShownCounter(), n) << "frame " << n << " is the camera's frame " << n;
  }
  EXPECT_EQ(ReadAddresses(), (std::vector<int32_t>{AddressOf(1), AddressOf(2), AddressOf(3), AddressOf(4)}));
  EXPECT_EQ(GrabLog(), (std::vector<std::string>{"GRAB_NOWAIT/2", "GET_STATUS_WAIT/3", "GRAB_NOWAIT/6",
                                                 "GET_STATUS_WAIT/1", "GRAB_NOWAIT/6", "GET_STATUS_WAIT/1",
                                                 "GRAB_NOWAIT/6"}))
      << "reads 2 and 3 start no grab of their own";
  EXPECT_EQ(neighbours->picture.pictures, 3);

  MarkRead();
  ASSERT_EQ(Read(2), 0);
  EXPECT_EQ(ShownCounter(), 2);
  EXPECT_EQ(ReadAddresses(), (std::vector<int32_t>{AddressOf(2), AddressOf(1)})) << "4 discarded, 1 prefetched";
  EXPECT_EQ(Readout().gReadDirection, -1);

  // The counter is bytes 4 and 5 of the information field, low byte first;
  // byte 6 is no part of it.
  struct Counter {
    uint8_t b4, b5, b6;
    int32_t counter;
  } counters[] = {{0x00, 0x01, 0x00, 256}, {0xFF, 0x01, 0x00, 511}, {0x34, 0x12, 0x56, 0x1234},
                  {0xFF, 0x7F, 0xFF, 32767}, {0x05, 0x00, 0x01, 5}};
  App().gaServiceMenuState[12] = -1;  // "NoFramePreFetch": each read grabs its own frame
  int32_t n = 5;
  for (const Counter& c : counters) {
    grabber->source = [this, c](uint32_t size) {
      std::vector<uint8_t> frame = camera->VideoFrame(size);
      frame[4] = c.b4, frame[5] = c.b5, frame[6] = c.b6;
      return frame;
    };
    ASSERT_EQ(Read(n++), 0) << c.counter;
    EXPECT_EQ(ShownCounter(), c.counter);
  }
}

TEST_F(ReadFrame, ThePrefetchWrapsAtTheEndsOfTheRecording) {
  Recorded();
  ASSERT_EQ(Read(12), 0);
  MarkRead();
  ASSERT_EQ(Read(13), 0);
  EXPECT_EQ(ReadAddresses(), (std::vector<int32_t>{AddressOf(13), AddressOf(1)})) << "past the last frame: frame 1";
  ASSERT_EQ(Read(2), 0);
  MarkRead();
  ASSERT_EQ(Read(1), 0);
  EXPECT_EQ(ReadAddresses(), (std::vector<int32_t>{AddressOf(1), AddressOf(13)})) << "before frame 1: the last";

  App().gaServiceMenuState[12] = -1;  // "NoFramePreFetch"
  MarkRead();
  Read(2);
  Read(3);
  EXPECT_EQ(ReadAddresses(), (std::vector<int32_t>{AddressOf(2), AddressOf(3)}));
}

TEST_F(ReadFrame, FrameZeroIsWaitedForHoldsTheLayoutAndIsShownOnlyToServiceStaff) {
  Recorded();
  const size_t sleeps = waits->Sleeps().size();
  MarkRead();
  ASSERT_EQ(Read(0), 0);
  const auto& after = waits->Sleeps();
  ASSERT_EQ(after.size(), sleeps + 2);
  EXPECT_EQ(after[sleeps], 50u);
  EXPECT_EQ(after[sleeps + 1], 50u);
  EXPECT_TRUE(std::count(neighbours->log.calls.begin(), neighbours->log.calls.end(), "HandleImageInfo(0,frame)"));
  EXPECT_EQ(neighbours->picture.pictures, 0);
  App().gLogFlags |= FLAG_SERVICE;
  ASSERT_EQ(Read(0), 0);
  EXPECT_EQ(neighbours->picture.pictures, 1);
}

TEST_F(ReadFrame, ASequenceWhoseReferenceTimeIsUnknownReadsItsTriggerFrameFirst) {
  Recorded();
  Cam().CamVers.bolLastFrameFlag = -1;
  auto& trigger = neighbours->trigger;
  trigger.refTimePending = true;
  trigger.triggerFrame = 10;
  MarkRead();
  int32_t sequence = 0;
  ASSERT_EQ(ReadFrameRetry(5, false, sequence), 0);
  const auto addresses = ReadAddresses();
  ASSERT_GE(addresses.size(), 2u);
  EXPECT_EQ(addresses[0], AddressOf(10)) << "the trigger frame first";
  EXPECT_EQ(addresses[1], AddressOf(5));
  EXPECT_EQ(ShownCounter(), 5);
  EXPECT_FALSE(trigger.refTimePending) << "the time is stored for the sequence";
  EXPECT_GT(trigger.storedRefTime, 0);
  EXPECT_EQ(Cam().CamVers.dblTriggerTime, trigger.storedRefTime);
  EXPECT_EQ(Readout().gAviFrameInfo.frameNumber, 5);
  EXPECT_EQ(Readout().gAviFrameInfo.triggerFrameNumber, 10);
  // The AVI metadata takes the date from the first 10 characters.
  const std::string text = Readout().gAviFrameInfo.dateTimeText;
  EXPECT_TRUE(std::regex_match(text.substr(0, std::min<size_t>(10, text.size())), std::regex(R"(\d\d\.\d\d\.\d{4})")))
      << text;
}

TEST_F(ReadFrame, WithoutTheCamerasTimeTextTheBaseDateIsTheFirstOfJanuary2007) {
  Recorded();
  Cam().gbolReadRecordTime = -1;
  Cam().block.astrSetText[kSet].clear();
  ASSERT_EQ(ReadAndShowFrame(3, FC_SHOW_FRAME), 0);
  EXPECT_EQ(Readout().baseDate, vb::DateSerial(2007, 1, 1) + vb::TimeSerial(12, 0, 0));
  EXPECT_EQ(Cam().gbolReadRecordTime, 0);
}

TEST_F(ReadFrame, LostPackagesThreeTimesShowTheErrorAndTheNextGoodReadTheStatusAgain) {
  Recorded();
  App().gLogFlags |= FLAG_SERVICE;
  neighbours->main.SetInfoLabelCaption("camera ready");
  // Each run: the grab, and its one retry.
  grabber->statuses = {-204, -204, -204, -204, -204, -204};
  EXPECT_EQ(Read(5), -204);
  EXPECT_EQ(neighbours->main.InfoLabelCaption(), "Errorcode = -204 (* 1);  ");
  EXPECT_EQ(neighbours->main.InfoLabelTag(), "camera ready");
  EXPECT_TRUE(std::count(neighbours->log.calls.begin(), neighbours->log.calls.end(), "DispStatus(3)"));
  neighbours->log.calls.clear();
  ASSERT_EQ(Read(6), 0);
  EXPECT_EQ(neighbours->log.calls.back(), "DispStatus(1)") << "the status line back";
  EXPECT_EQ(Readout().gStatusShown, 0);
}

TEST_F(ReadFrame, AWrongImageMarkerIsCountedAndShownAndTheReadGoesOn) {
  Recorded();
  double unknown = 0;
  ReadTemperatureLimits(TEMP_UNKNOWN, unknown, 0);
  App().gaServiceMenuState[1] = -1;
  grabber->source = [this](uint32_t size) {
    std::vector<uint8_t> frame = camera->VideoFrame(size);
    if ((frame[4] | frame[5] << 8) == 7) frame[0] = 0x78, frame[1] = 0x56, frame[2] = 0x34, frame[3] = 0x12;
    return frame;
  };
  App().gaServiceMenuState[12] = -1;
  EXPECT_EQ(Read(7), 0);
  EXPECT_EQ(neighbours->main.testOutput,
            "error: wrong image marker: 12345678, frame-nr = 7, error-count = 1, camera-Temp = -100");
  EXPECT_EQ(neighbours->picture.pictures, 1);
}

TEST_F(ReadFrame, TheFrameSourcesSwitchThePictureAndTheRanges) {
  App().gaToolTipText[196] = "camera";
  App().gaToolTipText[198] = "file";
  auto& calls = neighbours->log.calls;
  ASSERT_EQ(ReadAndShowFrame(250, FC_SOURCE_RECFILE), 0);
  EXPECT_EQ(Cam().CamVers.gFrameSource, FRAME_SOURCE_RAW_FILE);
  EXPECT_EQ(neighbours->trigger.firstFrame, 1);
  EXPECT_EQ(neighbours->trigger.lastFrame, 250);
  for (const char* call : {"ViewFlip(1)", "mnuSaveRaw.Enabled(0)", "HandleSequenceBar(9,0)", "DispStatus(1)",
                           "imgPixelSource.Picture(ImageRaw)", "imgPixelSource.ToolTip(file C:\\rec\\a.rec)",
                           "CloseSdCardReader"}) {
    EXPECT_TRUE(std::count(calls.begin(), calls.end(), call)) << call;
  }
  EXPECT_EQ(neighbours->main.timeStamp, "");

  calls.clear();
  Readout().gaGamma[FRAME_SOURCE_CAMERA] = 2.0;
  ASSERT_EQ(ReadAndShowFrame(0, FC_SOURCE_CAMERA), 0);
  EXPECT_EQ(calls.front(), "SelectFrameSource(0)");
  EXPECT_EQ(calls[1], "ResetImagePointers");
  for (const char* call : {"mnuSaveRaw.Enabled(1)", "HandleSequenceBar(10,0)", "ResetLoadSource",
                           "imgPixelSource.ToolTip(camera)", "CloseSdCardReader"}) {
    EXPECT_TRUE(std::count(calls.begin(), calls.end(), call)) << call;
  }
  EXPECT_EQ(Readout().gaGammaTable[FRAME_SOURCE_CAMERA][64], 128) << "the camera's gamma table rebuilt";
  EXPECT_EQ(Readout().gRedrawNext, -1);
  EXPECT_EQ(Readout().gRefreshTriggerRoi, -1);
  calls.clear();
  ReadAndShowFrame(0, FC_SOURCE_CAMERA);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "ResetImagePointers"), 0) << "only when coming from another source";

  calls.clear();
  ReadAndShowFrame(40, FC_SOURCE_SDCARD);
  EXPECT_EQ(App().glngDisplayFrameCount, 40);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "CloseSdCardReader"), 0);
}

// Play, stepping and the exports walk gSourceFirstFrame .. + gSourceFrameCount
// - 1 of whatever the source is: back on the camera, that is the recording
// read back from its memory, and nothing before one was.
TEST_F(ReadFrame, TheCameraAsTheSourceHoldsTheFramesOfTheRecordingReadBack) {
  struct Case {
    int32_t recorded;
    int32_t expected;
  } cases[] = {{0, 0}, {20, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recorded);
    Readout().gCameraFrameCount = c.recorded;
    ASSERT_EQ(ReadAndShowFrame(250, FC_SOURCE_RECFILE), 0);
    Readout().gSourceFrameCount = 250;  // as the opened file sets it
    Readout().gSourceFirstFrame = 7;
    ASSERT_EQ(ReadAndShowFrame(0, FC_SOURCE_CAMERA), 0);
    EXPECT_EQ(Readout().gSourceFrameCount, c.expected);
    EXPECT_EQ(Readout().gSourceFirstFrame, 1);
  }
}

TEST_F(ReadFrame, ABayerBitmapIsCopiedIntoTheBitmapArrayOnlyWhenItsFileHoldsThatMuch) {
  auto& files = neighbours->files;
  auto& picture = neighbours->picture;
  files.bitmapFolder = dataFolder.string();
  files.bitmapBayer = true;
  files.bitmapBayerStart = 2;
  WriteFile(dataFolder / "b3.bmp", std::string(1078 + 64, '\0'));
  ReadAndShowFrame(0, FC_SOURCE_BITMAP);
  picture.SetViewFlip(true);
  picture.fileInfoOk = true;
  const int32_t good[4] = {8, 8, 8, 8};
  std::copy(std::begin(good), std::end(good), picture.fileInfo);
  EXPECT_EQ(ReadAndShowFrame(3, FC_SHOW_FRAME), 0);
  EXPECT_EQ(picture.pictures, 1);
  EXPECT_FALSE(picture.ViewFlip());
  EXPECT_EQ(picture.BayerFilterStart(), 2);
  EXPECT_EQ(picture.GetSourceGreyLevel(7, 7), 0x5A);
  EXPECT_EQ(Readout().bitmapBytesCapacity, 64);
  EXPECT_EQ(neighbours->main.currentFrame, 3);

  // A damaged header asks for more than the file holds: not shown.
  const int32_t huge[4] = {4000, 4000, 4000, 8};
  std::copy(std::begin(huge), std::end(huge), picture.fileInfo);
  EXPECT_EQ(ReadAndShowFrame(3, FC_SHOW_FRAME), -10);
  EXPECT_EQ(Readout().bitmapBytesCapacity, 64) << "the array did not grow";
  EXPECT_EQ(picture.pictures, 1);

  // Without the Bayer box the control loads the file itself; a missing
  // file is not shown.
  files.bitmapBayer = false;
  EXPECT_EQ(ReadAndShowFrame(4, FC_SHOW_FRAME), -10);
  EXPECT_TRUE(std::count(neighbours->log.calls.begin(), neighbours->log.calls.end(),
                         "BMPopen(" + (dataFolder / "b4.bmp").string() + ")"));
}

TEST_F(ReadFrame, ARetryFollowsAFailedReadUnlessTheRequestLayerFailed) {
  Recorded();
  App().gaServiceMenuState[12] = -1;
  int32_t sequence = 0;
  grabber->statuses = {-50, -50};
  EXPECT_EQ(ReadFrameRetry(4, false, sequence), 0) << "the second attempt reads the frame";
  EXPECT_EQ(ShownCounter(), 4);
  grabber->statuses = {-50, -50, -50, -50};
  EXPECT_EQ(ReadFrameRetry(5, false, sequence), -50);
  EXPECT_TRUE(grabber->statuses.empty()) << "two attempts of a grab and its retry each";

  // An SD-card auto-save of a recording in mode 0: one attempt, no retry of
  // the grab, no "Timeout" shown.
  Cam().CamVers.bolAutoSaveToSd = -1;
  App().gintRecordingMode = 0;
  neighbours->log.calls.clear();
  grabber->statuses = {-50, -50};
  EXPECT_EQ(ReadFrameRetry(6, false, sequence), -50);
  EXPECT_EQ(grabber->statuses.size(), 1u);
  EXPECT_EQ(std::count(neighbours->log.calls.begin(), neighbours->log.calls.end(), "DispStatus(3)"), 0);
}

}  // namespace
