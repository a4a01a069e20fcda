// Regions and lines without a window: normalising and clamping, window
// rectangles and hit codes, drag steps with their limits, exchanges,
// quantisation and minimum length, drawing, stored samples and the edge
// search; and the store's sampling along a line.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstring>
#include <vector>

#include "CImage.h"
#include "CLinePt.h"
#include "CPictorException.h"
#include "CRoi.h"
#include "PictorMemory.h"

namespace {

// Right and bottom lie one past the last pixel: the valid columns are 0 to 1279 and the valid rows
// 0 to 1023.
const PictorRect kImage{0, 0, 1280, 1024};

TEST(RoiTest, RectanglesAreNormalisedAndClampedToTheImage) {
  // After the first argument come a corner, a width and a height. Negative sizes reach left and
  // up: 100 - 20 = 80 and 50 - 10 = 40 become the left and top.
  CRoi roi(1, 100, 50, -20, -10);
  EXPECT_EQ(roi.Rect(), (PictorRect{80, 40, 100, 50}));
  // The columns 5000 to 5030 lie wholly outside, so the region ends as the image's last column,
  // one pixel wide, and does not vanish.
  roi.SetRect(5000, -7, 30, 2000);
  roi.Clamp(kImage);
  EXPECT_EQ(roi.Rect(), (PictorRect{1279, 0, 1280, 1024}));
  roi.SetRect(-50, 1023, 20, 0);
  roi.Clamp(kImage);
  EXPECT_EQ(roi.Rect(), (PictorRect{0, 1023, 1, 1023})) << "a height of 0 stays";
}

TEST(RoiTest, HitCodesByTheNineRectangles) {
  CRoi roi(1, 10, 10, 20, 10);  // at zoom 1 from (0, 0): L 10, T 10, R 29, B 19
  struct Case {
    int x, y, code;
  };
  // The codes are 8 to 11 for the corners, 2 left, 4 right, 6 top, 7 bottom, 0 inside and 12 for a
  // miss. Corners and edges catch one pixel to either side: x = 9 still hits the corner at 10,
  // while x = 8 misses the left edge.
  const Case cases[] = {{10, 10, 8}, {9, 9, 8},   {11, 11, 8}, {29, 10, 9},  {10, 19, 10}, {30, 20, 11},
                        {10, 15, 2}, {20, 11, 6}, {28, 15, 4}, {20, 18, 7},  {20, 15, 0},  {31, 15, 12},
                        {8, 15, 12}, {20, 21, 12}};
  for (const Case& c : cases) EXPECT_EQ(roi.HitTest(c.x, c.y, 1.0, 0, 0), c.code) << c.x << ", " << c.y;
  // Zoom first, then offset: left 10 x 2 + 5 = 25. Right is the last pixel covered, 30 x 2 + 5 - 1
  // = 64.
  EXPECT_EQ(roi.WindowRect(2.0, 5, 7), (PictorRect{25, 27, 64, 46}));
  roi.SetVisible(false);
  EXPECT_EQ(roi.HitTest(20, 15, 1.0, 0, 0), 12) << "an invisible region is never hit";
}

TEST(RoiTest, DraggingMovesWithinTheImageAndEdgesTurnWhenTheyCross) {
  CRoi roi(1, 10, 10, 20, 10);
  // DragStep is given no image rectangle; it keeps to the bounds from this call, which is where
  // the limit of 100 below comes from.
  roi.Clamp(PictorRect{0, 0, 100, 100});
  int code = CRoi::kInside;
  // The left side would go to -40; the region stops at 0 and keeps its width of 20, while the free
  // direction still moves by 5.
  EXPECT_TRUE(roi.DragStep(-50, 5, code));
  EXPECT_EQ(roi.Rect(), (PictorRect{0, 15, 20, 25})) << "stopped at the border at its size";
  // False tells the caller that nothing moved.
  EXPECT_FALSE(roi.DragStep(-1, 0, code));
  code = CRoi::kLeft;
  // The left edge goes to 30, past the right one at 20. The two change places, and the code is
  // rewritten so that the next step goes on dragging the same edge, now the right one.
  EXPECT_TRUE(roi.DragStep(30, 0, code));
  EXPECT_EQ(code, CRoi::kRight);
  EXPECT_EQ(roi.Rect(), (PictorRect{20, 15, 30, 25})) << "width never negative";
  code = CRoi::kBottom;
  EXPECT_TRUE(roi.DragStep(0, -15, code));
  EXPECT_EQ(code, CRoi::kTop);
  EXPECT_EQ(roi.Rect(), (PictorRect{20, 10, 30, 15}));
  code = CRoi::kTopLeft;
  // The corner goes from (20, 10) to (40, 20), past both opposite edges, so both parts of the code
  // turn.
  EXPECT_TRUE(roi.DragStep(20, 10, code));
  EXPECT_EQ(code, CRoi::kBottomRight);
  EXPECT_EQ(roi.Rect(), (PictorRect{30, 15, 40, 20}));
  code = CRoi::kBottomRight;
  // The corner goes to (20, 21): it passes the left edge at 30 but stays below the top, so only
  // the horizontal part of the code turns.
  EXPECT_TRUE(roi.DragStep(-20, 1, code));
  EXPECT_EQ(code, CRoi::kBottomLeft);
  code = CRoi::kTopRight;
  // The top edge would go to 115; it is held at the image's 100, which is still below the old
  // bottom at 21.
  EXPECT_TRUE(roi.DragStep(0, 100, code));
  EXPECT_EQ(code, CRoi::kBottomRight) << "only the vertical edges crossed";
  EXPECT_EQ(roi.Rect().bottom, 100);
  // Code 1 belongs to lines and names no part of a region, so the step is ignored.
  code = 1;
  EXPECT_FALSE(roi.DragStep(5, 5, code));
}

TEST(RoiTest, AThickOutlineAndTheCaptionAreDrawnInTheRegionsColour) {
  QImage image(60, 40, QImage::Format_RGB32);
  image.fill(Qt::black);
  CRoi roi(1, 10, 10, 30, 20);
  // Colours carry red in the low byte, so 0x0000FF is drawn as pure red.
  roi.SetColour(0x0000FF);
  // The percent signs must come through as they are, without being taken for placeholders or
  // formats.
  roi.SetCaption("%1 100 %");
  QPainter painter(&image);
  roi.Draw(painter, 1.0, 0, 0, true);
  painter.end();
  EXPECT_EQ(image.pixel(10, 10), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(9, 20), qRgb(255, 0, 0)) << "3 pixels wide";
  EXPECT_EQ(image.pixel(39, 29), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(41, 29), qRgb(0, 0, 0));
  int text = 0;
  // The counted area starts two pixels inside the outline's inner edge at 11, so only the caption
  // can colour it.
  for (int y = 13; y < 26; ++y) {
    for (int x = 13; x < 36; ++x) text += image.pixel(x, y) != qRgb(0, 0, 0);
  }
  EXPECT_GT(text, 5) << "the caption";
  EXPECT_EQ(roi.Caption(), "%1 100 %");
}

TEST(LinePtTest, EndsAreClampedIntoTheImage) {
  CLinePt line(1, -5, 10, 2000, 10);
  line.Clamp(kImage);
  EXPECT_EQ(line.X1(), 0);
  EXPECT_EQ(line.X2(), 1279);
  EXPECT_EQ(line.Y1(), 10);
  line.SetPoints(3, -1, 3, 5000);
  line.Clamp(kImage);
  EXPECT_EQ(line.Y1(), 0);
  EXPECT_EQ(line.Y2(), 1023);
  // The length is the distance between the ends, 1023, not the 1024 pixels the line covers.
  EXPECT_DOUBLE_EQ(line.Length(), 1023.0);
}

TEST(LinePtTest, HitCodesOfEndsAndLine) {
  CLinePt line(1, 10, 10, 30, 20);  // pixel centres (10.5, 10.5) and (30.5, 20.5) at zoom 1
  // The codes are 3 for the first end, 5 for the second, 1 for the line between them and 12 for a
  // miss. The ends are tested before the line, or (10, 10) would answer 1.
  EXPECT_EQ(line.HitTest(10, 10, 1.0, 0, 0), 3);
  EXPECT_EQ(line.HitTest(11, 11, 1.0, 0, 0), 3);
  EXPECT_EQ(line.HitTest(12, 11, 1.0, 0, 0), 1) << "beside the end's square, on the line";
  EXPECT_EQ(line.HitTest(30, 21, 1.0, 0, 0), 5);
  EXPECT_EQ(line.HitTest(20, 15, 1.0, 0, 0), 1);
  // From the first end's centre to that of pixel (20, 17) it is 10 across and 7 down; with the
  // line's direction (20, 10) the distance is (20 x 7 - 10 x 10) / 22.4 = 1.8.
  EXPECT_EQ(line.HitTest(20, 17, 1.0, 0, 0), 12) << "1.8 pixels away";
  EXPECT_EQ(line.HitTest(40, 25, 1.0, 0, 0), 12) << "beyond the end";
  CLinePt vertical(2, 5, 0, 5, 50);
  EXPECT_EQ(vertical.HitTest(6, 25, 1.0, 0, 0), 1) << "across a line along its major axis";
  EXPECT_EQ(vertical.HitTest(7, 25, 1.0, 0, 0), 12);
  vertical.SetVisible(false);
  EXPECT_EQ(vertical.HitTest(5, 25, 1.0, 0, 0), 12);
}

TEST(LinePtTest, DragStepsQuantiseKeepTheMinimumLengthAndStayInTheImage) {
  CLinePt line(1, 100, 10, 200, 10);
  line.Clamp(kImage);
  line.SetIncrement(5);
  // Steps smaller than the increment are added up, not lost: four steps of 1 leave the line where
  // it is, and the fifth moves it by 5.
  for (int i = 0; i < 4; ++i) {
    line.DragStep(1, 0, CLinePt::kLine);
    EXPECT_EQ(line.X1(), 100);
  }
  line.DragStep(1, 0, CLinePt::kLine);
  EXPECT_EQ(line.X1(), 105);
  EXPECT_EQ(line.X2(), 205);
  line.SetIncrement(0);  // counts as 1
  // The step is cut to what the leftmost end can do, and both ends move by the same amount, so the
  // line keeps its length of 100.
  line.DragStep(-2000, 3, CLinePt::kLine);
  EXPECT_EQ(line.X1(), 0) << "the whole line stops at the border";
  EXPECT_EQ(line.X2(), 100);
  EXPECT_EQ(line.Y1(), 13);

  // The ends start only 5 apart, less than the minimum set below; the distance is corrected by the
  // first drag, not by the setter.
  CLinePt end(2, 100, 10, 105, 10);
  end.Clamp(kImage);
  end.SetMinLength(10);
  // The end would go to 101, but 105 - 10 = 95 is the furthest right it may be, so it jumps left
  // although it was dragged right.
  EXPECT_TRUE(end.DragStep(1, 0, CLinePt::kFirstEnd));
  EXPECT_EQ(end.X1(), 95);
  EXPECT_FALSE(end.DragStep(3, 0, CLinePt::kFirstEnd)) << "held: nothing changes, no repaint";
  EXPECT_EQ(end.X1(), 95) << "at least 10 left of the second end";
  // The second end would go to 85, but must stay at 95 + 10 = 105 or beyond, where it already is.
  EXPECT_FALSE(end.DragStep(-20, 0, CLinePt::kSecondEnd));
  EXPECT_EQ(end.X2(), 105);
  EXPECT_TRUE(end.DragStep(-20, 0, CLinePt::kFirstEnd));
  EXPECT_EQ(end.X1(), 75);

  // The minimum length never pushes an end out of the picture.
  CLinePt edge(3, 2, 10, 5, 10);
  edge.Clamp(kImage);
  edge.SetMinLength(10);
  // The minimum length asks for 5 - 10 = -5. The image border wins, and the line stays shorter
  // than its minimum.
  EXPECT_TRUE(edge.DragStep(1, 0, CLinePt::kFirstEnd));
  EXPECT_EQ(edge.X1(), 0);
  CLinePt right(4, 1275, 10, 1278, 10);
  right.Clamp(kImage);
  right.SetMinLength(10);
  // A purely vertical step also applies the minimum along x: 1275 + 10 = 1285 is cut to the last
  // column, 1279.
  right.DragStep(0, 1, CLinePt::kSecondEnd);
  EXPECT_EQ(right.X2(), 1279);
}

TEST(LinePtTest, SettersClampAndStoreAsTheirRulesSay) {
  CLinePt line(1, 0, 0, 10, 0);
  line.SetGradient(0);
  EXPECT_EQ(line.Gradient(), 1);
  line.SetGradient(300);
  EXPECT_EQ(line.Gradient(), 255);
  // The sign is dropped first, then the value is raised to at least 1: -0.5 becomes 0.5 and then
  // 1, -3 becomes 3.
  line.SetLineSpace(-0.5);
  EXPECT_EQ(line.LineSpace(), 1.0);
  line.SetLineSpace(-3.0);
  EXPECT_EQ(line.LineSpace(), 3.0);
  // A span of 1 is stored as 0, as are negative ones; with 0 the samples are kept without
  // thinning.
  line.SetPixelSpan(1);
  EXPECT_EQ(line.PixelSpan(), 0);
  line.SetPixelSpan(-4);
  EXPECT_EQ(line.PixelSpan(), 0);
  line.SetLines(51);
  EXPECT_EQ(line.Lines(), 50);
  line.SetLines(-1);
  EXPECT_EQ(line.Lines(), 0);
  EXPECT_EQ(line.ParallelColour(), 0xA0A0A0u);
  EXPECT_EQ(line.Direction(), 4);
}

TEST(LinePtTest, ParallelLinesAreDrawnGreyAtTheirSpacing) {
  QImage image(100, 60, QImage::Format_RGB32);
  image.fill(Qt::black);
  CLinePt line(1, 10, 30, 80, 30);  // window y 30 (trunc of 30.5)
  // Three lines to each side at spacing 4 lie at distances 0, 4 and 8. The pair at distance 0
  // falls on row 30, under the line itself.
  line.SetLines(3);
  line.SetLineSpace(4);
  line.SetColour(0x0000FF);
  QPainter painter(&image);
  line.Draw(painter, 1.0, 0, 0, false);
  painter.end();
  const QRgb grey = qRgb(160, 160, 160);
  for (int y : {22, 26, 34, 38}) EXPECT_EQ(image.pixel(40, y), grey) << y;
  // Rows 21 and 39 lie right beside the outermost lines and show that these are one pixel wide and
  // that none follows.
  for (int y : {24, 28, 32, 36, 21, 39}) EXPECT_EQ(image.pixel(40, y), qRgb(0, 0, 0)) << y;
  EXPECT_EQ(image.pixel(40, 30), qRgb(255, 0, 0)) << "the line over the grey pair under it";
}

TEST(LinePtTest, StoredSamplesAreTakenOverOrResampled) {
  auto input = [] {
    LinePtData data{AllocateSamples(10, "test"), 10, 8};
    for (int i = 0; i < 10; ++i) data.pbBits[i] = uint8_t(10 * i);
    return data;
  };
  CLinePt line(1, 0, 0, 9, 0);
  // StoreSamples takes charge of the buffer whether it resamples it or keeps it, and nulls the
  // caller's pointer, so the caller must not free it afterwards.
  LinePtData first = input();
  EXPECT_TRUE(line.StoreSamples(first));
  EXPECT_EQ(first.pbBits, nullptr) << "released";
  ASSERT_EQ(line.Samples().lPixelCount, 2);
  EXPECT_EQ(line.Samples().pbBits[0], 0);
  EXPECT_EQ(line.Samples().pbBits[1], 50) << "the middle sample";
  line.SetPixelSpan(0);
  LinePtData second = input();
  // The address is noted beforehand, because the call clears it in `second`.
  uint8_t* buffer = second.pbBits;
  EXPECT_TRUE(line.StoreSamples(second));
  EXPECT_EQ(line.Samples().pbBits, buffer) << "taken over";
  EXPECT_EQ(line.Samples().lPixelCount, 10);
  EXPECT_EQ(second.pbBits, nullptr);
  LinePtData none;
  // Empty data is accepted too and replaces the stored samples, leaving a depth of 0.
  EXPECT_TRUE(line.StoreSamples(none));
  EXPECT_EQ(line.Samples().lBpp, 0);
}

TEST(LinePtTest, TheEdgeIsFoundInTheTranslationsDirection) {
  struct Case {
    int translation;
    bool rise, found;
  };
  // Translation 1 accepts a rise in brightness, 2 a fall; with 0 a rise is found as well.
  const Case cases[] = {{1, true, true}, {0, true, true}, {2, true, false}, {2, false, true}, {1, false, false}};
  for (const Case& c : cases) {
    CLinePt line(1, 0, 5, 19, 5);
    line.SetPixelSpan(0);
    // The threshold lies below the step of 20 between samples 6 and 7, so only the direction
    // decides whether the edge counts.
    line.SetGradient(15);
    line.SetTranslation(c.translation);
    LinePtData data{AllocateSamples(20, "test"), 20, 8};
    for (int i = 0; i < 20; ++i) data.pbBits[i] = uint8_t(c.rise ? (i < 7 ? 100 : 120) : (i < 7 ? 120 : 100));
    ASSERT_TRUE(line.StoreSamples(data));
    EXPECT_EQ(line.FindEdge(), c.found) << c.translation << " " << c.rise;
    EXPECT_EQ(line.EdgeValid(), c.found);
    if (c.found) {
      // (19 - 0) x 7 / 20 + 0 + 0.5 = 7.15.
      EXPECT_EQ(line.EdgeX(), 7);
      EXPECT_EQ(line.EdgeY(), 5);
    }
  }
}

// Gives each test a 16 x 8 picture in which the value 10 * x + y names its own position, at most
// 157 and so within a byte.
class SamplingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame.resize(16 * 8);
    for (int y = 0; y < 8; ++y) {
      // Memory rows are written from the last to the first, because without a flip the last memory
      // row is the top of the picture.
      for (int x = 0; x < 16; ++x) frame[size_t(7 - y) * 16 + x] = uint8_t(10 * x + y);  // picture row y
    }
    ASSERT_EQ(image.SetSource(frame.data(), 16, 8, 8), 0);
  }
  std::vector<uint8_t> frame;
  CImage image;
  LinePtData data;
  void TearDown() override { FreeSamples(data); }
};

