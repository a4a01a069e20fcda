/*
 * Checks number texts of fixed width, hex dumps, the wrapping of info texts by character width,
 * and the scaling of coordinates by the steps of the frame source. The texts come in as UTF-8 but
 * are measured and dumped by their Windows-1252 codes. Scaling reads the steps from
 * FakeNeighbours, so that test creates one.
 */
#include <gtest/gtest.h>

#include "AppState.h"
#include "testing/FakeNeighbours.h"
#include "testing/ServicesFixture.h"
#include "texts/Formatting.h"

namespace {

using FormattingTest = ServicesFixture;

TEST_F(FormattingTest, FixedWidthNumberTexts) {
  EXPECT_EQ(KGRAB::FormatHexPadded3(171, 4), "00AB");
  // 74565 is 12345 in hex; too many digits are cut on the left, without an error.
  EXPECT_EQ(KGRAB::FormatHexPadded3(74565, 4), "2345");
  EXPECT_EQ(KGRAB::FormatHexPadded3(171, 0), "");
  EXPECT_EQ(KGRAB::FormatHexPadded3(-1, 8), "FFFFFFFF");
  EXPECT_EQ(KGRAB::FormatHexPadded3(1, 15), "00000000001");  // at most ten zeros
  // The minus sign counts as a character and the zeros go in front of it.
  EXPECT_EQ(KGRAB::FormatDecPadded(-5, 3), "0-5");
  EXPECT_EQ(KGRAB::FormatDecPadded(42, 2), "42");
  EXPECT_EQ(KGRAB::FormatHexPadded(-2, 2), "FE");
  // The value is taken as 16 bits, so -1 gives four F and the rest is filled with zeros.
  EXPECT_EQ(KGRAB::FormatHexPadded(-1, 6), "00FFFF");
  EXPECT_EQ(KGRAB::FormatHexPadded2(0x0F, 2), "0F");
  EXPECT_EQ(KGRAB::FormatHexPadded2(0xAB, 1), "B");
}

TEST_F(FormattingTest, HexDumpAndDigits) {
  EXPECT_EQ(KGRAB::HexDumpText(":v", 2), "3A 76 ");
  EXPECT_EQ(KGRAB::HexDumpText(":v?", 2), "3A 76 ");
  EXPECT_EQ(KGRAB::HexDumpText(":v", 0), "");
  EXPECT_EQ(KGRAB::HexDumpText("", 5), "");
  EXPECT_EQ(KGRAB::HexDumpText("\xc3\x96", 5), "D6 ");  // Windows-1252 code of the letter
  EXPECT_EQ(KGRAB::NibbleText(0x25), "25");
  // A half byte above 9 is shown as 9, while DigitChar below also drops the upper half first: 0x13
  // gives 3.
  EXPECT_EQ(KGRAB::NibbleText(0xAB), "99");
  EXPECT_EQ(KGRAB::DigitChar(7), "7");
  EXPECT_EQ(KGRAB::DigitChar(12), "9");
  EXPECT_EQ(KGRAB::DigitChar(0x13), "3");
}

TEST_F(FormattingTest, InfoTextWrapsByCharacterWidths) {
  KGRAB::InitInfoTextTable();
  const auto& w = App().gaInfoTextCharWidth;
  EXPECT_EQ(w['a'], 8.0);
  EXPECT_EQ(w['W'], 14.29);
  EXPECT_EQ(w[214], 10.0);
  EXPECT_EQ(w[220], 10.0);
  EXPECT_DOUBLE_EQ(KGRAB::InfoTextWidth("\xc3\x9c"
                                        "i"),
                   10.0 + 4.0 - 0.49);  // "Ü" is code 220
  EXPECT_EQ(KGRAB::WrapInfoText("ab cd ef", 50), "ab cd ef");
  // Three W take 42.87 and a fourth would bring 57.16, above 50. The 20 letters therefore break
  // into six groups of three and one of two.
  EXPECT_EQ(KGRAB::WrapInfoText(std::string(20, 'W'), 50), "WWW WWW WWW WWW WWW WWW WW");
  EXPECT_EQ(KGRAB::BreakLongWord("MMMMM", 30), "MM MM M");
}

TEST_F(FormattingTest, ScaleConversionsFollowTheFrameSourceSteps) {
  FakeNeighbours fakes;
  EXPECT_EQ(KGRAB::DivScaleX(5), 5);
  fakes.camera.steps = {2, 1};
  EXPECT_EQ(KGRAB::DivScaleX(5), 2);  // 2.5 to even
  EXPECT_EQ(KGRAB::DivScaleX(7), 4);  // 3.5 to even
  EXPECT_EQ(KGRAB::MulScaleX(5), 10);
  EXPECT_EQ(KGRAB::MulScaleY(5), 5);
  // With steps 2 and 1 the compression doubles X; with 2 and 2 further down it leaves the value as
  // it is.
  EXPECT_EQ(KGRAB::MulCompressionX2(5), 10);
  EXPECT_EQ(KGRAB::DivCompressionX2(5), 2);
  EXPECT_EQ(KGRAB::ApplyQuadModeFactor(100.0), 100.0);
  fakes.camera.steps = {2, 2};
  EXPECT_EQ(KGRAB::MulCompressionX2(5), 5);
  EXPECT_EQ(KGRAB::DivScaleY(9), 4);
  EXPECT_DOUBLE_EQ(KGRAB::ApplyQuadModeFactor(100.0), 97.48);
  EXPECT_EQ(KGRAB::RemoveQuadModeFactor(9748, 0), 10000);
}

}  // namespace
