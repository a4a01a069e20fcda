// The timing rules of camera types 6 and 7: line time, frame overhead, the
// limits of a window and the window fit, with the hand-over from the frame
// timing fit.

#include <gtest/gtest.h>

#include "AppState.h"
#include "CamState.h"
#include "state/ImageGeometry.h"
#include "testing/CamFixture.h"
#include "timing/FrameRateforVYMencor.h"
#include "timing/SensorClock.h"
#include "vb/VbError.h"

using namespace modFrameRateforVYMencor;
using CamControl::GEOMETRY_MAXIMUM;
using CamControl::GEOMETRY_PIXELS;
using CamControl::GEOMETRY_STEPS;

namespace {

// A type 6 camera of 1280 x 1024 with the type's units, and a clock base
// high enough not to cap the rates.
class VymarTiming : public CamFixture {
 protected:
  void SetUp() override {
    CamFixture::SetUp();
    Cam().CamVers.CameraType = 6;
    App().glngClockBase = 100000;
    CamControl::AccessImageWidth(GEOMETRY_PIXELS, 1280);
    CamControl::AccessImageHeight(GEOMETRY_PIXELS, 1024);
    CamControl::AccessImageWidth(GEOMETRY_MAXIMUM, 1280);
    CamControl::AccessMinImageSize(GEOMETRY_STEPS, 0, 128);
    CamControl::AccessMinImageSize(GEOMETRY_STEPS, 1, 2);
    CamControl::AccessImagePar4(GEOMETRY_STEPS, 0, 16);
    CamControl::AccessImagePar4(GEOMETRY_STEPS, 1, 2);
    CamControl::AccessImagePar4(GEOMETRY_STEPS, 2, 96);
  }
  int32_t Lines(int32_t mode, int32_t lines, int32_t w, int32_t time) { return LineTiming(mode, lines, w, time); }
  SensorTimingRecord Window(int32_t mode, double rate, int32_t w, int32_t lines, int32_t minLines = 2,
                            int32_t maxLines = 1024) {
    SensorTimingRecord r;
    r.dblFrameRate = rate;
    r.lngLineLenUsed = w;
    r.lngNumLin = lines;
    EXPECT_EQ(FitWindowTiming(mode, r, minLines, maxLines), 0);
    return r;
  }
};

// A type 6 line of 1280 pixels is 54 groups of 24: 18 + 108 line clocks of
// 15244 ps, 1920.744 ns.
TEST_F(VymarTiming, Type6LineTimes) {
  EXPECT_EQ(Lines(LINE_TIME, 1, 1280, 0), 1920);
  EXPECT_EQ(Lines(LINE_TIME, 1024, 1280, 0), 1966841);
  EXPECT_EQ(Lines(LINE_TIME, 1, 1297, 0), 1951);  // 55 groups: 128 clocks
  int32_t lines = 0;
  EXPECT_EQ(LineTiming(LINES_IN_TIME, lines, 1280, 1000000), 520);  // 1e9 / 1920744 = 520.6
  EXPECT_EQ(lines, 520);
  EXPECT_EQ(LineTiming(LINES_IN_TIME, lines, 1280, 100000000), 1024) << "at most the image height";
  // 24 x round(1e9 / (2 x 1000 x 15244) - 9) = 24 x round(23.8) = 576.
  EXPECT_EQ(Lines(LINE_LEN_IN_TIME, 1000, 0, 1000000), 576);
  EXPECT_EQ(Lines(9, 1, 1280, 0), 0);
}

TEST_F(VymarTiming, TheFrameOverheadIs320000NanosecondsUntilTheFirstLineTime) {
  EXPECT_EQ(FrameOverheadNs(), 320000);
  Lines(LINE_TIME, 1, 1280, 0);
  EXPECT_EQ(FrameOverheadNs(), 8000);
}

TEST_F(VymarTiming, TheLongestExposureIsTheFramePeriodLessOneLineAnd4Microseconds) {
  EXPECT_EQ(MaxExposureForFrameRate(1280, 1000), 994);  // (1000000 - 1920) \ 1000 - 4
  EXPECT_EQ(MaxExposureForFrameRate(1280, 10), 99994);
}

TEST_F(VymarTiming, AFrameRateOfZeroFailsTheExposureLimit) {
  try {
    MaxExposureForFrameRate(1280, 0);
    ADD_FAILURE() << "gave a result";
  } catch (const vb::VbError& e) {
    EXPECT_EQ(e.Number(), vb::VB_ERR_DIVISION_BY_ZERO);
  }
}

TEST_F(VymarTiming, WindowLimits) {
  Lines(LINE_TIME, 1, 1280, 0);
  // 1e9 / (1966841 + 8000) = 506.4
  EXPECT_EQ(MaxFrameRateForWindow(1280, 1024), 506);
  App().glngClockBase = 300;
  EXPECT_EQ(MaxFrameRateForWindow(1280, 1024), 300);  // CLng(300.3)
  App().glngClockBase = 100000;
  // 600 fps: 1e9 / 600 - 8000 = 1658667 ns hold 863 lines, 862 in steps of 2.
  int32_t rate = 600;
  EXPECT_EQ(MaxLinesForFrameRate(1280, 1024, rate), 862);
  // The line that fits 500 lines into 1e9 / 1000 - 8000 ns: 24 x round(
  // 992000000 / (1000 x 15244) - 9) = 24 x 56 = 1344.
  rate = 1000;
  EXPECT_EQ(MaxLineLenForFrameRate(0, 500, rate), 1344);
}

TEST_F(VymarTiming, AFrameRateBelowOneIsRaisedToOneInTheCallersVariable) {
  int32_t rate = 0;
  MaxLinesForFrameRate(1280, 1024, rate);
  EXPECT_EQ(rate, 1);
  rate = -5;
  MaxLineLenForFrameRate(1280, 1024, rate);
  EXPECT_EQ(rate, 1);
  EXPECT_DOUBLE_EQ(Window(1, 0, 1280, 1024).dblFrameRateResult, 1);
}

TEST_F(VymarTiming, Mode0GivesTheWindowsMaximumAboveItAndKeepsTheWindow) {
  Lines(LINE_TIME, 1, 1280, 0);
  SensorTimingRecord above = Window(0, 600, 1280, 1024);
  EXPECT_DOUBLE_EQ(above.dblFrameRateResult, 506);
  EXPECT_EQ(above.lngNumLinResult, 1024);
  EXPECT_EQ(above.lngLineLenUsed, 1280);
  EXPECT_DOUBLE_EQ(Window(0, 400.5, 1280, 1024).dblFrameRateResult, 400.5);
}

TEST_F(VymarTiming, Mode1KeepsTheRateAndLowersTheLines) {
  Lines(LINE_TIME, 1, 1280, 0);
  SensorTimingRecord r = Window(1, 600, 1280, 1024);
  EXPECT_DOUBLE_EQ(r.dblFrameRateResult, 600);
  EXPECT_EQ(r.lngNumLinResult, 862);
  EXPECT_EQ(r.lngLineLenUsed, 1280);
}

TEST_F(VymarTiming, Mode5GivesTheRateOfTheWindowAtLeastOfMinimumWidth) {
  Lines(LINE_TIME, 1, 1280, 0);
  // 128 pixels (6 groups, 30 clocks): at 1 fps the whole height fits; 1024
  // lines take 468295 ns, with the overhead 476295: 2099 fps.
  const SensorTimingRecord r = Window(5, 0, 100, 100);
  EXPECT_EQ(r.lngLineLenUsed, 128);
  EXPECT_EQ(r.lngNumLinResult, 1024);
  EXPECT_DOUBLE_EQ(r.dblFrameRateResult, 2099);
  SensorTimingRecord fixed;
  fixed.lngLineLenUsed = 1280;
  fixed.lngNumLin = 1024;
  fixed.bolFixedLines = -1;
  FitWindowTiming(5, fixed, 2, 1024);
  EXPECT_EQ(fixed.lngNumLinResult, 1024);
  EXPECT_DOUBLE_EQ(fixed.dblFrameRateResult, 506);
}

TEST_F(VymarTiming, TheFrameTimingFitHandsTypes6And7Over) {
  Lines(LINE_TIME, 1, 1280, 0);
  SensorTimingRecord r;
  r.dblFrameRate = 600;
  r.lngLineLen = 1280;
  r.lngNumLin = 1024;
  r.bolFixedLines = -1;
  r.lngCameraType = 6;
  EXPECT_EQ(modSensorClock::FitFrameTiming(FIT_NOT_ABOVE, r), 0);  // mode 0 of the window rules
  EXPECT_DOUBLE_EQ(r.dblFrameRateResult, 506);
  // Type 6 keeps a width equal to the current one, whatever the unit: 1000
  // x 1 lines is no multiple of 32.
  CamControl::AccessImageWidth(GEOMETRY_PIXELS, 1000);
  r.lngLineLen = 1000;
  r.lngNumLin = 1;
  modSensorClock::FitFrameTiming(0, r);
  EXPECT_EQ(r.lngLineLenUsed, 1000);
  r.lngLineLen = 999;
  modSensorClock::FitFrameTiming(0, r);
  EXPECT_EQ(r.lngLineLenUsed, 992);
  // A mode outside 0 to 5 goes straight to the window rules: mode 6, the
  // longest line for 500 lines at 1000 fps.
  r.dblFrameRate = 1000;
  r.lngNumLin = 500;
  modSensorClock::FitFrameTiming(6, r);
  EXPECT_EQ(r.lngLineLenUsed, 1344);
  EXPECT_EQ(r.lngNumLinResult, 500);
}

// Type 7 at 80 MHz, no row or frame overhead: four pixels 6.25 ns, a line's
// overhead 100 ns for an even count of 32-pixel blocks, 150 for an odd one.
class Type7Timing : public VymarTiming {
 protected:
  void SetUp() override {
    VymarTiming::SetUp();
    Cam().CamVers.CameraType = 7;
    App().gaCamPar(0, CP_ActSensorFreq) = 80;
    App().gaCamPar(0, CP_ROT_3000) = 0;
    App().gaCamPar(0, CP_FOT_3000) = 0;
  }
};

TEST_F(Type7Timing, Overheads) {
  EXPECT_DOUBLE_EQ(PixelTimeNs(), 6.25);
  EXPECT_DOUBLE_EQ(LineOverheadNs(0), 100);
  EXPECT_DOUBLE_EQ(LineOverheadNs(32), 150);
  EXPECT_DOUBLE_EQ(LineOverheadNs(64), 100);
  EXPECT_EQ(FrameOverheadNs(), 1400);  // (4 x 0 + 28) x 50
  // 1280 pixels: 320 x 6.25 + 100 = 2100 ns a line.
  EXPECT_EQ(Lines(LINE_TIME, 10, 1280, 0), 21000);
  EXPECT_EQ(Lines(LINE_TIME, 10, 1270, 0), 21000) << "rounded up to 32 pixels";
  // Window rate: t = 40, r = 2, F = 7: (10000 x 2000) \ (42 x 100 + 28).
  EXPECT_EQ(Lines(WINDOW_RATE, 100, 1280, 0), 4730);
}

// Line length for a line time of 1084 ns: (1084 - 100) x 0.64 = 629.76 and
// (1084 - 150) x 0.64 = 597.76.
TEST_F(Type7Timing, TheLineLengthOfALineTimeTakesTheEstimateThatHolds) {
  struct Case {
    int32_t unit, time, width;
  } cases[] = {
      {64, 1084, 576},  // both estimates 576
      {16, 1084, 624},  // 624 and 592: 624 keeps its even block count
      {16, 1060, 576},  // 608 and 576: 608 has an odd count, so 576
  };
  for (const auto& c : cases) {
    CamControl::AccessImagePar4(GEOMETRY_STEPS, 0, c.unit);
    EXPECT_EQ(Lines(LINE_LEN_IN_TIME, 1, 0, c.time), c.width) << c.unit << " " << c.time;
  }
}

}  // namespace
