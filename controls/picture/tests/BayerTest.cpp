// Bayer colour in the image store: every method on every start pattern, the
// Linear edges, the method-specific cases, depths other than 8 bits, the
// immediate refills, regions at the picture's edges, and the white balance
// through the Bayer library.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "BayerCommon.h"
#include "CImage.h"
#include "DnrBayerFilter.h"

namespace {

constexpr int kRed = 200, kGreen = 100, kBlue = 30;

int RowSize(int width) { return (width + 3) & ~3; }

// A frame of width x height samples (rows padded to 4 bytes) laid out from
// `layout` at (0, 0), each site's sample from `value(colour, x, y)`.
std::vector<uint8_t> Mosaic(int width, int height, int layout, const std::function<int(int, int, int)>& value) {
  std::vector<uint8_t> frame(size_t(RowSize(width)) * height, 0xEE);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Host memory is bottom row first: picture row y is memory row h - 1 - y.
      frame[size_t(height - 1 - y) * RowSize(width) + x] =
          uint8_t(value(bayer::ColourOf(bayer::LayoutAt(layout, x, y)), x, y));
    }
  }
  return frame;
}

int Uniform(int colour, int, int) { return colour == bayer::kRed ? kRed : colour == bayer::kGreen ? kGreen : kBlue; }

// The display pixel (x, y) as red, green, blue.
std::array<int, 3> Rgb(const CImage& image, int x, int y) {
  const uint8_t* p = image.DisplayRow(y) + 3 * x;
  return {p[2], p[1], p[0]};
}

CImage& Bayer(CImage& image, const std::vector<uint8_t>& frame, int width, int height, int start, int method,
              int depth = 8) {
  image.SetBayerFilterStart(start);
  image.SetBayerFilterMethod(method);
  image.SetBayerMode(true);
  EXPECT_EQ(image.SetSource(frame.data(), width, height, depth), 0);
  return image;
}

TEST(BayerTest, EveryMethodShowsAUniformFrameInItsColoursOnEveryStart) {
  for (int method = 0; method < 4; ++method) {
    for (int start = 0; start < 4; ++start) {
      SCOPED_TRACE("method " + std::to_string(method) + ", start " + std::to_string(start));
      const int layout = method == 0 ? bayer::LinearLayout(start) : bayer::InterpolatingLayout(start);
      const auto frame = Mosaic(16, 12, layout, Uniform);
      CImage image;
      Bayer(image, frame, 16, 12, start, method);
      for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 16; ++x) ASSERT_EQ(Rgb(image, x, y), (std::array<int, 3>{kRed, kGreen, kBlue})) << x << ", " << y;
      }
    }
  }
}

TEST(BayerTest, OnStart1LinearAndBilinearReadRedAndBlueTheOtherWayRound) {
  const auto frame = Mosaic(16, 12, bayer::LinearLayout(1), Uniform);
  CImage linear, bilinear;
  Bayer(linear, frame, 16, 12, 1, 0);
  Bayer(bilinear, frame, 16, 12, 1, 1);
  EXPECT_EQ(Rgb(linear, 6, 6), (std::array<int, 3>{kRed, kGreen, kBlue}));
  EXPECT_EQ(Rgb(bilinear, 6, 6), (std::array<int, 3>{kBlue, kGreen, kRed}));
}

TEST(BayerTest, LinearCopiesTheSecondColumnAndRowIntoTheFirst) {
  std::mt19937 random(3);
  const auto frame = Mosaic(10, 8, 0, [&](int, int, int) { return int(random() & 0xFF); });
  CImage image;
  Bayer(image, frame, 10, 8, 0, 0);
  for (int y = 0; y < 8; ++y) EXPECT_EQ(Rgb(image, 0, y), Rgb(image, 1, y)) << y;
  for (int x = 0; x < 10; ++x) EXPECT_EQ(Rgb(image, x, 0), Rgb(image, x, 1)) << x;
  // Interior pixel (5, 4): the cell (4, 3) - (5, 4), layout R G / G B at
  // (4, 3), so red a, green b + c, blue d.
  const auto sample = [&](int x, int y) { return int(frame[size_t(7 - y) * RowSize(10) + x]); };
  EXPECT_EQ(bayer::LayoutAt(0, 4, 3), bayer::BG_GR);
  const int a = sample(4, 3), b = sample(5, 3), c = sample(4, 4), d = sample(5, 4);
  EXPECT_EQ(Rgb(image, 5, 4), (std::array<int, 3>{d, (b + c) / 2, a}));
}

