#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "DnrBayerFilter.h"

namespace {

constexpr uint8_t kUntouched = 0xEE;

struct Bgr0 {
  uint8_t b, g, r, zero;
  bool operator==(const Bgr0&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Bgr0& p) {
  return out << "(" << int(p.b) << "," << int(p.g) << "," << int(p.r) << "," << int(p.zero) << ")";
}

Bgr0 PixelAt(const std::vector<uint8_t>& image, int width, int row, int column) {
  const uint8_t* p = image.data() + 4 * (row * width + column);
  return {p[0], p[1], p[2], p[3]};
}

constexpr Bgr0 kBlank{kUntouched, kUntouched, kUntouched, kUntouched};

// Source of 8 r^2 + c^2: no two neighbourhoods alike, every mean distinct
// from its centre.
std::vector<uint8_t> Quadratic(int width, int height) {
  std::vector<uint8_t> source(width * height);
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) source[r * width + c] = static_cast<uint8_t>(8 * r * r + c * c);
  return source;
}

// Top-left cell per pattern, first row then second; 'R', 'G', 'B'.
constexpr const char* kCells[4] = {"GBRG", "BGGR", "RGGB", "GRBG"};

// A mosaic whose red samples are 200, blue 40, greens on red rows 100 and
// greens on blue rows 120.
std::vector<uint8_t> Planes(int pattern, int width, int height) {
  std::vector<uint8_t> source(width * height);
  for (int r = 0; r < height; ++r) {
    const char* row = kCells[pattern] + 2 * (r & 1);
    const bool redRow = row[0] == 'R' || row[1] == 'R';
    for (int c = 0; c < width; ++c) {
      const char colour = row[c & 1];
      source[r * width + c] = colour == 'R' ? 200 : colour == 'B' ? 40 : redRow ? 100 : 120;
    }
  }
  return source;
}

std::vector<uint8_t> Convert(const std::vector<uint8_t>& source, int width, int height, int pattern, int mode) {
  std::vector<uint8_t> destination(size_t(width) * height * 4, kUntouched);
  EXPECT_EQ(BayerToRGB(destination.data(), source.data(), width, height, pattern, mode), 0);
  return destination;
}

TEST(DnrBayerFilter, RefusesMissingBuffersAndUnknownPatterns) {
  std::vector<uint8_t> source(16, 50), destination(64, kUntouched);
  EXPECT_EQ(BayerToRGB(nullptr, source.data(), 4, 4, 0, 0), -1);
  EXPECT_EQ(BayerToRGB(destination.data(), nullptr, 4, 4, 0, 1), -1);
  EXPECT_EQ(BayerToRGB(destination.data(), source.data(), 4, 4, 4, 0), -2);
  EXPECT_EQ(BayerToRGB(destination.data(), source.data(), 4, 4, -1, 1), -2);
  EXPECT_EQ(destination, std::vector<uint8_t>(64, kUntouched));
  EXPECT_EQ(SetLUT(nullptr, 256), -1);
  EXPECT_EQ(SetColorCorrection(1, 2, 3, 4, 5, 6), 0);
}

// Runs before any table is set (the tests of one program run in order, and
// ctest runs each alone).
TEST(DnrBayerFilter, UniformGreyStaysGreyInBothModes) {
  const std::vector<uint8_t> source(36, 100);
  for (int pattern = 0; pattern < 4; ++pattern) {
    const auto fast = Convert(source, 6, 6, pattern, 0);
    const auto bilinear = Convert(source, 6, 6, pattern, 7);
    for (int r = 0; r < 6; ++r) {
      for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(PixelAt(fast, 6, r, c), (Bgr0{100, 100, 100, 0}));
        const bool inner = r > 0 && r < 5 && c > 0 && c < 5;
        EXPECT_EQ(PixelAt(bilinear, 6, r, c), inner ? (Bgr0{100, 100, 100, 0}) : kBlank) << r << "," << c;
      }
    }
  }
}

