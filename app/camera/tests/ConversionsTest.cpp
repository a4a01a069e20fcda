// Gain and exposure conversions, the window fit to the memory granularity,
// the parameter texts, time stamps and the raw memory accessors.

#include <gtest/gtest.h>

#include <QLocale>
#include <array>
#include <cstdint>
#include <utility>

#include "AppState.h"
#include "CamState.h"
#include "conversions/ExposureConversion.h"
#include "conversions/GainConversion.h"
#include "conversions/GeometryFit.h"
#include "conversions/ParameterText.h"
#include "conversions/RawMemory.h"
#include "conversions/Timestamp.h"
#include "state/ImageGeometry.h"
#include "testing/CamFixture.h"
#include "vb/VbDate.h"
#include "vb/VbError.h"

using namespace CamControl;

namespace {

// Checks the conversions between register values and gains or exposure times, the fit of a window
// to a divisor, the texts that describe a camera's parameters, time stamps, and reads and writes
// in byte buffers. Most results depend on the camera type, so a test calls Type first and then
// fills the parameters that type uses. Several functions also write through their arguments, which
// is why tests check the return value and the variables passed in. Two further fixtures build on
// this one with a ready image geometry and a ready parameter set.
class Conversions : public CamFixture {
 protected:
  // Sets the group along with the type, 1 from type 4 up and 0 below, so that code going by either
  // sees the same camera.
  void Type(int32_t type) {
    Cam().CamVers.CameraType = type;
    Cam().CamVers.lngTypeGroup = type >= 4 ? 1 : 0;
  }
  double& Par(CamParIndex row) { return App().gaCamPar(0, row); }
};

// The type 6 table row by row: each register threshold at and one below,
// each factor threshold at and just below.
TEST_F(Conversions, Type6GainTableRowByRow) {
  Type(6);
  const struct {
    int16_t reg;
    double at, below;
  } toFactor[] = {{4032, 4.0, 3.5}, {3644, 3.5, 3.0}, {3388, 3.0, 2.5},
                  {3153, 2.5, 2.0}, {1883, 2.0, 1.5}, {1473, 1.5, 1.0}};
  for (const auto& row : toFactor) {
    for (const auto& [reg, gain] : {std::pair<int16_t, double>{row.reg, row.at}, {row.reg - 1, row.below}}) {
      int16_t r = reg;
      double g = 0;
      EXPECT_DOUBLE_EQ(ConvertGainRegister(GAIN_TO_FACTOR, r, g), gain) << reg;
    }
  }
  // The gain limits lie midway between the half steps, 3.75 between 3.5 and 4.0, so the nearest
  // step is taken and a midpoint goes up.
  const struct {
    double gain;
    int16_t at, below;
  } toRegister[] = {{3.75, 4096, 3707}, {3.25, 3707, 3451}, {2.75, 3451, 3216},
                    {2.25, 3216, 1946}, {1.75, 1946, 1536}, {1.25, 1536, 1024}};
  for (const auto& row : toRegister) {
    for (const auto& [gain, reg] : {std::pair<double, int16_t>{row.gain, row.at}, {row.gain - 0.001, row.below}}) {
      int16_t r = 0;
      double g = gain;
      EXPECT_DOUBLE_EQ(ConvertGainRegister(GAIN_TO_REGISTER, r, g), reg) << gain;
      EXPECT_EQ(r, reg) << gain;
    }
  }
}

TEST_F(Conversions, Type6GainRegistersAndFactors) {
  Type(6);
  struct ToFactor {
    int16_t reg;
    double gain;
  } toFactor[] = {{1472, 1.0}, {1473, 1.5}, {3152, 2.0}, {3153, 2.5}, {4031, 3.5}, {4032, 4.0}, {-5, 1.0}};
  for (const auto& c : toFactor) {
    int16_t reg = c.reg;
    double gain = 0;
    EXPECT_DOUBLE_EQ(ConvertGainRegister(GAIN_TO_FACTOR, reg, gain), c.gain) << c.reg;
    EXPECT_DOUBLE_EQ(gain, c.gain);
  }
  struct ToRegister {
    double gain;
    int16_t reg;
  } toRegister[] = {{3.74, 3707}, {3.75, 4096}, {1.24, 1024}, {1.25, 1536}, {2.0, 1946}};
  for (const auto& c : toRegister) {
    int16_t reg = 0;
    double gain = c.gain;
    EXPECT_DOUBLE_EQ(ConvertGainRegister(GAIN_TO_REGISTER, reg, gain), c.reg) << c.gain;
    EXPECT_EQ(reg, c.reg);
  }
  int16_t reg = 0;
  double gain = 3.0;
  EXPECT_DOUBLE_EQ(ConvertGainRegister(GAIN_TO_DISPLAY, reg, gain), 1.5);
  gain = 1.5;
  EXPECT_DOUBLE_EQ(ConvertGainRegister(GAIN_FROM_DISPLAY, reg, gain), 3.0);
  EXPECT_EQ(gain, 1.5) << "display values leave the gain";
  EXPECT_DOUBLE_EQ(ConvertGainRegister(7, reg, gain), 0);
  // Every factor goes to its register and back.
  for (double factor = 1.0; factor <= 4.0; factor += 0.5) {
    // The round trip holds because a written register lies above the limit it is read back with:
    // 2.5 writes 3216, which is at least 3153 and below 3388.
    double g = factor, back = 0;
    ConvertGainRegister(GAIN_TO_REGISTER, reg, g);
    ConvertGainRegister(GAIN_TO_FACTOR, reg, back);
    EXPECT_DOUBLE_EQ(back, factor);
  }
}

TEST_F(Conversions, Type7GainSteps) {
  Type(7);
  int16_t reg = 1536;
  double gain = 0;
  EXPECT_DOUBLE_EQ(ConvertGain(GAIN_TO_FACTOR, reg, gain), 1.5);
  gain = 1.9999;
  ConvertGain(GAIN_TO_REGISTER, reg, gain);
  // 1.9999 x 1024 = 2047.9 would round to 2048.
  EXPECT_EQ(reg, 2047);  // 2048 is beyond the register
  gain = 1.5;
  // ConvertGain hands back the gain even when asked for the register, where ConvertGainRegister
  // returns the register; a caller has to take the register from the second argument.
  EXPECT_DOUBLE_EQ(ConvertGain(GAIN_TO_REGISTER, reg, gain), 1.5) << "ConvertGain returns the gain";
  EXPECT_EQ(reg, 1536);
  gain = 3.0;
  EXPECT_DOUBLE_EQ(ConvertGainRegister(GAIN_TO_DISPLAY, reg, gain), 2.0);
  gain = 2.0;
  EXPECT_DOUBLE_EQ(ConvertGainRegister(GAIN_FROM_DISPLAY, reg, gain), 3.0);
}

TEST_F(Conversions, OtherTypesKeepTheFactorAsTheRegister) {
  Type(2);
  int16_t reg = 0;
  double gain = 2.5;
  EXPECT_DOUBLE_EQ(ConvertGain(GAIN_TO_REGISTER, reg, gain), 2.5);
  EXPECT_EQ(reg, 2);  // halves to even
  reg = 7;
  EXPECT_DOUBLE_EQ(ConvertGain(GAIN_TO_FACTOR, reg, gain), 7.0);
}

TEST_F(Conversions, ExposureBetweenRegisterAndMicroseconds) {
  Type(1);
  // One register unit lasts 1e6 / (frame rate x lines) us on type 1: 1 us here, and 1e6 / (500 x
  // 1024) = 1.95 us in the last type 1 call.
  EXPECT_EQ(ConvertExposure(0, 10, 1000, 1000), 10);
  EXPECT_EQ(ConvertExposure(-1, 10, 1000, 1000), 10);
  EXPECT_EQ(ConvertExposure(0, 3, 1000, 1000), 3);
  EXPECT_EQ(ConvertExposure(0, 1, 500, 1024), 2);  // 1.95
  Type(4);
  // On type 4 a unit is one line: 85 clocks at 42.5 MHz are 2 us, so 100 units are 200 us; the
  // frame rate and line count, passed as 1, play no part.
  Cam().gdblLineClocks = 85;
  Par(CP_ActSensorFreq) = 42.5;
  EXPECT_EQ(ConvertExposure(0, 100, 1, 1), 200);
  EXPECT_EQ(ConvertExposure(-1, 200, 1, 1), 100);
  Type(7);
  // Type 7 holds microseconds in the register, so the rate and line count of 0 are not divided by.
  EXPECT_EQ(ConvertExposure(0, 1234, 0, 0), 1234);
}

TEST_F(Conversions, AnExposureWithAFrameRateOrLineCountOfZeroFailsTheCall) {
  auto failure = [](int16_t toRegister, double rate, int32_t lines) {
    try {
      ConvertExposure(toRegister, 10, rate, lines);
    } catch (const vb::VbError& e) {
      return e.Number();
    }
    return 0;
  };
  Type(1);
  EXPECT_EQ(failure(0, 0, 1000), vb::VB_ERR_DIVISION_BY_ZERO);
  EXPECT_EQ(failure(0, 1000, 0), vb::VB_ERR_DIVISION_BY_ZERO);
  EXPECT_EQ(failure(-1, 0, 1000), vb::VB_ERR_DIVISION_BY_ZERO);
  Type(4);
  // Type 4 divides by the sensor frequency, which is why a usable rate and line count do not
  // prevent the failure.
  Par(CP_ActSensorFreq) = 0;
  Cam().gdblLineClocks = 85;
  EXPECT_EQ(failure(0, 1000, 1000), vb::VB_ERR_DIVISION_BY_ZERO);
}

TEST_F(Conversions, ExposureLimits) {
  // The maximum is the frame period less a margin by type: 1e6 / 1000 - 6 = 994 for type 6. With
  // the slowest flag, types 4 and 6 take the period at 10 frames per second: 1e6 / 10 - 3 = 99997
  // for type 4.
  struct Case {
    int32_t type;
    double rate;
    int32_t lines;
    int16_t slowest;
    int32_t min, max;
  } cases[] = {
      {4, 2000, 1000, 0, 2, 497},  // 2 lines' worth of 1 us, 1e6 / 2000 - 3
      {4, 2000, 1000, -1, 2, 99997}, {1, 1000, 1000, 0, 1, 999},    {1, 1000, 1000, -1, 1, 500},
      {6, 1000, 1024, 0, 2, 994},    {6, 1000, 1024, -1, 2, 99994},  // as at 10 fps
  };
  Cam().gdblLineClocks = 85;
  Par(CP_ActSensorFreq) = 85;
  for (const auto& c : cases) {
    Type(c.type);
    int32_t min = 0, max = 0;
    ConvertExposureLimits(c.rate, 1280, c.lines, min, max, c.slowest);
    EXPECT_EQ(min, c.min) << c.type << " " << c.slowest;
    EXPECT_EQ(max, c.max) << c.type << " " << c.slowest;
  }
}

TEST_F(Conversions, PowersOfTwo) {
  // Mode 0 gives the rounded exponent and mode 1 the power; 0 has no logarithm, so it is reported
  // as an error.
  EXPECT_EQ(ConvertPowerOfTwo(0, 8), 3);
  EXPECT_EQ(ConvertPowerOfTwo(1, 3), 8);
  EXPECT_EQ(ConvertPowerOfTwo(0, 6), 3);  // 2.585
  EXPECT_EQ(ConvertPowerOfTwo(0, 1), 0);
  EXPECT_EQ(ConvertPowerOfTwo(2, 0), 1);
  EXPECT_THROW(ConvertPowerOfTwo(0, 0), vb::VbError);
}

TEST_F(Conversions, TheExposureTimeOfASet) {
  Type(1);
  Par(CP_Photo) = 10;
  Par(CP_FrameRate) = 1000;
  Par(CP_NumLin) = 1000;
  EXPECT_EQ(GetExposureTime(0), 10);
}

// The number is the product of both steps, shown for 2 x 2 and 2 x 1 but not for the other pairs
// here; a doubled height alone gets no suffix.
TEST_F(Conversions, BinningSuffix) {
  EXPECT_EQ(GetBinningSuffix(2, 2), " (X4)");
  EXPECT_EQ(GetBinningSuffix(2, 1), " (X2)");
  EXPECT_EQ(GetBinningSuffix(1, 2), "");
  EXPECT_EQ(GetBinningSuffix(4, 4), "");
  EXPECT_EQ(GetBinningSuffix(1, 1), "");
}

// A type 3 camera of 1280 x 1024 steps, width unit 8, height unit 2,
// minimum 16 x 2; the clock base below 50000.
class ImageGeometryFit : public Conversions {
 protected:
  void SetUp() override {
    Conversions::SetUp();
    Type(3);
    AccessImageWidth(GEOMETRY_PIXELS, 1280);
    AccessImageHeight(GEOMETRY_PIXELS, 1024);
    AccessMinImageSize(GEOMETRY_STEPS, 0, 16);
    AccessMinImageSize(GEOMETRY_STEPS, 1, 2);
    AccessImagePar4(GEOMETRY_STEPS, 0, 8);
    AccessImagePar4(GEOMETRY_STEPS, 1, 2);
  }
  struct Result {
    int32_t status, width, height;
  };
  // FitImageGeometry changes width and height in place; working on the copies in the result keeps
  // the caller's input for the messages.
  Result Fit(int16_t mode, int32_t width, int32_t height, int32_t divisor) {
    Result r{0, width, height};
    r.status = FitImageGeometry(mode, r.width, r.height, divisor);
    return r;
  }
};

TEST_F(ImageGeometryFit, Cases) {
  // The aim is a width times height that the divisor divides: 24 x 3 = 72 misses 48, while 16 x 3
  // and 32 x 3 meet it. The last row shows both inputs brought into range: 17 goes down to 16, a
  // multiple of the unit 8, and 2000 to the 1024 lines set up.
  struct Case {
    int16_t mode;
    int32_t width, height, divisor;
    Result expected;
  } cases[] = {
      // Mode 0, L = 48 at 3 lines: 16 and 32 fit around 24; a tie goes to
      // the lower width, otherwise the one nearer the input width.
      {FIT_WIDTH, 24, 3, 48, {1, 16, 3}},
      {FIT_WIDTH, 30, 3, 48, {1, 32, 3}},
      {FIT_WIDTH, 2000, 3, 48, {1, 1280, 3}},  // limited to the current width
      // Mode 1: 24 x 5 = 120 -> 96, 4 lines.
      {FIT_HEIGHT, 24, 5, 32, {1, 24, 4}},
      // Mode 2: a width divisible by the divisor keeps both.
      {FIT_HEIGHT_BY_LINE, 64, 5, 32, {1, 64, 5}},
      // Otherwise ((8 x 5) \ 32 x 32) \ 8 = 4 lines, unless the product
      // fits already (16 x 6): then both stay as they came.
      {FIT_HEIGHT_BY_LINE, 24, 5, 32, {1, 24, 4}},
      {FIT_HEIGHT_BY_LINE, 20, 6, 32, {1, 20, 6}},
      // Beyond 32 line by line: 24 x h divisible by 72 at 3 and 6 around 5.
      {FIT_HEIGHT_BY_LINE, 24, 5, 72, {1, 24, 6}},
      {FIT_HEIGHT_BY_LINE, 24, 4, 72, {1, 24, 3}},
      // A window at the minimum width gets twice the minimum height.
      {9, 16, 2, 8, {1, 16, 4}},
      {9, 17, 2000, 8, {1, 16, 1024}},
  };
  for (const auto& c : cases) {
    const Result r = Fit(c.mode, c.width, c.height, c.divisor);
    EXPECT_EQ(r.status, c.expected.status) << c.mode << " " << c.width << "x" << c.height << "/" << c.divisor;
    EXPECT_EQ(r.width, c.expected.width) << c.mode << " " << c.width << "x" << c.height << "/" << c.divisor;
    EXPECT_EQ(r.height, c.expected.height) << c.mode << " " << c.width << "x" << c.height << "/" << c.divisor;
  }
}

TEST_F(ImageGeometryFit, NoFittingHeightReports2) {
  // With the 1024 lines of the setup a fit would exist, such as 24 x 14 = 336 = 48 x 7.
  AccessImageHeight(GEOMETRY_PIXELS, 6);
  // 24 x h divisible by 7 needs h a multiple of 7; heights 2 to 6 hold none.
  const Result r = Fit(FIT_HEIGHT, 24, 5, 7);
  // The height is written even though nothing fits, so a caller has to look at the status before
  // using it.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.height, 4);  // as computed: (112 \ 24) \ 2 x 2
}

TEST_F(ImageGeometryFit, ADivisorOrUnitOfZeroFailsTheCall) {
  int32_t w = 24, h = 5;
  EXPECT_THROW(FitImageGeometry(FIT_WIDTH, w, h, 0), vb::VbError);
  // Written to the field directly, as the accessor ignores a value of 0.
  Cam().block.lngAlignUnitX = 0;
  EXPECT_THROW(FitImageGeometry(FIT_HEIGHT, w, h, 32), vb::VbError);
  EXPECT_EQ(w, 24);
  EXPECT_EQ(h, 5);
}

class ParameterTexts : public Conversions {
 protected:
  void SetUp() override {
    Conversions::SetUp();
    Cam().gstrCameraTitle = "Kestra4";
    Cam().CamVers.strSerialNumber = "12345";
    App().gstrAppVersion = "1.2.3";
    Par(CP_LineLen) = 1280;
    Par(CP_NumLin) = 1024;
    Par(CP_FrameRate) = 500.4;
    Par(CP_Photo) = 100;
    Par(CP_TotalGain) = 2;
  }
};

TEST_F(ParameterTexts, TheSummaryHasItsCommasAndItsFinalBlank) {
  Type(4);
  Cam().gdblLineClocks = 85;
  Par(CP_ActSensorFreq) = 85;  // 100 register units are 100 us
  FormatParameterText(0, 0);
  const auto& cam = Cam();
  EXPECT_EQ(cam.gstrGeometryText, "1280x1024");
  EXPECT_EQ(cam.gstrFrameRateText, "500 Hz");
  EXPECT_EQ(cam.gstrExposureText, "100 µs");
  EXPECT_EQ(cam.gstrGainText, "*2");
  EXPECT_EQ(App().gstrCameraInfoText, "1280x1024, 500 Hz,100 µs, *2, Kestra4 #12345, V1.2.3 ");
  EXPECT_EQ(App().gstrInfoNumberFormat, "0000.0");
  // The summary alone keeps the texts.
  Cam().gstrCameraTitle = "Other";
  Par(CP_LineLen) = 640;
  // With -1 only the summary is put together again, from the stored texts: the new title appears,
  // the new line length of 640 does not.
  FormatParameterText(0, -1);
  EXPECT_EQ(App().gstrCameraInfoText, "1280x1024, 500 Hz,100 µs, *2, Other #12345, V1.2.3 ");
}

TEST_F(ParameterTexts, TheLocalesSeparatorTheBinningSuffixAndTheScale) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  Type(6);
  Par(CP_TotalGain) = 3153;   // 2.5
  Par(CP_FrameRate) = 500.5;  // 500, halves to even
  // A width step of 2 scales 1280 to 2560 and brings the suffix for 2 x 1.
  Cam().CamVers.gaFrameSourceSteps[0] = {2, 1, 0, 0};
  neighbours->camera.steps = {2, 1};
  FormatParameterText(0, 0);
  EXPECT_EQ(App().gstrCameraInfoText, "2560x1024 (X2), 500 Hz,100 µs, *2,5, Kestra4 #12345, V1.2.3 ");
}

