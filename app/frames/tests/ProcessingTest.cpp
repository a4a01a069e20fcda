// The service tools' frame processing: the hot-pixel pass with its percent
// rule, the previews of the camera's pixel corrections, the hex readers,
// the disturbed-pixel test with its squares and accumulation, and the
// column pass against the emulated camera on its virtual clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "AppState.h"
#include "CamState.h"
#include "commands/ReplyParsing.h"
#include "processing/FrameProcessing.h"
#include "readout/FramesState.h"
#include "readout/GrabberAccess.h"
#include "testing/FramesFixture.h"
#include "testing/ReadoutFixture.h"

using namespace CamControl;

namespace {

// Exercises the frame-processing functions on small pictures whose bytes are set by hand. Most
// tests write to the shared work buffer or to a frame of their own, call one function and then
// check the bytes, the lists in the processing state or the calls logged by the neighbours. That
// state survives from one call to the next, and several tests rely on it: hot-pixel counts build
// up over frames, squares are reused and accumulated hits are kept. The column tests use a second
// fixture, which steps the detection frame by frame against the emulated camera until it reports
// its final stage.
class Processing : public ReadoutFixture {
 protected:
  void SetUp() override {
    ReadoutFixture::SetUp();
    SetGeometry(32, 16);
    // Must come before Fill, which writes 32 x 16 bytes without checking the size of the buffer.
    EnsureFrameBufferSize(32, 16);
    Fill(10);
  }
  void Fill(uint8_t value) { std::fill(Work(), Work() + 32 * 16, value); }
  // Fetched anew at each use, because enlarging the frame buffer can move it and leave an older
  // pointer dangling.
  static uint8_t* Work() { return Readout().gaFrameBytes.data(); }
  FrameProcessingState& P() { return Readout().processing; }
  // Only the first gBadPixelCount entries are valid, as the list itself may be longer. Returning a
  // set makes the comparison independent of their order.
  std::set<int32_t> Listed() {
    return std::set<int32_t>(P().gBadPixelList.begin(), P().gBadPixelList.begin() + P().gBadPixelCount);
  }
};

TEST_F(Processing, TheBrightestPixelsAreListedTheLowerIndexStayingAmongEquals) {
  for (int i = 200; i < 280; ++i) Work()[i] = 50;  // 80 equal bright pixels
  int32_t wanted = 0;
  // `wanted` is also an output: a request for 0 pixels comes back as 64. Of the equal pixels 200
  // to 279 the first 64 are listed, so 263 is the last one in.
  FindBrightestPixels(0, wanted, 108);
  EXPECT_EQ(wanted, 64);
  ASSERT_EQ(P().gBadPixelCount, 64);
  std::set<int32_t> expected;
  for (int i = 200; i < 264; ++i) expected.insert(i);
  EXPECT_EQ(Listed(), expected);
  // With the list full, the newcomer pushes out one of the equal pixels, and it is the one with
  // the highest index, 263.
  Work()[300] = 60;
  FindBrightestPixels(0, wanted, 108);
  EXPECT_TRUE(Listed().count(300)) << "a strictly brighter pixel replaces the darkest";
  EXPECT_FALSE(Listed().count(263));
}

// Ten frames; pixel 150 is among the brightest in 8 of them, 151 in 7, 152
// in all.
TEST_F(Processing, AHotPixelMustBeAmongTheBrightestInItsShareOfTheFrames) {
  for (int32_t percent : {80, 100}) {
    // The counts per pixel build up across calls, so the second percentage needs a fresh state.
    P() = FrameProcessingState();
    P().gDetectFrames = 10;
    P().gDetectPercent = percent;
    int32_t wanted = 3;
    int32_t result = -1;
    for (int f = 0; f < 10; ++f) {
      Fill(10);
      Work()[152] = 200;
      if (f < 8) Work()[150] = 200;
      if (f < 7) Work()[151] = 200;
      // From here on other pixels take the places of those left dark: 500 stands in for 151 in
      // frame 7, and 408 and 409 are bright in one frame each, too few to be listed.
      if (f >= 8) Work()[400 + f] = 150;
      if (f >= 7 && f < 8) Work()[500] = 150;
      // Returns -1 while frames are still being collected and 0 with the tenth, when the list is
      // made.
      result = DetectHotPixels(0, wanted, 108);
      if (f < 9) {
        ASSERT_EQ(result, -1) << f;
      }
    }
    ASSERT_EQ(result, 0);
    const auto listed = Listed();
    EXPECT_TRUE(listed.count(152)) << percent;
    // Of ten frames 80 percent means 8, which pixel 150 just reaches and 151 misses with 7. At 100
    // percent only 152 is left.
    EXPECT_EQ(listed.count(150) == 1, percent == 80) << percent;
    EXPECT_FALSE(listed.count(151)) << percent;
  }
}

TEST_F(Processing, ThePreviewsReplaceMarkStretchAndExchangePixels) {
  std::vector<uint8_t> frame(32 * 16);
  // The modulus makes nearby pixels differ, so a copied value shows which pixel it came from. It
  // also keeps the values below 251, so a mark of 255 can't have been there before.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i % 251);
  const auto address = reinterpret_cast<intptr_t>(frame.data());
  auto& p = P();
  p.gBadPixelList = {205, 209};  // 205 mod 8 = 5, 209 mod 8 = 1
  p.gBadPixelCount = 2;
  p.gCorrectBadPixels = true;
  const std::vector<uint8_t> before = frame;
  ApplyPixelPreview(PREVIEW_BAD_PIXELS, address);
  EXPECT_EQ(frame[205], before[203]) << "two to the left";
  EXPECT_EQ(frame[209], before[211]) << "two to the right";
  ApplyPixelPreview(PREVIEW_MARKS, address);
  EXPECT_EQ(frame[205], 255);

  // The shutter line of type 3: row 16 - (Photo 2 + 2) = 12, offset 3 x 4.
  Cam().CamVers.CameraType = 3;
  App().gaCamParSetIndex[0][1] = 0;
  App().gaCamPar(0, CP_Photo) = 2;
  App().gaCamPar(0, CP_TotalGain) = 4;
  App().gaCamPar(0, CP_LineLen) = 32;
  App().gaCamPar(0, CP_NumLin) = 16;
  p.gShutterLineValue = 0x13;
  // The same preview handles bad pixels and the shutter line, so the first is switched off to see
  // the second alone.
  p.gCorrectBadPixels = false;
  p.gCorrectShutterLine = true;
  // One pixel for each case with the offset of 12: full white stays 255, 5 - 12 = -7 is held at 0,
  // and 100 - 12 gives 88.
  frame[12 * 32] = 255, frame[12 * 32 + 1] = 5, frame[12 * 32 + 2] = 100;
  ApplyPixelPreview(PREVIEW_BAD_PIXELS, address);
  EXPECT_EQ(frame[12 * 32], 255);
  EXPECT_EQ(frame[12 * 32 + 1], 0) << "clamped";
  EXPECT_EQ(frame[12 * 32 + 2], 88);

  // Column offsets with a phase range of the whole scale: factor 1.
  auto& record = p.gColumnDetect;
  record.detectGain = 4;
  record.phaseMin = {0, 0};
  record.phaseMax = {255, 255};
  record.colValue.assign(64, 0);
  // The previews change the frame in place, so it is filled again to remove the traces of the one
  // before.
  std::fill(frame.begin(), frame.end(), 40);
  ApplyPixelPreview(PREVIEW_COLUMN_FPN, address);
  EXPECT_EQ(frame[300], 0) << "the upper limit is 0, the factor 1: no division by zero";

  // Exchange: one mask bit, one pixel replaced by its neighbours' mean.
  Cam().CamVers.CameraType = 4;
  std::fill(frame.begin(), frame.end(), 40);
  // Bit 3 selects the fourth column of each block of 16. Pixel 259 is the fourth in the block
  // starting at 256, while its neighbour at 261 belongs to bit 5, which isn't set, and keeps its
  // 60.
  record.exchangeMaskA = 1 << 3;
  record.exchangeThresholdA = 5;
  const int32_t pixel = 8 * 32 + 3;  // row 8, block of 16 at 256
  frame[pixel] = 90;
  frame[pixel + 2] = 60;
  // Puts the same picture into the work buffer, so that it and the frame behind the address agree
  // when the preview runs.
  std::copy(frame.begin(), frame.end(), Work());
  ApplyPixelPreview(PREVIEW_EXCHANGE, address);
  EXPECT_EQ(frame[pixel], 50) << "(40 + 60) / 2";
  int changed = 0;
  for (size_t i = 0; i < frame.size(); ++i) changed += frame[i] != 40 ? 1 : 0;
  EXPECT_EQ(changed, 2) << "only that pixel (and its own right neighbour as it was)";
}

TEST_F(Processing, TheHexReadersRoundTheirLoopBoundHalvesToEven) {
  std::vector<int16_t> values(4, -1);
  // Three digits give one value and five give three, which fits a last index of length / 2 - 1
  // rounded half to even: 0.5 becomes 0 and 1.5 becomes 2. The -1 entries show which elements were
  // left alone.
  HexStringToIntArray("0A1", values);
  EXPECT_EQ(values, (std::vector<int16_t>{0x0A, -1, -1, -1}));
  values.assign(4, -1);
  HexStringToIntArray("0A1B2", values);
  EXPECT_EQ(values, (std::vector<int16_t>{0x0A, 0x1B, 0x2, -1}));
  // Text that isn't hexadecimal gives 0. The element held 0x0A before, so the 0 was really
  // written.
  HexStringToIntArray("Z1", values);
  EXPECT_EQ(values[0], 0);
  HexStringToByteTable("0A1B2", 4);
  const auto& table = App().gudtCorrectionTable.bytes;
  // Byte offsets 4, 6, 8 of the values are the low bytes of values 2, 3, 4.
  EXPECT_EQ(table[2], 0x0A);
  EXPECT_EQ(table[3], 0x1B);
  EXPECT_EQ(table[4], 0x2);
  EXPECT_EQ(table[5], 0);
  EXPECT_EQ(module.ColumnTableByteCount(), 2);
}

TEST_F(Processing, DisturbedPixelsAreFoundBelowRowZeroAndShownAsSquares) {
  std::vector<uint8_t> frame(32 * 16, 20);
  frame[5] = 200;  // row 0: never tested
  frame[3 * 32 + 10] = 80;
  frame[9 * 32 + 20] = 80;
  std::copy(frame.begin(), frame.end(), Work());
  const auto address = reinterpret_cast<intptr_t>(frame.data());
  // The hits are the two pixels of 80, and the result fields name the later one by column 20 and
  // row 9. The limit passed in as 0 ends up as 512, which is also the pixel count of 32 x 16.
  EXPECT_EQ(DoDisturbedPixelDetectSingle(0, 1, address, 0, 0, false), 2) << "equal neighbours are no hit";
  EXPECT_EQ(P().gDisturbTest.maxHits, 512);
  EXPECT_EQ(P().squares.size(), 2u);
  EXPECT_EQ(neighbours->service.detectResult[4], "20");
  EXPECT_EQ(neighbours->service.detectResult[5], "9");
  // One hit less: one square moved, one removed.
  Work()[9 * 32 + 20] = 20;
  // Cleared so that only the squares deleted by the next call are counted.
  neighbours->log.calls.clear();
  EXPECT_EQ(DoDisturbedPixelDetectSingle(0, 1, address, 512, 0, false), 1);
  EXPECT_EQ(P().squares.size(), 1u);
  EXPECT_EQ(std::count_if(neighbours->log.calls.begin(), neighbours->log.calls.end(),
                          [](const std::string& c) { return c.rfind("DeleteRoi", 0) == 0; }),
            1);
  // With 1 as the first argument no square is left, even though the work buffer still holds a
  // disturbed pixel.
  DoDisturbedPixelDetectSingle(1, 1, address, 512, 0, false);
  EXPECT_TRUE(P().squares.empty());

  P().gDisturbTest.stopOnHit = true;
  DoDisturbedPixelDetectSingle(0, 2, address, 512, 0, false);
  EXPECT_TRUE(P().gDisturbTest.stopped);
  EXPECT_TRUE(std::count(neighbours->log.calls.begin(), neighbours->log.calls.end(), "DoStopActions"));
}

TEST_F(Processing, TheAccumulatedHitsOutliveAGeometryChangeAndARegionIsKeptInTheFrame) {
  std::vector<uint8_t> frame(32 * 16, 20);
  // One pixel in every odd row gives 8 hits, the highest at index 15 * 32 + 7 = 487.
  for (int r = 1; r < 16; r += 2) frame[static_cast<size_t>(r * 32 + 7)] = 90;
  std::copy(frame.begin(), frame.end(), Work());
  DoDisturbedPixelDetectSingle(0, 2, reinterpret_cast<intptr_t>(frame.data()), 512, 5, true);
  EXPECT_EQ(P().accumulated.size(), 8u);
  // A larger frame: more hits than the first width's square could hold.
  SetGeometry(128, 64);
  EnsureFrameBufferSize(128, 64);
  std::vector<uint8_t> large(128 * 64, 20);
  // Lights 42 columns in 63 rows, 2646 pixels in all, far more than the 32 x 32 = 1024 that fit a
  // size taken from the old width.
  for (int r = 1; r < 64; ++r)
    for (int c = 4; c < 128; c += 3) large[static_cast<size_t>(r * 128 + c)] = 90;
  std::copy(large.begin(), large.end(), Work());
  // The region reaches beyond the frame on purpose: 100 + 200 passes the width of 128 and 40 + 200
  // the height of 64.
  P().gDisturbTest.regionOn = true;
  P().gDisturbTest.regionLeft = 100;
  P().gDisturbTest.regionTop = 40;
  P().gDisturbTest.regionWidth = 200;
  P().gDisturbTest.regionHeight = 200;
  const int32_t hits = DoDisturbedPixelDetectSingle(0, 2, reinterpret_cast<intptr_t>(large.data()), 5000, 5, true);
  EXPECT_GT(hits, 0);
  // The sizes simply add up because no index occurs twice: row 40 starts at 40 * 128 = 5120, well
  // above the old hits.
  EXPECT_EQ(P().accumulated.size(), 8u + static_cast<size_t>(hits)) << "every index kept, sorted, none twice";
  EXPECT_TRUE(std::is_sorted(P().accumulated.begin(), P().accumulated.end()));
  for (int32_t i : P().gBadPixelList) ASSERT_LT(i, 128 * 64);
}

TEST_F(Processing, MarksContrastWithThePictureAndSkipWhatIsOutsideIt) {
  Work()[40] = 100;
  Work()[41] = 200;
  // A mark takes the opposite of what it covers, so 100 turns white and 200 black. With the flag
  // set it is the neighbours that are marked, here 41 beside 42.
  MarkPixel(40, false);
  EXPECT_EQ(Work()[40], 255);
  MarkPixel(42, true);
  EXPECT_EQ(Work()[41], 0);
  MarkPixel(0, true);           // neighbours before the frame are skipped
  MarkPixel(32 * 16 - 1, true);  // and after it
}

// The column pass against the emulated camera.
class ColumnPass : public FramesFixture {
 protected:
  // Drives the detection as arriving frames would, with one flat frame per step. `stage` is a
  // reference to the shared state, which the step advances itself; 4 means finished. The limit of
  // 200 frames keeps a detection that doesn't finish from hanging the test, and the stage check in
  // the tests then fails.
  int Run() {
    int32_t& stage = Readout().gColumnDetectStage;
    stage = 1;
    auto& record = Readout().processing.gColumnDetect;
    record.linesWanted = 8;
    record.framesWanted = 1;
    int frames = 0;
    while (stage != 4 && frames < 200) {
      std::fill(Readout().gaFrameBytes.begin(), Readout().gaFrameBytes.end(), 50);
      ColumnDetectionStep(stage, record);
      ++frames;
    }
    return frames;
  }
};

TEST_F(ColumnPass, Type5RunsSixteenIterationsWithAnUploadAndASecondEachBetween) {
  Identified("5", 64, 32);
  EnsureFrameBufferSize(64, 32);
  Mark();
  Run();
  EXPECT_EQ(Readout().gColumnDetectStage, 4);
  EXPECT_EQ(Readout().processing.columnIterations, 16);
  // Sixteen iterations have fifteen gaps between them, each with one wait of 1000 ms. The waits
  // are recorded by the fixture, so they can be counted.
  EXPECT_EQ(std::count(waits->Sleeps().begin(), waits->Sleeps().end(), 1000u), 15);
  const auto sent = Sent();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), ":Dci03");
  EXPECT_EQ(neighbours->service.aproxiCycles, "16");
  EXPECT_TRUE(std::count(neighbours->log.calls.begin(), neighbours->log.calls.end(), "ActivateExchangeColumns(True)"));
}

TEST_F(ColumnPass, FlatColumnsOfAnotherTypeEndAfterOnePass) {
  Identified("4", 64, 32);
  EnsureFrameBufferSize(64, 32);
  Mark();
  Run();
  EXPECT_EQ(Readout().gColumnDetectStage, 4);
  // The same flat frames end the detection after a single iteration on this type, so there is no
  // gap and no wait of a second, but the closing command is the same.
  EXPECT_EQ(Readout().processing.columnIterations, 1);
  EXPECT_EQ(std::count(waits->Sleeps().begin(), waits->Sleeps().end(), 1000u), 0);
  EXPECT_EQ(Sent().back(), ":Dci03");
}

}  // namespace
