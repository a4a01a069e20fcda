// The plots of a control in histogram mode, drawn by the store of the
// plotted picture onto a painter: bin columns and strips of the channel
// histogram, the two-channel square with its false colours, the curves and
// scale lines of the line plot, and the empty plot where nothing can be
// drawn. Expected pixels are worked out by hand from the plot rules.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "CImage.h"
#include "CPictorException.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kStrip = 0xE8E8E8, kDarkGrey = 0x404040, kDarkRed = 0xC00000;

// A host frame of `depth` bits (8, 24 or 32), bottom row first, rows padded
// to 4 bytes; `pixel` gives the value of picture pixel (x, y) as 0x00RRGGBB
// (its low byte for 8 bits).
std::vector<uint8_t> Frame(int width, int height, int depth, const std::function<uint32_t(int, int)>& pixel) {
  const int bytes = depth / 8, rowSize = (width * bytes + 3) & ~3;
  std::vector<uint8_t> frame(size_t(rowSize) * height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t v = pixel(x, y);
      uint8_t* p = &frame[size_t(height - 1 - y) * rowSize + size_t(x) * bytes];
      for (int k = 0; k < bytes && k < 3; ++k) p[k] = uint8_t(v >> (8 * k));
    }
  }
  return frame;
}

// A plot of `source` over a width x height canvas; pixels as 0x00RRGGBB.
struct Plot {
  QImage canvas;
  Plot(CImage& source, CImage& plotting, int width, int height, PictorRect area, int mode)
      : canvas(width, height, QImage::Format_RGB32) {
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    source.DrawHistogram(painter, PictorRect{0, 0, width, height}, area, mode, plotting);
  }
  uint32_t At(int x, int y) const { return canvas.pixel(x, y) & 0xFFFFFF; }
  // The rows of column x in `colour`.
  std::set<int> RowsOf(int x, uint32_t colour) const {
    std::set<int> rows;
    for (int y = 0; y < canvas.height(); ++y) {
      if (At(x, y) == colour) rows.insert(y);
    }
    return rows;
  }
  // White with the dark red cross: nothing but the two colours, the corner
  // and the middle on the cross, a point beside it white.
  bool IsEmptyPlot() const {
    const int w = canvas.width(), h = canvas.height();
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (At(x, y) != kWhite && At(x, y) != kDarkRed) return false;
      }
    }
    return At(0, 0) == kDarkRed && RowsOf(w / 2, kDarkRed).count(h / 2) == 1 && At(w / 2, h / 4) == kWhite;
  }
};

std::set<int> Range(int from, int to) {
  std::set<int> rows;
  for (int y = from; y <= to; ++y) rows.insert(y);
  return rows;
}

class PlotsTest : public ::testing::Test {
 protected:
  void Show(int width, int height, int depth, const std::function<uint32_t(int, int)>& pixel) {
    frame = Frame(width, height, depth, pixel);
    ASSERT_EQ(source.SetSource(frame.data(), width, height, depth), 0);
  }
  PictorRect Whole() const { return PictorRect{0, 0, source.DisplayWidth(), source.DisplayHeight()}; }
  std::vector<uint8_t> frame;
  CImage source, plotting;
};

TEST_F(PlotsTest, AGreyPlotWiderThanTheBinsIsCentredBetweenLightStrips) {
  // 20 pixels: 15 of level 10 (the fullest bin, 255 / 15 = 17 exactly) and 5
  // of level 200 (c = 85, a bar of 200 x 85 / 255 = 66 pixels).
  Show(5, 4, 8, [](int x, int y) { return y * 5 + x < 15 ? 10u : 200u; });
  const Plot plot(source, plotting, 400, 200, Whole(), 0);
  EXPECT_EQ(plot.RowsOf(82, kDarkGrey), Range(0, 199)) << "the fullest bin reaches y = 0";
  EXPECT_EQ(plot.RowsOf(272, kDarkGrey), Range(134, 199));
  EXPECT_EQ(plot.At(272, 133), kWhite);
  for (int x : {72, 81, 83, 271, 327}) EXPECT_EQ(plot.RowsOf(x, kWhite), Range(0, 199)) << x;
  for (int x : {0, 71, 328, 399}) EXPECT_EQ(plot.RowsOf(x, kStrip), Range(0, 199)) << x;
}