TEST_F(Conversions, TimeStampTexts) {
  // A fixed clock makes the texts predictable: 22:00 plus 7200 seconds reaches midnight of the
  // next day, and -79200.4 rounds to -79200, 22 hours back to 00:00.
  vb::SetNowSource([] { return vb::DateSerial(2007, 3, 14) + vb::TimeSerial(22, 0, 0); });
  double date = 0;
  EXPECT_EQ(FormatTimestamp(TS_NOW_TEXT, "", date, 0), "14.03.2007 22:00:00");
  EXPECT_EQ(FormatTimestamp(TS_NOW_TEXT, "", date, 7200), "15.03.2007 00:00:00");
  EXPECT_EQ(FormatTimestamp(TS_NOW_TEXT, "", date, 2.5), "14.03.2007 22:00:02");  // halves to even
  EXPECT_EQ(FormatTimestamp(TS_NOW_TEXT, "", date, -79200.4), "14.03.2007 00:00:00");
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(FormatTimestamp(TS_NOW_TEXT, "", date, 0).size(), 19u) << "whatever the locale";
  EXPECT_EQ(date, 0);
}

TEST_F(Conversions, TimeStampsReadBack) {
  double date = 42;
  EXPECT_EQ(FormatTimestamp(TS_PARSE, "14.03.2007 22:00:00", date, 60), "");
  EXPECT_DOUBLE_EQ(date, vb::DateSerial(2007, 3, 14) + vb::TimeSerial(22, 1, 0));
  for (const char* text : {"", "no date", "32.01.2007 10:00:00", "14.03.2007 25:00:00"}) {
    // 42 is a marker: it has to survive the texts that cannot be read.
    date = 42;
    EXPECT_EQ(FormatTimestamp(TS_PARSE, text, date, 0), "InvalidTimestamp") << text;
    EXPECT_EQ(date, 42) << text;
  }
  // The text itself is valid; the added second leads beyond the last date, so the sum is refused.
  EXPECT_EQ(FormatTimestamp(TS_PARSE, "31.12.9999 23:59:59", date, 1), "InvalidTimestamp");
  EXPECT_EQ(date, 42);
  vb::SetNowSource([] { return vb::DateSerial(9999, 12, 31); });
  EXPECT_EQ(FormatTimestamp(TS_NOW_TEXT, "", date, 86400), "InvalidTimestamp");
}