TEST(BayerTest, EdgeSensingFollowsTheSmootherDirection) {
  // G R / B G; red site (3, 4): its reds two to the left and right average
  // to its own value, those above and below do not.
  auto frame = Mosaic(8, 8, bayer::GR_BG, [](int, int, int) { return 128; });
  auto set = [&](int x, int y, int v) { frame[size_t(7 - y) * 8 + x] = uint8_t(v); };
  set(3, 4, 90), set(1, 4, 80), set(5, 4, 100), set(3, 2, 130), set(3, 6, 130);
  set(2, 4, 60), set(4, 4, 80), set(3, 3, 150), set(3, 5, 170);
  CImage image;
  Bayer(image, frame, 8, 8, 0, 2);
  EXPECT_EQ(Rgb(image, 3, 4)[1], 70) << "(left + right) >> 1";
  EXPECT_EQ(Rgb(image, 3, 4)[0], 90);
  // The other way round, the vertical greens.
  set(1, 4, 40), set(5, 4, 40), set(3, 2, 80), set(3, 6, 100);
  CImage vertical;
  Bayer(vertical, frame, 8, 8, 0, 2);
  EXPECT_EQ(Rgb(vertical, 3, 4)[1], 160);
  CImage bilinear;
  Bayer(bilinear, frame, 8, 8, 0, 1);
  EXPECT_EQ(Rgb(bilinear, 3, 4)[1], (60 + 80 + 150 + 170) >> 2);
}

TEST(BayerTest, LaplacianClampsItsResultsTo0And255) {
  // Red site (3, 4) of G R / B G, where the corrected green comes out at
  // 255 + 510 / 4 and at 0 - 510 / 4.
  for (bool bright : {true, false}) {
    auto frame = Mosaic(8, 8, bayer::GR_BG, [](int, int, int) { return 128; });
    auto set = [&](int x, int y, int v) { frame[size_t(7 - y) * 8 + x] = uint8_t(bright ? v : 255 - v); };
    set(3, 4, 255), set(1, 4, 0), set(5, 4, 0), set(3, 2, 0), set(3, 6, 0);
    set(2, 4, 255), set(4, 4, 255), set(3, 3, bright ? 0 : 255), set(3, 5, bright ? 255 : 0);
    CImage image;
    Bayer(image, frame, 8, 8, 0, 3);
    EXPECT_EQ(Rgb(image, 3, 4)[1], bright ? 255 : 0);
  }
}

TEST(BayerTest, WordAndColourFramesConvertWithLinearWhateverTheMethod) {
  // The same mosaic as 12-bit samples (x 16) and as the green bytes of a
  // 24-bit frame.
  std::mt19937 random(5);
  const auto bytes = Mosaic(12, 6, 0, [&](int, int, int) { return int(random() & 0xFF); });
  std::vector<uint8_t> words(bytes.size() * 2), colour(bytes.size() * 3, 0);
  for (size_t i = 0; i < bytes.size(); ++i) {
    words[2 * i] = uint8_t((bytes[i] << 4) & 0xFF);
    words[2 * i + 1] = uint8_t(bytes[i] >> 4);
    colour[3 * i + 1] = bytes[i];
  }
  CImage reference, fromWords, fromColour;
  Bayer(reference, bytes, 12, 6, 2, 0);
  Bayer(fromWords, words, 12, 6, 2, 3, 12);
  Bayer(fromColour, colour, 12, 6, 2, 1, 24);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 12; ++x) {
      ASSERT_EQ(Rgb(fromWords, x, y), Rgb(reference, x, y)) << x << ", " << y;
      ASSERT_EQ(Rgb(fromColour, x, y), Rgb(reference, x, y)) << x << ", " << y;
    }
  }
}