TEST_F(PlotsTest, NarrowPlotsPutTwoBinsOnAColumnAndColourTheirBarsByChannel) {
  Show(4, 2, 8, [](int x, int) { return x < 2 ? 20u : 21u; });
  const Plot narrow(source, plotting, 128, 50, Whole(), 0);
  EXPECT_EQ(narrow.RowsOf(10, kDarkGrey), Range(0, 49)) << "bins 20 and 21 on column 10";
  EXPECT_EQ(narrow.RowsOf(11, kWhite), Range(0, 49));
  EXPECT_EQ(narrow.At(0, 0), kWhite) << "no strips when not wider than 256";

  // A 24-bit picture: blue 30, green 60, red 90 in every pixel.
  Show(3, 3, 24, [](int, int) { return 0x5A3C1Eu; });
  struct Case {
    int mode, column;
    uint32_t bar;
  };
  const Case cases[] = {{1, 90, 0xD80000}, {2, 60, 0x00D800}, {3, 30, 0x0000D8}, {0, 60, kDarkGrey}};
  for (const Case& c : cases) {
    const Plot plot(source, plotting, 256, 40, Whole(), c.mode);
    EXPECT_EQ(plot.RowsOf(c.column, c.bar), Range(0, 39)) << "mode " << c.mode;
  }
}

TEST_F(PlotsTest, EveryPixelOfAnUnpaddedPictureIsCountedOnce) {
  // 4 x 5 pixels, rows unpadded in both depths: one run of 20 pixels, each of
  // its own level 10 ... 29 (the 8-bit bytes counted eight and then four at a
  // time, the red bytes of 24 bits four at a time). Every one of those bins
  // holds one count, the fullest: 20 bars of the whole height, one a column
  // of a plot 256 wide, the columns beside them white.
  const auto level = [](int x, int y) { return uint32_t(10 + (4 - y) * 4 + x); };
  struct Case {
    int depth, mode;
    uint32_t bar;
  };
  for (const Case& c : {Case{8, 0, kDarkGrey}, Case{24, 1, 0xD80000}}) {
    Show(4, 5, c.depth, [&](int x, int y) { return c.depth == 8 ? level(x, y) : level(x, y) << 16 | 0x0203; });
    const Plot plot(source, plotting, 256, 40, Whole(), c.mode);
    for (int bin = 10; bin < 30; ++bin) EXPECT_EQ(plot.RowsOf(bin, c.bar), Range(0, 39)) << c.depth << ", " << bin;
    for (int x : {9, 30}) EXPECT_EQ(plot.RowsOf(x, kWhite), Range(0, 39)) << c.depth << ", " << x;
  }
}

TEST_F(PlotsTest, TwoChannelModesFallBackByDisplayDepth) {
  Show(4, 4, 8, [](int, int) { return 99u; });
  const Plot grey(source, plotting, 400, 200, Whole(), 4);
  EXPECT_EQ(grey.RowsOf(72 + 99, kDarkGrey), Range(0, 199)) << "a grey histogram with dark grey bars";
  EXPECT_FALSE(plotting.HasTwoChannelBitmap());

  Show(4, 4, 32, [](int, int) { return 0x102030u; });
  EXPECT_TRUE(Plot(source, plotting, 400, 200, Whole(), 5).IsEmptyPlot());
}

TEST_F(PlotsTest, TwoChannelSquareCountsInFalseColoursAndIsFreedWithTheFlag) {
  // 8 pixels red 10, green 20; 2 pixels red 100, green 50 (blue varies).
  Show(5, 2, 24, [](int x, int y) { return y == 0 && x < 2 ? 0x643200u + uint32_t(x) : 0x0A1400u + uint32_t(x); });
  const Plot plot(source, plotting, 400, 300, Whole(), 4);
  const auto& ramp = plotting.Lut().BitmapFalseColours();
  const int mx = 72, my = 22;
  EXPECT_EQ(plot.At(mx + 20, my + 10), ramp[765]) << "the fullest counter: row red, column green";
  EXPECT_EQ(plot.At(mx + 50, my + 100), ramp[191]) << "2 x 765 / 8 = 191.25";
  EXPECT_EQ(plot.At(mx + 10, my + 20), 0u) << "empty bins black";
  EXPECT_EQ(plot.At(mx - 1, 150), kStrip);
  EXPECT_EQ(plot.At(mx + 256, 150), kStrip);
  EXPECT_EQ(plot.At(200, my - 1), kStrip);
  EXPECT_EQ(plot.At(200, my + 256), kStrip);
  EXPECT_EQ(plot.At(mx, my), 0u);

  // Green (vertical) against blue (horizontal): blue 0 and 1 on green 50.
  const Plot other(source, plotting, 256, 256, Whole(), 5);
  EXPECT_EQ(other.At(0, 50), ramp[382]) << "1 of the 2 at 765 / 2";
  EXPECT_TRUE(plotting.HasTwoChannelBitmap()) << "kept between plots";
  plotting.SetHistogram(false);
  EXPECT_FALSE(plotting.HasTwoChannelBitmap());

  SetPictorAllocationSeamForTests([](const char* site, size_t) {
    return std::strcmp(site, "CImage::MakeTwoChannelBitmap()") == 0;
  });
  const Plot refused(source, plotting, 300, 300, Whole(), 6);
  SetPictorAllocationSeamForTests(nullptr);
  EXPECT_TRUE(refused.IsEmptyPlot());
}