TEST(DnrBayerFilter, TwoByTwoFrame) {
  const std::vector<uint8_t> source = {10, 20, 30, 40};  // pattern 2: R G / G B
  const auto fast = Convert(source, 2, 2, 2, 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(PixelAt(fast, 2, i / 2, i % 2), (Bgr0{40, 20, 10, 0}));
  EXPECT_EQ(Convert(source, 2, 2, 2, 1), std::vector<uint8_t>(16, kUntouched));
}

// 6 x 6 per pattern: in fast mode every cell takes the green of its first
// row; bilinear gives 110 green at red and blue sites (two greens of each
// row kind), the site's own green elsewhere, and never swaps red and blue.
TEST(DnrBayerFilter, GoldenPlanesPerPattern) {
  const uint8_t firstRowGreen[4] = {120, 120, 100, 100};
  for (int pattern = 0; pattern < 4; ++pattern) {
    SCOPED_TRACE(pattern);
    const auto source = Planes(pattern, 6, 6);
    const auto fast = Convert(source, 6, 6, pattern, 0);
    const auto bilinear = Convert(source, 6, 6, pattern, 1);
    for (int r = 0; r < 6; ++r) {
      const char* row = kCells[pattern] + 2 * (r & 1);
      const bool redRow = row[0] == 'R' || row[1] == 'R';
      for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(PixelAt(fast, 6, r, c), (Bgr0{40, firstRowGreen[pattern], 200, 0}));
        const uint8_t green = row[c & 1] != 'G' ? 110 : redRow ? 100 : 120;
        const bool inner = r > 0 && r < 5 && c > 0 && c < 5;
        EXPECT_EQ(PixelAt(bilinear, 6, r, c), inner ? (Bgr0{40, green, 200, 0}) : kBlank) << r << "," << c;
      }
    }
  }
}

// Neighbours read through a 6 x 6 frame of 8 r^2 + c^2 (rows 0..5:
// 0 1 4 9 16 25 / 8 9 12 17 24 33 / 32 33 36 41 48 57 / 72 73 76 81 88 97 /
// 128 129 132 137 144 153 / 200 201 204 209 216 225), worked out by hand.
TEST(DnrBayerFilter, GoldenNeighboursPerPattern) {
  struct Case {
    int pattern, row, column;
    Bgr0 expected;
  };
  const Case cases[] = {
      // pattern 0, G B / R G
      {0, 1, 1, {17, 9, 10, 0}},   // green on a red row: R (8+12)/2, B (1+33)/2
      {0, 1, 2, {21, 16, 12, 0}},  // red: G (9+17+4+36)/4, B (1+9+33+41)/4
      {0, 2, 1, {33, 37, 42, 0}},  // blue: G (32+36+9+73)/4, R (8+12+72+76)/4
      {0, 2, 2, {37, 36, 44, 0}},  // green on a blue row: B (33+41)/2, R (12+76)/2
      // pattern 1, B G / G R
      {1, 1, 1, {18, 13, 9, 0}},
      {1, 1, 2, {20, 12, 13, 0}},
      {1, 2, 1, {34, 33, 41, 0}},
      {1, 2, 2, {36, 40, 45, 0}},
      // pattern 2, R G / G B
      {2, 1, 1, {9, 13, 18, 0}},
      {2, 1, 2, {13, 12, 20, 0}},
      {2, 2, 1, {41, 33, 34, 0}},
      {2, 2, 2, {45, 40, 36, 0}},
      {2, 4, 4, {153, 148, 144, 0}},
      // pattern 3, G R / B G
      {3, 1, 1, {10, 9, 17, 0}},
      {3, 1, 2, {12, 16, 21, 0}},
      {3, 2, 1, {42, 37, 33, 0}},
      {3, 2, 2, {44, 36, 37, 0}},
  };
  const auto source = Quadratic(6, 6);
  for (const Case& c : cases) {
    const auto image = Convert(source, 6, 6, c.pattern, 1);
    EXPECT_EQ(PixelAt(image, 6, c.row, c.column), c.expected) << c.pattern << " " << c.row << "," << c.column;
  }
  struct FastCase {
    int pattern, row, column;
    Bgr0 expected;
  };
  const FastCase fast[] = {
      {0, 0, 0, {1, 0, 8, 0}}, {0, 5, 3, {137, 132, 204, 0}}, {1, 1, 0, {0, 1, 9, 0}},
      {2, 0, 1, {9, 1, 0, 0}}, {2, 3, 5, {97, 57, 48, 0}},    {3, 1, 1, {8, 0, 1, 0}},
  };
  for (const FastCase& c : fast) {
    const auto image = Convert(source, 6, 6, c.pattern, 0);
    EXPECT_EQ(PixelAt(image, 6, c.row, c.column), c.expected) << c.pattern << " " << c.row << "," << c.column;
  }
}