// Frames of unchanged geometry stream through the store: the 8-bit copy
// of 12-bit samples is made once, not per fill, and every fill still shows
// its own frame.
TEST(BayerTest, AStreamOfWordFramesAllocatesTheSampleCopyOnce) {
  std::mt19937 random(8);
  std::vector<std::vector<uint8_t>> bytes, words;
  for (int f = 0; f < 3; ++f) {
    bytes.push_back(Mosaic(12, 6, 0, [&](int, int, int) { return int(random() & 0xFF); }));
    words.emplace_back(bytes.back().size() * 2);
    for (size_t i = 0; i < bytes.back().size(); ++i) {
      words.back()[2 * i] = uint8_t((bytes.back()[i] << 4) & 0xFF);
      words.back()[2 * i + 1] = uint8_t(bytes.back()[i] >> 4);
    }
  }
  int copies = 0;
  SetPictorAllocationSeamForTests([&](const char* site, size_t) {
    copies += std::strcmp(site, "CImage::FillBayer()") == 0;
    return false;
  });
  CImage image;
  for (int f = 0; f < 3; ++f) {
    Bayer(image, words[size_t(f)], 12, 6, 2, 0, 12);
    CImage reference;
    Bayer(reference, bytes[size_t(f)], 12, 6, 2, 0);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 12; ++x) ASSERT_EQ(Rgb(image, x, y), Rgb(reference, x, y)) << f << ": " << x << ", " << y;
    }
  }
  SetPictorAllocationSeamForTests(nullptr);
  EXPECT_EQ(copies, 1);
}

TEST(BayerTest, FactorsRefillAtOnceOnlyWithLinear) {
  const auto frame = Mosaic(16, 12, 0, Uniform);
  for (int method : {0, 1}) {
    SCOPED_TRACE(method);
    CImage image;
    Bayer(image, frame, 16, 12, 0, method);
    image.SetBayerFactors(1.2, 1.0, 2.0);
    if (method == 0) {
      EXPECT_EQ(Rgb(image, 5, 5), (std::array<int, 3>{240, 100, 60}));
    } else {
      EXPECT_EQ(Rgb(image, 5, 5), (std::array<int, 3>{kRed, kGreen, kBlue})) << "waits for the next access";
      image.FillDisplay();
      EXPECT_EQ(Rgb(image, 5, 5), (std::array<int, 3>{240, 100, 60})) << "factors, truncated, capped";
      image.SetBayerFactors(1.5, 1.0, 1.0);
      image.FillDisplay();
      EXPECT_EQ(Rgb(image, 5, 5)[0], 255);
    }
    image.ResetWhiteBalance();
    EXPECT_EQ(Rgb(image, 5, 5), (std::array<int, 3>{kRed, kGreen, kBlue})) << "a reset refills in every method";
  }
}

TEST(BayerTest, RegionsAtThePictureEdgesStayInsideAndTheInteriorMatchesAFullFill) {
  constexpr int kWidth = 23, kHeight = 17;
  std::mt19937 random(11);
  const auto frame = Mosaic(kWidth, kHeight, 0, [&](int, int, int) { return int(random() & 0xFF); });
  for (int method = 0; method < 4; ++method) {
    SCOPED_TRACE(method);
    CImage full;
    Bayer(full, frame, kWidth, kHeight, 1, method);
    CImage image;
    image.SetBufferFillMode(CImage::BFM_REGIONONDEMAND);
    Bayer(image, frame, kWidth, kHeight, 1, method);
    QImage target(8, 8, QImage::Format_RGB32);
    QPainter painter(&target);
    const std::vector<PictorRect> regions = {
        {0, 0, 1, 1},         {kWidth - 1, kHeight - 1, kWidth, kHeight}, {0, kHeight - 5, 3, kHeight},
        {kWidth - 3, 0, kWidth, 5}, {kWidth - 5, kHeight - 2, kWidth, kHeight}, {0, 6, 5, 8}};
    for (const PictorRect& r : regions) image.StretchToDC(painter, PictorRect{0, 0, 8, 8}, r);
    painter.end();
    // A larger region: three pixels or more inside it as a full fill.
    image.FillRegion(PictorRect{4, 3, 19, 14});
    for (int y = 6; y < 11; ++y) {
      for (int x = 7; x < 16; ++x) ASSERT_EQ(Rgb(image, x, y), Rgb(full, x, y)) << x << ", " << y;
    }
  }
}

