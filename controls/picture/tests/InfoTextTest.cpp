// The info text rows: the height rule through a fixed measurer, the reserved
// lengths and line queries, the rendering into an 8-bit and a 24-bit display
// (the nearest grey, the cut second line, no line drawn that does not fit
// wholly), the rows' place in the display bitmap, and the measuring path's
// out-of-memory error.

#include <gtest/gtest.h>

#include <QString>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "CImage.h"
#include "CInfoText.h"
#include "CPictorException.h"

namespace {

// A measurer for which line 1 and line 2 measure a + b = t rows at any
// width: the height rule's input is t.
CInfoText::Measurer FixedTotal(int total) {
  return [total](const QString&, int width, bool externalLeading) {
    return CInfoText::Extent{width, externalLeading ? total - total / 2 : total / 2};
  };
}

TEST(InfoTextTest, TheHeightIs42AMultipleOf32Or600ByTheFormula) {
  const std::vector<std::pair<int, int>> cases = {
      {0, 42},   {46, 42},  {47, 64},  {77, 64},  {78, 96},   {108, 96},
      {109, 128}, {543, 576}, {570, 576}, {573, 576}, {574, 600}, {5000, 600}};
  for (auto [t, height] : cases) {
    CInfoText text;
    text.SetMeasurer(FixedTotal(t));
    EXPECT_EQ(text.GetNewHeight(640), height) << "t = " << t;
  }
  CInfoText text;
  text.SetMeasurer(FixedTotal(100));
  EXPECT_EQ(text.GetNewHeight(0), 0);
}

TEST(InfoTextTest, AMeasuredLineWiderThanTheRowsCountsAsWrapped) {
  // Each line measures 10 rows but twice the width: 20 rows each, t = 40.
  CInfoText text;
  text.SetMeasurer([](const QString&, int width, bool) { return CInfoText::Extent{2 * width, 10}; });
  EXPECT_EQ(text.GetNewHeight(300), 42);
  text.SetMeasurer([](const QString&, int width, bool) { return CInfoText::Extent{3 * width, 10}; });
  EXPECT_EQ(text.GetNewHeight(300), 64) << "t = 60";
}

TEST(InfoTextTest, ReservedLengthsAreClampedAndOtherLinesGiveNothing) {
  CInfoText text;
  EXPECT_EQ(text.GetInfotextLen(1), 100);
  EXPECT_EQ(text.GetInfotextLen(2), 100);
  text.ReserveInfoTextLen(3, 30000);
  EXPECT_EQ(text.GetInfotextLen(1), 5);
  EXPECT_EQ(text.GetInfotextLen(2), 20000);
  EXPECT_EQ(text.GetInfotextLen(3), 0);
  EXPECT_EQ(text.GetInfotextLen(0), 0);
  text.SetText("frame 12 %d", "second");
  EXPECT_EQ(text.GetInfotext(1), "frame 12 %d");
  EXPECT_EQ(text.GetInfotext(2), "second");
  EXPECT_EQ(text.GetInfotext(0), "");
  EXPECT_EQ(text.GetInfotext(3), "");
}

TEST(InfoTextTest, RedTextOnWhiteShowsTwoGreysOnAnEightBitDisplay) {
  std::vector<uint8_t> frame(size_t(320) * 20, 17);
  CImage image;
  image.InfoText().SetText("Frame 1234 red text", "12:00:00.000");
  image.InfoText().SetTextColour(0x0000FF);
  ASSERT_EQ(image.SetSource(frame.data(), 320, 20, 8), 0);
  ASSERT_TRUE(image.SetInfoTextVisible(true));
  const int rows = image.DisplayInfoRows();
  ASSERT_GE(rows, 42);
  EXPECT_EQ(image.ImageFullHeight(), 20 + rows);
  std::set<uint8_t> values;
  int text = 0;
  for (int y = 20; y < 20 + rows; ++y) {
    const uint8_t* row = image.DisplayRow(y);
    for (int x = 0; x < 320; ++x) {
      values.insert(row[x]);
      text += row[x] == 85;
    }
  }
  EXPECT_EQ(values, (std::set<uint8_t>{85, 255}));
  EXPECT_GT(text, 20) << "the text is drawn";
  // The text rows lie first in memory, the image after them.
  EXPECT_EQ(image.ImagePointer(), image.DisplayBits() + size_t(rows) * 320);
  EXPECT_EQ(image.GetGreyLevel(5, 19), 17);
  // Hidden again: the display holds the image rows alone.
  ASSERT_TRUE(image.SetInfoTextVisible(false));
  EXPECT_EQ(image.ImageFullHeight(), 20);
  EXPECT_EQ(image.DisplayInfoRows(), 0);
}

TEST(InfoTextTest, AColourDisplayTakesTheColoursAsTheyAre) {
  std::vector<uint8_t> frame(size_t(160) * 3 * 4, 0);
  CImage image;
  image.InfoText().SetVisible(true);
  image.InfoText().SetTextColour(0x00FF00);
  image.InfoText().SetBackground(0x102030);
  image.InfoText().SetText("green", "");
  ASSERT_EQ(image.SetSource(frame.data(), 160, 4, 24), 0);
  std::set<uint32_t> colours;
  for (int y = 4; y < image.ImageFullHeight(); ++y) {
    const uint8_t* row = image.DisplayRow(y);
    for (int x = 0; x < 160; ++x) colours.insert(row[3 * x + 2] | row[3 * x + 1] << 8 | row[3 * x] << 16);
  }
  // Pixels are stored blue, green, red; read back as 0x00BBGGRR.
  EXPECT_EQ(colours, (std::set<uint32_t>{0x102030, 0x00FF00}));
}

TEST(InfoTextTest, ATooLongSecondLineIsCutWithDotsButKeptWhole) {
  std::vector<uint8_t> frame(size_t(200) * 4, 0);
  CImage image;
  QString longText;
  for (int i = 0; i < 200; ++i) longText += QString("word%1 ").arg(i);
  image.InfoText().SetText("line one", longText);
  image.InfoText().SetVisible(true);
  ASSERT_EQ(image.SetSource(frame.data(), 200, 4, 8), 0);
  const QStringList drawn = image.InfoText().Line2Drawn();
  ASSERT_FALSE(drawn.isEmpty());
  EXPECT_TRUE(drawn.last().endsWith("...")) << drawn.last().toStdString();
  EXPECT_LT(drawn.size(), 200);
  EXPECT_EQ(image.InfoText().GetInfotext(2), longText);
  // A text with a percent sign is drawn as it is.
  image.InfoText().SetText("x", "100 % done");
  image.UpdateInfoText();
  EXPECT_EQ(image.InfoText().Line2Drawn(), QStringList{"100 % done"});
}

TEST(InfoTextTest, ALineThatDoesNotFitTheRowsWhollyIsNotDrawn) {
  CImage image;
  CInfoText& text = image.InfoText();
  // The height of one line of the font, as a text layout makes it.
  QTextLayout probe("word", text.Font());
  probe.beginLayout();
  QTextLine line = probe.createLine();
  line.setLineWidth(1000);
  probe.endLayout();
  const int lineHeight = int(std::ceil(line.height()));
  ASSERT_GT(lineHeight, 4);
  // 600 rows; line 1 measured so that two and three quarter lines of line 2
  // are left below it: two are drawn, the third not even in part.
  const int room = 2 * lineHeight + lineHeight * 3 / 4;
  const int first = 600 - 1 - room;
  text.SetMeasurer([first](const QString& measured, int width, bool) {
    return CInfoText::Extent{width, measured == "line one" ? first : 300};
  });
  QString longText;
  for (int i = 0; i < 200; ++i) longText += QString("word%1 ").arg(i);
  text.SetText("line one", longText);
  text.SetVisible(true);
  std::vector<uint8_t> frame(size_t(200) * 4, 0);
  ASSERT_EQ(image.SetSource(frame.data(), 200, 4, 8), 0);
  ASSERT_EQ(image.DisplayInfoRows(), 600);
  const QStringList drawn = text.Line2Drawn();
  ASSERT_EQ(drawn.size(), 2) << drawn.join('|').toStdString();
  EXPECT_TRUE(drawn.last().endsWith("...")) << drawn.last().toStdString();
  // Below the second line the rows keep their background.
  int marked = 0;
  for (int y = first + 1 + 2 * lineHeight; y < 600; ++y) {
    const uint8_t* row = image.DisplayRow(4 + y);
    for (int x = 0; x < 200; ++x) marked += row[x] != 255;
  }
  EXPECT_EQ(marked, 0) << "pixels of a third line below row " << first + 1 + 2 * lineHeight;
  // The rows of the two lines hold text.
  int inked = 0;
  for (int y = first + 1; y < first + 1 + 2 * lineHeight; ++y) {
    const uint8_t* row = image.DisplayRow(4 + y);
    for (int x = 0; x < 200; ++x) inked += row[x] != 255;
  }
  EXPECT_GT(inked, 20);
}

TEST(InfoTextTest, AnImageOf32767RowsWithTheTextShownHasNoPicture) {
  std::vector<uint8_t> frame(size_t(4) * 32767, 1);
  CImage image;
  ASSERT_EQ(image.SetSource(frame.data(), 4, 32767, 8), 0);
  EXPECT_FALSE(image.SetInfoTextVisible(true));
  EXPECT_EQ(image.DisplayBits(), nullptr);
  EXPECT_EQ(image.SetSource(frame.data(), 4, 32767, 8), -3);
  EXPECT_EQ(image.DisplayBits(), nullptr);
  EXPECT_EQ(image.SetSource(frame.data(), 4, 32767 - 600, 8), 0);
}

TEST(InfoTextTest, MeasuringTextsThatCannotBeHadThrowAndResetTheStore) {
  std::vector<uint8_t> frame(size_t(8) * 4, 1);
  CImage image;
  image.SetBrightness(0.5);
  ASSERT_EQ(image.SetSource(frame.data(), 8, 4, 8), 0);
  SetPictorAllocationSeamForTests([](const char* site, size_t) { return std::strcmp(site, "CInfoText::GetNewHeight()") == 0; });
  try {
    image.ReserveInfoTextLen(10, 10);
    ADD_FAILURE() << "no exception";
  } catch (const CPictorException& error) {
    EXPECT_EQ(error.Description(), "Speicher konnte nicht angelegt werden! [CInfoText::GetNewHeight()]");
  }
  SetPictorAllocationSeamForTests(nullptr);
  EXPECT_EQ(image.DisplayBits(), nullptr);
  EXPECT_EQ(image.Lut().Brightness(), 0.0);
}

}  // namespace