TEST_F(PlotsTest, LinePlotsDrawTheChosenCurvesAndScaleLines) {
  // Row 0: red 200, green 100, blue 40 in columns 0 ... 3; at 256 rows a
  // level v lies on row 255 - v, the grey curve on trunc(255 - 340 / 3).
  Show(8, 2, 24, [](int x, int) { return x < 4 ? 0xC86428u : 0x000000u; });
  const PictorRect line{0, 0, 3, 0};
  plotting.SetHistogramScaleDistance(0);
  struct Case {
    int lines;
    uint32_t pen;
    int row;
  };
  const Case curves[] = {{2, 0xFF8080, 55}, {4, 0x80FF80, 155}, {8, 0x8080FF, 215}, {1, kDarkGrey, 141}};
  for (const Case& c : curves) {
    plotting.SetHistogramLines(c.lines);
    const Plot plot(source, plotting, 300, 256, line, 7);
    EXPECT_EQ(plot.RowsOf(150, c.pen), std::set<int>{c.row}) << "curve " << c.lines;
    EXPECT_EQ(plot.RowsOf(150, kWhite).size(), 255u) << "nothing else in the column";
  }

  plotting.SetHistogramLines(0);
  struct Scale {
    int distance;
    std::set<int> levels;
  };
  const Scale scales[] = {{0, {}},
                          {200, {0, 25, 50, 75, 100, 125, 150, 175, 200, 225, 250}},
                          {-3, {0, 25, 50, 75, 100, 125, 150, 175, 200, 225, 250}},
                          {64, {0, 64, 128, 192}}};
  for (const Scale& s : scales) {
    plotting.SetHistogramScaleDistance(s.distance);
    const Plot plot(source, plotting, 300, 256, line, 7);
    std::set<int> rows;
    for (int v : s.levels) rows.insert(255 - v);
    EXPECT_EQ(plot.RowsOf(0, kDarkGrey), rows) << "distance " << s.distance;
    EXPECT_EQ(plot.RowsOf(299, kDarkGrey), rows) << "across the width";
  }
}

TEST_F(PlotsTest, NothingToPlotGivesTheEmptyPlot) {
  Show(8, 8, 8, [](int x, int) { return uint32_t(x); });
  EXPECT_TRUE(Plot(source, plotting, 100, 60, Whole(), 8).IsEmptyPlot()) << "unknown mode";
  EXPECT_TRUE(Plot(source, plotting, 100, 60, PictorRect{3, 3, 3, 6}, 0).IsEmptyPlot()) << "empty area";
  EXPECT_TRUE(Plot(source, plotting, 100, 60, PictorRect{2, 2, 2, 2}, 7).IsEmptyPlot()) << "a line of one point";
  EXPECT_TRUE(Plot(source, plotting, 100, 60, PictorRect{0, 0, 8, 0}, 7).IsEmptyPlot()) << "an end outside";
  EXPECT_FALSE(Plot(source, plotting, 100, 60, PictorRect{0, 1, 7, 1}, 7).IsEmptyPlot())
      << "a horizontal line is plotted though its area has no height";
}

TEST_F(PlotsTest, ALinePlotWithoutMemoryResetsTheSourceAndThrows) {
  Show(8, 8, 24, [](int, int) { return 0x808080u; });
  SetPictorAllocationSeamForTests([](const char* site, size_t) {
    return std::strcmp(site, "CImage::DrawLineHistogram()") == 0;
  });
  QImage canvas(50, 50, QImage::Format_RGB32);
  QPainter painter(&canvas);
  try {
    source.DrawHistogram(painter, PictorRect{0, 0, 50, 50}, PictorRect{0, 0, 7, 7}, 7, plotting);
    ADD_FAILURE() << "no exception";
  } catch (const CPictorException& e) {
    EXPECT_EQ(e.Description(), "Speicher konnte nicht angelegt werden! [CImage::DrawLineHistogram()]");
  }
  SetPictorAllocationSeamForTests(nullptr);
  EXPECT_EQ(source.DisplayBits(), nullptr) << "the source store was reset";
}

}  // namespace