TEST_F(SamplingTest, SamplesRunFromTheFirstEndByColumnsOrRows) {
  // The samples run against x, one for each column from 10 down to 2, which makes 9: the first is
  // 10 x 10 + 5 = 105, the last 2 x 10 + 5 = 25.
  ASSERT_TRUE(image.FillLinePt(10, 5, 2, 5, &data, true, false));
  ASSERT_EQ(data.lPixelCount, 9);
  EXPECT_EQ(data.lBpp, 8);
  EXPECT_EQ(data.pbBits[0], 105) << "first at x = 10";
  EXPECT_EQ(data.pbBits[8], 25);
  // Four columns against two rows, so x is stepped and y rounded: 0, 0.33, 0.67 and 1 give the
  // rows 0, 0, 1 and 1.
  ASSERT_TRUE(image.FillLinePt(0, 0, 3, 1, &data, true, true));
  ASSERT_EQ(data.lPixelCount, 4);
  EXPECT_EQ(std::vector<uint8_t>(data.pbBits, data.pbBits + 4), (std::vector<uint8_t>{0, 10, 21, 31}));
  // Here the rows are the longer way, so there are 8 samples from y = 7 up to 0. Without grey each
  // one takes three equal bytes, and the last starts at byte 7 x 3 = 21.
  ASSERT_TRUE(image.FillLinePt(1, 7, 2, 0, &data, false, false));
  ASSERT_EQ(data.lPixelCount, 8);
  EXPECT_EQ(data.lBpp, 24);
  EXPECT_EQ(data.pbBits[0], 17);
  EXPECT_EQ(data.pbBits[2], 17);
  EXPECT_EQ(data.pbBits[21], 20);
}

