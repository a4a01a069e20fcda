// The sensor clock formulas, the clock setting of one line count and the
// frame-timing fit of camera types 1 to 5 (against a frequency table put
// into the module's state).

#include <gtest/gtest.h>

#include "conversions/ExposureConversion.h"
#include "vb/VbNumbers.h"

#include <vector>

#include "AppState.h"
#include "CamState.h"
#include "state/ImageGeometry.h"
#include "testing/CamFixture.h"
#include "timing/SensorClock.h"
#include "timing/SensorFrequencies.h"
#include "vb/VbError.h"

using namespace modSensorClock;
using CamControl::GEOMETRY_PIXELS;
using CamControl::GEOMETRY_STEPS;

namespace {

class SensorClock : public CamFixture {
 protected:
  void SetUp() override {
    CamFixture::SetUp();
    auto& cam = Cam();
    cam.CamVers.CameraType = 3;
    cam.gdblLineClocks = 85;
    cam.glngFrameOverheadLines = 1;
  }
};

TEST_F(SensorClock, LeastCommonMultiple) {
  struct Case {
    int32_t a, b, lcm;
  } cases[] = {{8, 32, 32}, {12, 32, 96}, {32, 32, 32}, {16, 48, 48}, {1, 32, 32}};
  for (const auto& c : cases) EXPECT_EQ(LeastCommonMultiple(c.a, c.b), c.lcm) << c.a << "," << c.b;
}

TEST_F(SensorClock, ALeastCommonMultipleOfZeroOrANegativeNumberFailsTheCall) {
  for (auto [a, b] : {std::pair{0, 32}, std::pair{8, 0}, std::pair{-8, 32}}) {
    try {
      LeastCommonMultiple(a, b);
      ADD_FAILURE() << a << "," << b << " gave a result";
    } catch (const vb::VbError& e) {
      EXPECT_EQ(e.Number(), vb::VB_ERR_INVALID_CALL);
    }
  }
}

TEST_F(SensorClock, FrameRateAndClockConvertIntoEachOther) {
  EXPECT_DOUBLE_EQ(FrameRateFromClock(85, 999), 1000);
  EXPECT_DOUBLE_EQ(ClockFromFrameRate(1000, 999), 85);
}

TEST_F(SensorClock, DoubleSpeedChosenInTheSetupDialogDoublesTheRateOfTypes4And5Only) {
  auto& vers = Cam().CamVers;
  vers.bolDoubleSpeedChosen = -1;
  EXPECT_DOUBLE_EQ(FrameRateFromClock(85, 999), 1000);  // type 3
  vers.CameraType = 4;
  EXPECT_DOUBLE_EQ(FrameRateFromClock(85, 999), 2000);
  EXPECT_DOUBLE_EQ(ClockFromFrameRate(2000, 999), 85);
  vers.bolDoubleSpeedChosen = 0;
  vers.bolDoubleSpeedActive = -1;  // applied, but not what these formulas read
  EXPECT_DOUBLE_EQ(FrameRateFromClock(85, 999), 1000);
}

TEST_F(SensorClock, TheDataWidthLimitAppliesUpTo16Bits) {
  auto& cam = Cam();
  cam.gdblPixelClock = 100;
  cam.glngColumnUnit = 10;
  double clock = 85;
  LimitClockByDataWidth(clock, 1000, 999, 64);
  EXPECT_DOUBLE_EQ(clock, 85);
  // 100 x 2 x 85 / ((1000 + 10) x 1.1) = 15.30...
  LimitClockByDataWidth(clock, 1000, 999, 16);
  EXPECT_DOUBLE_EQ(clock, 17000 / 1111.0);
  double low = 10;
  LimitClockByDataWidth(low, 1000, 999, 8);
  EXPECT_DOUBLE_EQ(low, 10);
}

class Type4Clock : public SensorClock {
 protected:
  void SetUp() override {
    SensorClock::SetUp();
    auto& cam = Cam();
    cam.CamVers.CameraType = 4;
    cam.gdblMaxSensorClock = 91.7;
    cam.gdblMinSensorClock = 2.21;
  }
  struct Setting {
    int32_t status, direction, reg;
    double rate, clock;
  };
  Setting Find(int32_t direction, int32_t lines, double frameRate) {
    Setting s{};
    s.direction = direction;
    s.status = FindPllSetting(s.direction, 0, lines, 64, frameRate, s.rate, s.clock, s.reg, 4);
    return s;
  }
};

TEST_F(Type4Clock, TheRateIsOneTheOscillatorDividesByAnEvenNumber) {
  // 999 fps at 999 lines: 84.915 MHz. 25000000 \ 999 = 25025 -> d 25024,
  // 25000000 \ 25024 = 999 -> r 998; rounding down keeps 998, rounding up
  // takes d 25022 and 999.
  const Setting down = Find(0, 999, 999);
  EXPECT_EQ(down.status, 0);
  EXPECT_EQ(down.reg, 84915);
  EXPECT_DOUBLE_EQ(down.clock, 84.915);
  EXPECT_DOUBLE_EQ(down.rate, 998);
  EXPECT_DOUBLE_EQ(Find(1, 999, 999).rate, 999);
  App().glngOscillatorHz = 20000000;
  EXPECT_DOUBLE_EQ(Find(0, 999, 999).rate, 998);  // 20020 -> 999 -> 998
}

TEST_F(Type4Clock, SmallWindowsAndSlowRatesAreHeldInsideTheClockRange) {
  // Below 61 lines the clock stays up to 10 percent under the maximum:
  // 30 lines, 91.7 x (1 - 0.5 / 10) = 87.115.
  EXPECT_EQ(Find(0, 30, 1000000).reg, 87115);
  EXPECT_EQ(Find(0, 60, 1000000).reg, 91700);
  // A clock under the minimum is raised to it.
  EXPECT_EQ(Find(0, 999, 10).reg, 2210);
  // At the maximum the upward rounding is given up.
  EXPECT_EQ(Find(1, 999, 1100).direction, 0);
  EXPECT_EQ(Find(1, 999, 999).direction, 1);
}

// A type 3 camera with 100 line clocks and no overhead lines (rate = clock
// x 10000 / lines), window lines 100, 98, 96 (steps of 2), a width unit of
// 8 (L = 32), and a table of 0.25 MHz steps from 0.25 to 50.
class FrameTimingFit : public CamFixture {
 protected:
  void SetUp() override {
    CamFixture::SetUp();
    auto& cam = Cam();
    cam.CamVers.CameraType = 3;
    cam.gdblLineClocks = 100;
    cam.glngFrameOverheadLines = 0;
    cam.gdblMinSensorClock = 1;
    cam.gdblMaxSensorClock = 50;
    CamControl::AccessImageWidth(GEOMETRY_PIXELS, 512);
    CamControl::AccessImageHeight(GEOMETRY_PIXELS, 100);
    CamControl::AccessMinImageSize(GEOMETRY_STEPS, 1, 96);
    CamControl::AccessImagePar4(GEOMETRY_STEPS, 0, 8);
    CamControl::AccessImagePar4(GEOMETRY_STEPS, 1, 2);
    std::vector<double> frequencies;
    for (int i = 1; i <= 200; ++i) frequencies.push_back(i * 0.25);
    Table(frequencies);
  }
  // The table as read from a file: frequency i at record i, register 1000 + i.
  void Table(const std::vector<double>& frequencies) {
    auto& cam = Cam();
    cam.lngFreqCount = static_cast<int32_t>(frequencies.size());
    cam.adblFreqTable.assign(1, 0);
    cam.alngFreqRegister.assign(1, 0);
    for (size_t i = 0; i < frequencies.size(); ++i) {
      cam.adblFreqTable.push_back(frequencies[i]);
      cam.alngFreqRegister.push_back(static_cast<int32_t>(1001 + i));
    }
    cam.bolFreqTableRead = -1;
    cam.bolFreqTableValid = -1;
  }
  SensorTimingRecord Fit(int32_t mode, double wish, int32_t lineLen = 32, int32_t numLin = 0, bool fixed = false) {
    SensorTimingRecord r;
    r.dblFrameRate = wish;
    r.lngLineLen = lineLen;
    r.lngNumLin = numLin;
    r.lngDataWidth = 64;
    r.bolFixedLines = fixed ? -1 : 0;
    r.lngCameraType = 3;
    EXPECT_EQ(FitFrameTiming(mode, r), 0);
    return r;
  }
};

// Candidates (lines, rounding): wish 555 asks 5.55, 5.439 and 5.328 MHz:
// (100,0) 550, (100,1) 575, (98,0) 535.71, (98,1) 561.22, (96,0) 546.88,
// (96,1) 572.92; wish 561 takes (98,1) 561.22 within half a frame.
TEST_F(FrameTimingFit, EachModeChoosesByItsRule) {
  const double r98 = 5.5e4 / 98;  // 5.5 MHz at 98 lines
  struct Case {
    int32_t mode;
    double wish;
    int32_t numLin;
    double rate;
    int32_t lines;
    double clock;
  } cases[] = {
      {FIT_NOT_ABOVE, 555, 0, 550, 100, 5.5},
      // Rounded up only when the rate rounds to the wish exactly.
      {FIT_NOT_ABOVE, 561, 0, r98, 98, 5.5},
      {FIT_NOT_ABOVE, 560.9, 0, 550, 100, 5.5},
      {FIT_NOT_BELOW, 555, 0, r98, 98, 5.5},
      {FIT_WITHIN, 561, 0, r98, 98, 5.5},
      // Nothing within half a frame: the second pass takes the nearest.
      {FIT_WITHIN, 555, 0, 550, 100, 5.5},
      {FIT_NEAREST, 555, 0, 550, 100, 5.5},
      {FIT_NEAREST_ONCE, 555, 0, 550, 100, 5.5},
      // 625 fps at 100 lines (6.25 MHz) and at 96 lines (6 MHz): the line
      // count nearest the one asked for; the first one found is only
      // remembered.
      {FIT_KEEP_LINES, 625, 96, 625, 96, 6},
      {FIT_KEEP_LINES, 625, 98, 625, 100, 6.25},
  };
  for (const auto& c : cases) {
    const SensorTimingRecord r = Fit(c.mode, c.wish, 32, c.numLin);
    EXPECT_DOUBLE_EQ(r.dblFrameRateResult, c.rate) << c.mode << " " << c.wish;
    EXPECT_EQ(r.lngNumLinResult, c.lines) << c.mode << " " << c.wish;
    EXPECT_DOUBLE_EQ(r.dblSensorClock, c.clock) << c.mode << " " << c.wish;
    EXPECT_EQ(r.lngClockRegister, 1000 + static_cast<int32_t>(c.clock * 4)) << c.mode << " " << c.wish;
    EXPECT_DOUBLE_EQ(r.dblFrameRate, c.wish) << "the wish is put back";
    EXPECT_DOUBLE_EQ(r.dblTolerance, 0.5);
    EXPECT_EQ(Cam().bolFitActive, 0);
  }
}

TEST_F(FrameTimingFit, OnlyLineCountsWhoseAreaIsAMultipleOfTheUnitAreTaken) {
  // Width 20: 20 x 100 and 20 x 98 are no multiples of 32, 20 x 96 is.
  const SensorTimingRecord r = Fit(FIT_NEAREST, 555, 20);
  EXPECT_DOUBLE_EQ(r.dblFrameRateResult, 5.25e4 / 96);
  EXPECT_EQ(r.lngNumLinResult, 96);
}

TEST_F(FrameTimingFit, NoSettingLeavesTheResultMarkedWhenTheSecondPassFindsNone) {
  // Width 20 at 100 and 98 lines: no area is a multiple of 32.
  CamControl::AccessMinImageSize(GEOMETRY_STEPS, 1, 98);
  const SensorTimingRecord r = Fit(FIT_NEAREST, 555, 20);
  EXPECT_DOUBLE_EQ(r.dblFrameRateResult, FIT_NO_RESULT);
  EXPECT_EQ(r.lngNumLinResult, 0);
  EXPECT_EQ(r.lngClockRegister, 0);
}

TEST_F(FrameTimingFit, FixedLinesMoveTheLineLengthToTheNearestMultipleOfTheUnit) {
  struct Case {
    int32_t lineLen, lines, used;
  } cases[] = {{47, 1, 32}, {48, 1, 64}, {20, 100, 32}, {20, 96, 20}, {100, 3, 96}};
  for (const auto& c : cases) {
    EXPECT_EQ(Fit(FIT_NEAREST_ONCE, 555, c.lineLen, c.lines, true).lngLineLenUsed, c.used) << c.lineLen;
  }
}

// Wish 549.6 at 100 fixed lines asks 5.496 MHz: 5.494 (549.4) is within
// half a frame, but rounds to 549, not 550; the second pass at 549 finds
// 5.49 (549.0) exactly.
TEST_F(FrameTimingFit, TheSecondPassRunsWhenTheRoundedResultMissesTheWish) {
  std::vector<double> f = {1, 2, 3, 4, 5, 5.49, 5.494, 6, 7, 8, 9, 50};
  Table(f);
  EXPECT_DOUBLE_EQ(Fit(FIT_NEAREST_ONCE, 549.6, 32, 100, true).dblFrameRateResult, 549.4);
  const SensorTimingRecord second = Fit(FIT_NEAREST, 549.6, 32, 100, true);
  EXPECT_DOUBLE_EQ(second.dblFrameRateResult, 549);
  EXPECT_EQ(second.lngClockRegister, 1006);
  // 549.45 rounds as 549.4 does: no second pass.
  EXPECT_DOUBLE_EQ(Fit(FIT_NEAREST, 549.45, 32, 100, true).dblFrameRateResult, 549.4);
}

TEST_F(FrameTimingFit, TheWishIsCappedByTheCameraMaximumAndRaisedToOne) {
  // The clock base 1005 gives a maximum of 1006: 10.06 MHz at 100 lines
  // rounds to 10 (1000 fps).
  EXPECT_DOUBLE_EQ(Fit(FIT_NEAREST_ONCE, 5000, 32, 100, true).dblFrameRateResult, 1000);
  // A wish of 1 or less fits 1 fps: the minimum clock 1 MHz at 100 lines is
  // 100 fps, the nearest there is.
  EXPECT_DOUBLE_EQ(Fit(FIT_NEAREST_ONCE, 0, 32, 100, true).dblFrameRateResult, 100);
}

TEST_F(FrameTimingFit, AVerticalUnitBelowOneFailsTheFitInsteadOfLoopingForever) {
  Cam().block.lngAlignUnitY = 0;
  EXPECT_THROW(Fit(FIT_NEAREST, 555), vb::VbError);
  EXPECT_EQ(Cam().bolFitActive, 0);
}

TEST_F(Type4Clock, TheSettingsWriteTakesTheClocksOfTheSet) {
  auto& par = App().gaCamPar;
  Cam().CamVers.lngTypeGroup = 1;
  CamControl::AccessImagePar4(GEOMETRY_STEPS, 0, 32);
  CamControl::AccessImagePar4(GEOMETRY_STEPS, 1, 1);
  par(0, CP_FrameRate) = 999;
  par(0, CP_LineLen) = 1280;
  par(0, CP_NumLin) = 999;
  par(0, CP_Videodatenbreite) = 64;
  par(0, CP_ActPixelFreq) = 40;
  int32_t sensor = 0, pixel = 0, kHz = 0;
  CamControl::CalcSensorFrequencies(0, sensor, pixel, kHz);
  EXPECT_EQ(sensor, 84915);
  EXPECT_EQ(kHz, 85594) << "84.915 MHz x 1.008";
  EXPECT_EQ(pixel, 40000) << "plain kHz on types 4 and 5";
  EXPECT_DOUBLE_EQ(par(0, CP_ActSensorFreq), 84.915 * 1.008);
}

// The sensor frequency of a set of type group 1: the fitted clock times
// 1.008, within 48 MHz and the camera's maximum; type 4 above its limit
// raised to its upper band's edge unless service item 16 is on; the
// exposure kept as a time.
class SensorFrequency : public Type4Clock {
 protected:
  void SetUp() override {
    Type4Clock::SetUp();
    auto& cam = Cam();
    cam.CamVers.lngTypeGroup = 1;
    cam.gdblMaxSensorClock3 = 90.8;
    cam.gdblLineClocks = 100;
    CamControl::AccessImagePar4(GEOMETRY_STEPS, 0, 32);
    CamControl::AccessImagePar4(GEOMETRY_STEPS, 1, 1);
    auto& par = App().gaCamPar;
    par(0, CP_LineLen) = 1280;
    par(0, CP_NumLin) = 999;
    par(0, CP_Videodatenbreite) = 64;
    par(0, CP_ActSensorFreq) = 60;
    par(0, CP_Photo) = 600;
  }
  // The clock the fit gives for a frame rate.
  static double Fitted(double rate) {
    SensorTimingRecord record;
    record.dblFrameRate = rate;
    record.lngLineLen = 1280;
    record.lngNumLin = 999;
    record.lngDataWidth = 64;
    record.bolFixedLines = vb::VB_TRUE;
    record.lngCameraType = Cam().CamVers.CameraType;
    modSensorClock::FitFrameTiming(FIT_NEAREST, record);
    return record.dblSensorClock;
  }
  // A frame rate whose fitted clock lies in [low, high).
  static double RateFitting(double low, double high) {
    for (double rate = 100; rate < 2000; rate += 1) {
      const double clock = Fitted(rate);
      if (clock >= low && clock < high) return rate;
    }
    ADD_FAILURE() << "no rate fits " << low << " .. " << high;
    return 0;
  }
  int32_t Calc(double rate) {
    App().gaCamPar(0, CP_FrameRate) = rate;
    int32_t sensor = 0, pixel = 0, kHz = 0;
    CamControl::CalcSensorFrequencies(0, sensor, pixel, kHz);
    return kHz;
  }
};

TEST_F(SensorFrequency, TheClockIsKeptWithinTheCamerasRange) {
  auto& par = App().gaCamPar;
  par(0, CP_LimitSensorFrqKestra4) = 100;  // no band edge
  EXPECT_EQ(Calc(RateFitting(30, 47)), 48000) << "below 48 MHz";
  EXPECT_EQ(par(0, CP_ActSensorFreq), 48.0);
  EXPECT_EQ(Calc(RateFitting(91.0, 91.7)), 91700) << "1.008 x f above the maximum gives the maximum exactly";
  EXPECT_EQ(par(0, CP_ActSensorFreq), 91.7);
}

TEST_F(SensorFrequency, Type4AboveItsLimitTakesTheBandEdgeUnlessItem16IsOn) {
  auto& par = App().gaCamPar;
  par(0, CP_LimitSensorFrqKestra4) = 60;
  const double rate = RateFitting(69.5, 70.5);
  const double fitted = Fitted(rate);
  EXPECT_EQ(Calc(rate), 90800);
  EXPECT_EQ(par(0, CP_ActSensorFreq), 90.8);
  App().gaServiceMenuState[16] = -1;
  EXPECT_EQ(Calc(rate), vb::CLng(fitted * 1.008 * 1000));
  EXPECT_DOUBLE_EQ(par(0, CP_ActSensorFreq), fitted * 1.008);
}

TEST_F(SensorFrequency, TheExposureKeepsItsTimeAtTheNewClock) {
  auto& par = App().gaCamPar;
  App().gaCamParSetIndex[0][1] = 0;
  par(0, CP_LimitSensorFrqKestra4) = 100;
  par(0, CP_FrameRate) = RateFitting(69.5, 70.5);
  const int32_t before = CamControl::ConvertExposure(vb::VB_FALSE, 600, par(0, CP_FrameRate), 999);
  int32_t sensor = 0, pixel = 0, kHz = 0;
  CamControl::CalcSensorFrequencies(0, sensor, pixel, kHz);
  EXPECT_NE(par(0, CP_Photo), 600) << "the register value changes with the clock";
  const int32_t after = CamControl::ConvertExposure(vb::VB_FALSE, vb::CLng(par(0, CP_Photo)), par(0, CP_FrameRate), 999);
  EXPECT_NEAR(after, before, 1) << "the same time";
}

TEST_F(SensorFrequency, OnlyType7KeepsItsSensorFrequency) {
  auto& par = App().gaCamPar;
  for (int32_t type : {6, 7}) {
    Cam().CamVers.CameraType = type;
    par(0, CP_ActSensorFreq) = 33;
    int32_t sensor = 0, pixel = 0, kHz = 0;
    par(0, CP_FrameRate) = 500;
    CamControl::CalcSensorFrequencies(0, sensor, pixel, kHz);
    if (type == 7) {
      EXPECT_EQ(par(0, CP_ActSensorFreq), 33);
    } else {
      EXPECT_NE(par(0, CP_ActSensorFreq), 33);
    }
  }
}

}  // namespace