// Odd sizes: the last row and column lack their cell (fast) or their
// neighbours (bilinear) and keep what they held; nothing is read or written
// past the frame (exact-size buffers, checked by the address sanitizer).
TEST(DnrBayerFilter, OddSizesLeaveTheLastRowAndColumn) {
  for (int width = 1; width <= 7; ++width) {
    for (int height = 1; height <= 7; ++height) {
      const auto source = Quadratic(width, height);
      for (int pattern = 0; pattern < 4; ++pattern) {
        const auto fast = Convert(source, width, height, pattern, 0);
        const auto bilinear = Convert(source, width, height, pattern, 1);
        for (int r = 0; r < height; ++r) {
          for (int c = 0; c < width; ++c) {
            const bool inCell = (r | 1) < height && (c | 1) < width;
            EXPECT_EQ(PixelAt(fast, width, r, c) == kBlank, !inCell) << width << "x" << height << " " << r << "," << c;
            const bool inner = r > 0 && r + 1 < height && c > 0 && c + 1 < width;
            EXPECT_EQ(PixelAt(bilinear, width, r, c) == kBlank, !inner);
          }
        }
      }
    }
  }
  // 5 x 5, pattern 2: the inner 3 x 3 is written, e.g. (3, 3) is a blue site.
  const auto image = Convert(Quadratic(5, 5), 5, 5, 2, 1);
  // G (76+88+41+137)/4 = 85, R (36+48+132+144)/4 = 90.
  EXPECT_EQ(PixelAt(image, 5, 3, 3), (Bgr0{81, 85, 90, 0}));
}

// Tables are process-wide and cannot be removed: these cases run last and
// leave an identity table in place.
// Wide frames of random samples, every interior pixel of mode 1 against the
// bilinear formula, the border untouched: the wide rows (32 columns a step
// and one more ending at the last), the loops after them and the odd
// columns' parity, on every pattern; before any table is set, as the
// library keeps its tables for the process. Colours of the top-left cell
// per pattern, first row then second.
TEST(DnrBayerFilter, WideFramesFollowTheBilinearFormula) {
  const char* const kCells[4] = {"GBRG", "BGGR", "RGGB", "GRBG"};
  uint32_t state = 7;
  auto next = [&] { return uint8_t((state = state * 1664525u + 1013904223u) >> 24); };
  for (const auto [width, height] : std::vector<std::pair<int, int>>{{35, 4}, {66, 5}, {67, 3}, {101, 4}, {130, 3}}) {
    std::vector<uint8_t> source(size_t(width) * height);
    for (auto& s : source) s = next();
    auto at = [&](int r, int c) { return int(source[size_t(r) * width + c]); };
    for (int pattern = 0; pattern < 4; ++pattern) {
      const auto image = Convert(source, width, height, pattern, 1);
      auto colour = [&](int r, int c) { return kCells[pattern][2 * (r & 1) + (c & 1)]; };
      for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
          const Bgr0 got = PixelAt(image, width, r, c);
          if (r == 0 || c == 0 || r == height - 1 || c == width - 1) {
            ASSERT_EQ(got, kBlank) << pattern << " " << r << "," << c;
            continue;
          }
          const int side = (at(r, c - 1) + at(r, c + 1)) >> 1, cross = (at(r - 1, c) + at(r + 1, c)) >> 1;
          const int orthogonal = (at(r, c - 1) + at(r, c + 1) + at(r - 1, c) + at(r + 1, c)) >> 2;
          const int diagonal = (at(r - 1, c - 1) + at(r - 1, c + 1) + at(r + 1, c - 1) + at(r + 1, c + 1)) >> 2;
          int red, green, blue;
          switch (colour(r, c)) {
            case 'R':
              red = at(r, c), green = orthogonal, blue = diagonal;
              break;
            case 'B':
              blue = at(r, c), green = orthogonal, red = diagonal;
              break;
            default: {
              green = at(r, c);
              const bool redBeside = colour(r, c + 1) == 'R';
              red = redBeside ? side : cross, blue = redBeside ? cross : side;
              break;
            }
          }
          ASSERT_EQ(got, (Bgr0{uint8_t(blue), uint8_t(green), uint8_t(red), 0})) << pattern << " " << r << "," << c;
        }
      }
    }
  }
}