TEST_F(Conversions, TimeStampRequests) {
  auto& cam = Cam();
  double date = 0;
  cam.CamVers.dblTriggerTime = 5;
  EXPECT_EQ(FormatTimestamp(TS_READ_RECORD_TIME, "", date, 0), "");
  EXPECT_EQ(cam.gbolReadRecordTime, -1);
  FormatTimestamp(TS_READ_REFERENCE_TIME, "", date, 0);
  EXPECT_EQ(cam.gbolReadReferenceTime, -1);
  // Taking a new reference withdraws the pending read of the old one and clears the trigger time,
  // which was set to 5 above to make that visible.
  FormatTimestamp(TS_TAKE_REFERENCE_TIME, "", date, 0);
  EXPECT_EQ(cam.gbolReadReferenceTime, 0);
  EXPECT_EQ(cam.gbolTakeReferenceTime, -1);
  EXPECT_EQ(cam.CamVers.dblTriggerTime, 0);
  EXPECT_EQ(FormatTimestamp(3, "", date, 0), "");
}

TEST_F(Conversions, PeekAndPokeStayInsideTheirBuffer) {
  const std::array<uint8_t, 6> bytes = {0x34, 0x12, 0x01, 0x02, 0x03, 0x80};
  // The low byte comes first: 0x34 0x12 reads as 0x1234.
  EXPECT_EQ(PeekMemory(bytes, 0, 2), 4660);
  EXPECT_EQ(PeekMemory(bytes, 0, 1), 0x34);
  EXPECT_EQ(PeekMemory(bytes, 2, 4), static_cast<int32_t>(0x80030201));
  EXPECT_EQ(PeekMemory(bytes, 5, 1), 0x80);
  // Five bytes at offset 0 lie inside the buffer but are no accepted count; 3 + 4 and 6 + 1 pass
  // its end.
  for (auto [offset, count] : {std::pair{0, 5}, std::pair{0, 0}, std::pair{3, 4}, std::pair{6, 1}, std::pair{-1, 2}}) {
    EXPECT_EQ(PeekMemory(bytes, offset, static_cast<int16_t>(count)), 0) << offset << "," << count;
  }
  EXPECT_TRUE(Logged("PeekMemory: 4 bytes at offset 3 are outside the buffer of 6 bytes"));

  std::array<uint8_t, 4> target = {0, 0, 0, 0};
  const std::array<uint8_t, 2> source = {0xAB, 0xCD};
  PokeMemory(target, 1, source, 2);
  EXPECT_EQ(target, (std::array<uint8_t, 4>{0, 0xAB, 0xCD, 0}));
  // A copy that does not fit is refused as a whole; the byte that would still fit is not written
  // either.
  PokeMemory(target, 3, source, 2);  // one byte past the end
  PokeMemory(target, 0, source, 3);  // more than the source holds
  EXPECT_EQ(target, (std::array<uint8_t, 4>{0, 0xAB, 0xCD, 0}));
  EXPECT_TRUE(Logged("PokeMemory: 2 bytes at offset 3 are outside the buffer of 4 bytes"));
}

}  // namespace