TEST_F(SamplingTest, EndsOutsideOrEqualGiveNoSamples) {
  // Equal ends give no samples, not a single one. The next lines put an end one pixel outside the
  // image and then pass no place for the result.
  EXPECT_FALSE(image.FillLinePt(3, 3, 3, 3, &data, true, false));
  EXPECT_FALSE(image.FillLinePt(0, 0, 16, 0, &data, true, false));
  EXPECT_FALSE(image.FillLinePt(0, -1, 5, 0, &data, true, false));
  EXPECT_FALSE(image.FillLinePt(0, 0, 5, 0, nullptr, true, false));
  EXPECT_EQ(data.lPixelCount, 0);
}

TEST(SamplingWordsTest, A12BitSourceSampledAsGreyIsShiftedBy4) {
  std::vector<uint8_t> words(8 * 1);
  // The words 0, 1000, 2000 and 3000 are stored low byte first; shifted by 4 and rounded down they
  // give 0, 62, 125 and 187.
  for (int x = 0; x < 4; ++x) words[2 * x] = uint8_t((x * 1000) & 0xFF), words[2 * x + 1] = uint8_t((x * 1000) >> 8);
  CImage image;
  ASSERT_EQ(image.SetSource(words.data(), 4, 1, 12), 0);
  LinePtData data;
  ASSERT_TRUE(image.FillLinePt(0, 0, 3, 0, &data, true, true));
  EXPECT_EQ(std::vector<uint8_t>(data.pbBits, data.pbBits + 4), (std::vector<uint8_t>{0, 62, 125, 187}));
  FreeSamples(data);
}