// The factors the white balance finds for one pattern of the library.
std::array<double, 3> Factors(const std::vector<uint8_t>& frame, int width, int height, int pattern) {
  uint8_t identity[768];
  for (int i = 0; i < 768; ++i) identity[i] = uint8_t(i & 0xFF);
  SetLUT(identity, 256);
  std::vector<uint8_t> out(size_t(width) * height * 4, 0);
  EXPECT_EQ(BayerToRGB(out.data(), frame.data(), width, height, pattern, 1), 0);
  const int cw = int(0.9 * width), ch = int(0.9 * height), x0 = (width - cw) / 2, y0 = (height - ch) / 2;
  double sums[3] = {0, 0, 0};
  for (int y = y0; y < y0 + ch; ++y) {
    for (int x = x0; x < x0 + cw; ++x) {
      const uint8_t* p = &out[(size_t(y) * width + x) * 4];
      sums[0] += p[2], sums[1] += p[1], sums[2] += p[0];
    }
  }
  const double most = std::max({sums[0], sums[1], sums[2]});
  return {most / sums[0], most / sums[1], most / sums[2]};
}

std::array<double, 3> Balance(CImage& image) {
  EXPECT_TRUE(image.WhiteBalance());
  std::array<double, 3> factors{};
  image.GetBayerFactors(factors[0], factors[1], factors[2]);
  return factors;
}

// The white balance hands the library the frame in memory order (bottom row
// first): with an odd number of rows its first row has the layout of the
// picture's first row, so one mosaic serves both readings.
TEST(WhiteBalanceTest, FactorsMakeTheThreeSumsEqual) {
  const auto grey = Mosaic(40, 31, 0, [](int, int, int) { return 90; });
  CImage image;
  Bayer(image, grey, 40, 31, 0, 0);
  EXPECT_EQ(Balance(image), (std::array<double, 3>{1.0, 1.0, 1.0}));
  const auto reddish = Mosaic(40, 31, 0, [](int colour, int, int) { return colour == bayer::kRed ? 50 : 100; });
  Bayer(image, reddish, 40, 31, 0, 0);
  EXPECT_EQ(Balance(image), (std::array<double, 3>{2.0, 1.0, 1.0}));
  EXPECT_EQ(Rgb(image, 10, 10), (std::array<int, 3>{100, 100, 100})) << "refilled with the factors";
  const auto black = Mosaic(40, 31, 0, [](int, int, int) { return 0; });
  Bayer(image, black, 40, 31, 0, 0);
  EXPECT_EQ(Balance(image), (std::array<double, 3>{1.0, 1.0, 1.0}));
  image.ResetWhiteBalance();
}

TEST(WhiteBalanceTest, EachStartMeasuresWithItsLibraryPattern) {
  std::mt19937 random(17);
  const auto frame = Mosaic(40, 30, 0, [&](int colour, int, int) { return 40 + colour * 50 + int(random() % 20); });
  const int patterns[] = {3, 2, 0, 1};
  for (int start = 0; start < 4; ++start) {
    SCOPED_TRACE(start);
    CImage image;
    Bayer(image, frame, 40, 30, start, 0);
    const auto found = Balance(image);
    const auto expected = Factors(frame, 40, 30, patterns[start]);
    for (int c = 0; c < 3; ++c) EXPECT_DOUBLE_EQ(found[c], expected[c]) << c;
  }
}

TEST(WhiteBalanceTest, ASmallFrameGivesTheSameFactorsTwice) {
  std::mt19937 random(23);
  const auto frame = Mosaic(10, 10, 0, [&](int, int, int) { return 10 + int(random() % 200); });
  CImage image;
  Bayer(image, frame, 10, 10, 0, 0);
  const auto first = Balance(image);
  image.ResetWhiteBalance();
  const auto second = Balance(image);
  EXPECT_EQ(first, second);
  EXPECT_EQ(image.FactorTable().Size(), 768u);
}

TEST(WhiteBalanceTest, WithoutAMeasuringBufferTheFactorsStay) {
  const auto frame = Mosaic(10, 10, 0, Uniform);
  CImage image;
  Bayer(image, frame, 10, 10, 0, 0);
  image.SetBayerFactors(1.5, 1.0, 1.0);
  SetPictorAllocationSeamForTests([](const char* site, size_t size) {
    return std::strcmp(site, "CImage::WhiteBalance()") == 0 && size != 768;
  });
  EXPECT_FALSE(image.WhiteBalance());
  SetPictorAllocationSeamForTests(nullptr);
  double r = 0, g = 0, b = 0;
  image.GetBayerFactors(r, g, b);
  EXPECT_EQ(r, 1.5);
  CImage empty;
  EXPECT_FALSE(empty.WhiteBalance()) << "no source: the library refuses";
}

}  // namespace
