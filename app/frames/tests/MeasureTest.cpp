// Distance measuring: the distance shown for a line length and scale, the
// calibration from a typed length in either decimal format, and
// "MeConv.ini" as an outside reader sees it.

#include <gtest/gtest.h>

#include <QLocale>
#include <QSettings>
#include <fstream>

#include "AppState.h"
#include "plot/modMeasure.h"
#include "testing/CamFixture.h"

namespace {

using namespace modMeasure;

// Fixture for the conversion state behind Measure(), which the tests share: each test starts from
// a reset state, with the data path set to the fixture's own folder. Tests drive it by setting a
// scale or calibrating, then read the shown text or the ini file.
class MeasureTest : public CamFixture {
 protected:
  void SetUp() override {
    CamFixture::SetUp();
    ResetMeasureState();
    App().gstrDataPath = dataFolder.string();
  }
  void TearDown() override {
    // The default locale is process-wide, so a German one left by a test would change number texts
    // in later tests.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ResetMeasureState();
    CamFixture::TearDown();
  }
  static std::string Shown(double a, int32_t pixels) {
    // The scale has to be in place before the pixel distance is set, because the text is read
    // straight after that call.
    Measure().gudtMeConv.A = a;
    SetMeasurePixelDistance(pixels);
    return Measure().txtMeasure;
  }
};

TEST_F(MeasureTest, TheDistanceTakesItsDecimalsFromTheScale) {
  // 201 pixels x 0.5 = 100.5, one decimal as in the scale; 0.05 gives two decimals and 0.001
  // three.
  EXPECT_EQ(Shown(0.5, 201), "100.5");
  EXPECT_EQ(Shown(2, 201), "402");
  EXPECT_EQ(Shown(0.05, 201), "10.05");
  EXPECT_EQ(Shown(0.001, 201), "0.201");
  EXPECT_EQ(Shown(0, 201), "201") << "A = 0 counts as 1.0";
  // The zero is replaced in the shared state itself, not just for the text.
  EXPECT_EQ(Measure().gudtMeConv.A, 1.0);
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(Shown(0.5, 201), "100,5");
}

TEST_F(MeasureTest, ATypedLengthCalibratesWithEitherSeparatorInEitherLocale) {
  for (auto locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)}) {
    QLocale::setDefault(locale);
    for (const char* typed : {"12.5", "12,5"}) {
      EXPECT_EQ(TextToDouble(typed), 12.5) << typed;
    }
  }
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  // A lone separator or an empty text counts as 0.
  EXPECT_EQ(TextToDouble(","), 0);
  EXPECT_EQ(TextToDouble(""), 0);

  int32_t pixels = 0;
  SetMeasurePixelDistance(pixels);
  double length = 50;
  CalibrateFromDistance(length);
  EXPECT_FALSE(std::filesystem::exists(GetMeConvIniPath())) << "no measured length: nothing happens";

  pixels = 100;
  SetMeasurePixelDistance(pixels);
  length = TextToDouble("12,5");
  CalibrateFromDistance(length);
  // 12.5 / 100 pixels = 0.125 per pixel; the text is then 100 x 0.125, without padding to three
  // decimals.
  EXPECT_EQ(Measure().gudtMeConv.A, 0.125);
  EXPECT_EQ(Measure().txtMeasure, "12.5");
}

TEST_F(MeasureTest, TheIniFileHoldsTheFourKeysInOrderAndIsReadUnderAnotherLocale) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  auto& conv = Measure().gudtMeConv;
  // A, B and Unit differ from the defaults 1.0, 0.0 and "pixel", so defaults cannot pass for
  // values read back.
  conv = {0.25, 1.5, "", "000"};
  WriteMeConvParams(conv);
  // Read as plain text, so that the comma and the key order are checked without ReadMeConvParams.
  std::ifstream in(GetMeConvIniPath());
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t a = text.find("A=0,25"), b = text.find("B=1,5"), u = text.find("Unit="), f = text.find("Format=000");
  ASSERT_NE(a, std::string::npos) << text;
  EXPECT_LT(a, b);
  EXPECT_LT(b, u);
  EXPECT_LT(u, f);
  EXPECT_NE(text.find("[MeConversion_Params]"), std::string::npos);

  // Written with a comma, read in a "." locale; the empty unit stays empty.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  MeConversionParams read;
  ReadMeConvParams(read);
  EXPECT_EQ(read.A, 0.25);
  EXPECT_EQ(read.B, 1.5);
  EXPECT_EQ(read.Unit, "");
  EXPECT_EQ(read.Format, "000");

  // Missing keys give the defaults; a value that does not convert keeps the field.
  std::filesystem::remove(GetMeConvIniPath());
  MeConversionParams fresh;
  ReadMeConvParams(fresh);
  EXPECT_EQ(fresh.A, 1.0);
  EXPECT_EQ(fresh.B, 0.0);
  EXPECT_EQ(fresh.Unit, "pixel");
  EXPECT_EQ(fresh.Format, "000");
  WriteFile(GetMeConvIniPath(), "[MeConversion_Params]\r\nA=abc\r\nB=\r\nUnit=mm\r\n");
  // 3 and 4 are neither defaults nor in the file, so finding them afterwards shows that the fields
  // were kept.
  fresh.A = 3;
  fresh.B = 4;
  ReadMeConvParams(fresh);
  EXPECT_EQ(fresh.A, 3.0);
  EXPECT_EQ(fresh.B, 4.0);
  EXPECT_EQ(fresh.Unit, "mm");
}

}  // namespace