TEST(DnrBayerFilter, TablesMapEveryChannel) {
  // Large random frames without tables first (no table is set yet), then
  // through identity tables: the two ways through the conversion agree.
  std::vector<std::vector<uint8_t>> plain;
  std::vector<uint8_t> random(301 * 41);
  for (size_t i = 0; i < random.size(); ++i) random[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
  for (int pattern = 0; pattern < 4; ++pattern) plain.push_back(Convert(random, 301, 41, pattern, 1));
  static std::array<uint8_t, 3 * 256> identity;
  for (int i = 0; i < 3 * 256; ++i) identity[i] = static_cast<uint8_t>(i);
  ASSERT_EQ(SetLUT(identity.data(), 256), 0);
  for (int pattern = 0; pattern < 4; ++pattern) EXPECT_EQ(Convert(random, 301, 41, pattern, 1), plain[pattern]);

  static std::array<uint8_t, 3 * 256> tables;
  for (int i = 0; i < 256; ++i) {
    tables[i] = static_cast<uint8_t>(i);        // red: identity
    tables[256 + i] = static_cast<uint8_t>(i);  // green: identity
    tables[512 + i] = 0;                        // blue: all 0
  }
  ASSERT_EQ(SetLUT(tables.data(), 256), 0);
  const auto source = Planes(2, 6, 6);
  for (int mode = 0; mode < 2; ++mode) {
    const auto image = Convert(source, 6, 6, 2, mode);
    for (int r = 1; r < 5; ++r)
      for (int c = 1; c < 5; ++c) EXPECT_EQ(PixelAt(image, 6, r, c).b, 0);
  }

  // Tables 300 bytes apart, each inverting; applied to the means.
  static std::array<uint8_t, 3 * 300> spaced;
  for (int i = 0; i < 256; ++i) {
    spaced[i] = static_cast<uint8_t>(255 - i);
    spaced[300 + i] = static_cast<uint8_t>(254 - (i < 254 ? i : 254));
    spaced[600 + i] = static_cast<uint8_t>(253 - (i < 253 ? i : 253));
  }
  ASSERT_EQ(SetLUT(spaced.data(), 300), 0);
  const auto image = Convert(Quadratic(6, 6), 6, 6, 2, 1);
  EXPECT_EQ(PixelAt(image, 6, 2, 2), (Bgr0{253 - 45, 254 - 40, 255 - 36, 0}));
  // A change of the contents acts on the next conversion.
  spaced[36] = 7;
  EXPECT_EQ(PixelAt(Convert(Quadratic(6, 6), 6, 6, 2, 1), 6, 2, 2).r, 7);
  // A refused call keeps the tables in use.
  EXPECT_EQ(SetLUT(nullptr, 0), -1);
  EXPECT_EQ(PixelAt(Convert(Quadratic(6, 6), 6, 6, 2, 1), 6, 2, 2).r, 7);

  for (int i = 0; i < 256; ++i) tables[512 + i] = static_cast<uint8_t>(i);
  ASSERT_EQ(SetLUT(tables.data(), 256), 0);
}

}  // namespace