TEST(SamplingWordsTest, SamplesThatCannotBeHadThrowTheVariantsText) {
  std::vector<uint8_t> frame(16, 1);
  CImage image;
  ASSERT_EQ(image.SetSource(frame.data(), 4, 4, 8), 0);
  // Comparing only the first 18 characters, the length of the common name, makes the allocation
  // fail in all four variants.
  SetPictorAllocationSeamForTests([](const char* site, size_t) { return std::strncmp(site, "CImage::FillLinePt", 18) == 0; });
  LinePtData data;
  // The grey and source flags choose the variant, and each reports its own name as the operation.
  for (auto [grey, source, text] : {std::tuple{false, false, "CImage::FillLinePt()"},
                                    std::tuple{true, false, "CImage::FillLinePtGrey()"},
                                    std::tuple{false, true, "CImage::FillLinePtSource()"},
                                    std::tuple{true, true, "CImage::FillLinePtSourceGrey()"}}) {
    try {
      image.FillLinePt(0, 0, 3, 3, &data, grey, source);
      ADD_FAILURE() << "no exception";
    } catch (const CPictorException& error) {
      EXPECT_EQ(error.Operation(), text);
    }
  }
  // The checks in the loop do not end the test when they fail, so this line is still reached and
  // the seam does not stay on for later tests.
  SetPictorAllocationSeamForTests(nullptr);
}

}  // namespace
