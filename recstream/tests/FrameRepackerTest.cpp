#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "FrameRepacker.h"
#include "RecStream.h"
#include "TestFiles.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint8_t kUntouched = 0xEE;

size_t DestinationSize(uint32_t mode, int32_t w, int32_t l) {
  const size_t n = static_cast<size_t>(w) * l;
  return mode == 7 ? n / 2 : mode == 6 ? 2 * n : 4 * n;
}

// Runs one repacking into a destination prefilled with fill. The source
// vector has exactly W x L bytes, so a read past the frame shows under ASan.
Bytes Repack(FrameRepacker& r, Bytes source, int32_t w, int32_t l, int32_t g = 0, uint8_t fill = kUntouched,
             int32_t* result = nullptr) {
  Bytes d(DestinationSize(r.GetScaleMode(), w, l), fill);
  int32_t rc = r.Interpolate(source.data(), d.data(), w, l, g);
  if (result != nullptr) *result = rc;
  return d;
}

TEST(FrameRepacker, UnknownPairsAreRefusedAndTouchNothing) {
  FrameRepacker r;
  Bytes src = Pattern(64, 1);
  const Bytes original = src;
  Bytes dst(256, kUntouched);
  EXPECT_EQ(r.Interpolate(src.data(), dst.data(), 8, 8, 5), -1);  // nothing set yet
  struct Case {
    int32_t f[4];
    uint32_t mode;
  } refused[] = {
      {{1, 1, 1, 1}, 6}, {{1, 1, 1, 1}, 7}, {{1, 1, 1, 0}, 1}, {{1, 1, 1, 0}, 2}, {{1, 1, 1, 1}, 0}, {{2, 2, 2, 2}, 0},
      {{1, 1, 1, 0}, 0}, {{2, 2, 2, 2}, 3}, {{1, 1, 1, 1}, 4}, {{1, 1, 1, 0}, 5}, {{1, 1, 1, 1}, 8}, {{0, 1, 1, 1}, 1},
  };
  for (const Case& c : refused) {
    r.SetScaleFactors(c.f[0], c.f[1], c.f[2], c.f[3]);
    r.SetScaleMode(c.mode);
    EXPECT_EQ(r.Interpolate(src.data(), dst.data(), 8, 8, 5), -1) << std::hex << r.Key() << " mode " << c.mode;
  }
  r.SetScaleFactors(1, 2, 1, 1);
  EXPECT_EQ(r.Key(), 0x1211u);
  for (uint32_t mode = 0; mode <= 8; ++mode) {
    r.SetScaleMode(mode);
    EXPECT_EQ(r.Interpolate(src.data(), dst.data(), 8, 8, 5), -1) << "mode " << mode;
  }
  EXPECT_EQ(src, original);
  EXPECT_EQ(dst, Bytes(256, kUntouched));
}

TEST(FrameRepacker, SizesBelowTheMinimumsAreNotServed) {
  FrameRepacker r;
  struct Case {
    int32_t f;  // all four factors, 0 for 1,1,1,0
    uint32_t mode;
    int32_t w, l, g;
  } cases[] = {
      {2, 2, 4, 6, 0}, {2, 2, 6, 4, 0},  {2, 2, 7, 6, 0},  {2, 1, 3, 2, 0}, {0, 7, 3, 2, 0}, {1, 2, 1, 4, 0},
      {1, 1, 0, 4, 0}, {1, 1, -4, 4, 0}, {1, 1, 4, 4, -1}, {1, 1, 4, 2, 5},  // the guard copy would read past the frame
      {2, 1, 4, 2, 1},  // Bayer takes the guard from two lines further on
  };
  for (const Case& c : cases) {
    if (c.f == 0) {
      r.SetScaleFactors(1, 1, 1, 0);
    } else {
      r.SetScaleFactors(c.f, c.f, c.f, c.f);
    }
    r.SetScaleMode(c.mode);
    const size_t n = c.w > 0 ? static_cast<size_t>(c.w) * c.l : 4;
    Bytes src = Pattern(n, 2);
    Bytes dst(4 * n, kUntouched);
    EXPECT_EQ(r.Interpolate(src.data(), dst.data(), c.w, c.l, c.g), -1) << c.f << " " << c.mode << " " << c.w;
    EXPECT_EQ(dst, Bytes(4 * n, kUntouched));
  }
}

TEST(FrameRepacker, FourBitUnpackAndPack) {
  for (int32_t f : {0, 2}) {
    FrameRepacker r;
    f == 0 ? r.SetScaleFactors(1, 1, 1, 0) : r.SetScaleFactors(2, 2, 2, 2);
    r.SetScaleMode(6);
    EXPECT_EQ(Repack(r, {0x12, 0xAB, 0xF0, 0x0F}, 2, 2), (Bytes{0x20, 0x10, 0xB0, 0xA0, 0x00, 0xF0, 0xF0, 0x00}));
    r.SetScaleMode(7);
    EXPECT_EQ(Repack(r, {0x12, 0x34, 0xAB, 0xCD}, 4, 1), (Bytes{0x13, 0xAC}));
    // Packing, then unpacking swaps the pixels of a pair.
    r.SetScaleMode(6);
    EXPECT_EQ(Repack(r, {0x13}, 1, 1), (Bytes{0x30, 0x10}));
  }
}

TEST(FrameRepacker, ReplicationDoublesEveryPixelOrBayerCell) {
  FrameRepacker r;
  r.SetScaleFactors(1, 1, 1, 1);
  r.SetScaleMode(1);
  EXPECT_EQ(Repack(r, {1, 2, 3, 4}, 2, 2), (Bytes{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));

  r.SetScaleFactors(2, 2, 2, 2);
  const Bytes bayer = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160};
  const Bytes l0 = {10, 20, 10, 20, 30, 40, 30, 40};
  const Bytes l1 = {50, 60, 50, 60, 70, 80, 70, 80};
  const Bytes l4 = {90, 100, 90, 100, 110, 120, 110, 120};
  const Bytes l5 = {130, 140, 130, 140, 150, 160, 150, 160};
  Bytes expected;
  for (const Bytes* line : {&l0, &l1, &l0, &l1, &l4, &l5, &l4, &l5}) {
    expected.insert(expected.end(), line->begin(), line->end());
  }
  EXPECT_EQ(Repack(r, bayer, 4, 4), expected);
}

TEST(FrameRepacker, MonochromeInterpolationFollowsItsSteps) {
  FrameRepacker r;
  r.SetScaleFactors(1, 1, 1, 1);
  r.SetScaleMode(2);
  const uint8_t u = kUntouched;
  // Worked out step by step: the first line averages its neighbours, the
  // line between starts with avg2(60, 50) = 55, the last pixel takes the
  // right-edge value (70) for its missing right neighbour.
  const Bytes expected = {
      10, 15, 20, 25, 30, 35, 40, u,   //
      55, 35, 40, 45, 50, 55, 60, 70,  //
      50, u,  60, 65, 70, 68, 80, 70,  //
      u,  u,  62, 62, 72, 72, 75, 75,  //
  };
  int32_t rc = 1;
  EXPECT_EQ(Repack(r, {10, 20, 30, 40, 50, 60, 70, 80}, 4, 2, 0, kUntouched, &rc), expected);
  EXPECT_EQ(rc, 0);
  // 2 x 2 with a, b, c, d = 0, 0, 1, 20, where the right edge's avg3 leaves
  // a remainder of 2 and still rounds down: v = avg4(1, 0, 20, 0) = 5,
  // D(2, 1) = avg3(5, 20, 1) = 26 / 3 = 8; D(1, 2) = avg2(0, 20) = 10,
  // the edge avg2(10, 20) = 15, u = avg2(15, 20) = 17, D(3, 3) = avg3(15,
  // 20, 17) = 52 / 3 = 17.
  const Bytes small = {
      0,  0, 0,  u,   //
      10, 5, 10, 15,  //
      1,  8, 20, 15,  //
      u,  u, 17, 17,  //
  };
  EXPECT_EQ(Repack(r, {0, 0, 1, 20}, 2, 2), small);
}

// The cells no step writes: compare two runs over different prefills.
std::set<std::pair<int, int>> Unwritten(FrameRepacker& r, const Bytes& src, int32_t w, int32_t l) {
  Bytes a = Repack(r, src, w, l, 0, 0x00);
  Bytes b = Repack(r, src, w, l, 0, 0xFF);
  std::set<std::pair<int, int>> cells;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) cells.insert({static_cast<int>(i / (2 * w)), static_cast<int>(i % (2 * w))});
  }
  return cells;
}

TEST(FrameRepacker, OnlyTheNamedCellsStayUnwritten) {
  FrameRepacker r;
  r.SetScaleFactors(1, 1, 1, 1);
  r.SetScaleMode(2);
  EXPECT_EQ(Unwritten(r, Pattern(5 * 4, 3), 5, 4), (std::set<std::pair<int, int>>{{0, 9}, {2, 1}, {7, 0}, {7, 1}}));
  r.SetScaleFactors(2, 2, 2, 2);
  EXPECT_EQ(Unwritten(r, Pattern(8 * 6, 4), 8, 6),
            (std::set<std::pair<int, int>>{{10, 14}, {10, 15}, {11, 14}, {11, 15}}));
}

TEST(FrameRepacker, BayerInterpolationTakesTheSameColourNeighbourTwoPixelsAway) {
  // Source S(y, x) = 16 y + 2 x on 6 x 6; the values below are worked out
  // by hand from the steps: line 0 and 1 sweep, the left edge of cell line 2,
  // the diagonal gap cell of its second cell and the gap column of its third.
  FrameRepacker r;
  r.SetScaleFactors(2, 2, 2, 2);
  r.SetScaleMode(2);
  const int32_t w = 6;
  Bytes src(w * 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < w; ++x) src[y * w + x] = static_cast<uint8_t>(16 * y + 2 * x);
  const Bytes out = Repack(r, src, w, 6);
  auto D = [&](int y, int x) { return static_cast<int>(out[y * 2 * w + x]); };
  const int line0[10] = {0, 2, 2, 4, 4, 6, 6, 8, 8, 10};
  const int line1[10] = {16, 18, 18, 20, 20, 22, 22, 24, 24, 26};
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(D(0, x), line0[x]) << x;
    EXPECT_EQ(D(1, x), line1[x]) << x;
  }
  const struct {
    int y, x, value;
  } cells[] = {
      {2, 0, 16}, {2, 1, 18}, {3, 0, 32}, {3, 1, 34},  // left edge: avg2 with the cells two lines up
      {2, 2, 18}, {2, 3, 20}, {3, 2, 34}, {3, 3, 36},  // diagonal gap: avg4 of the four cells around
      {2, 6, 22}, {2, 4, 20},                          // the next cell, then the gap column it closes
      {4, 4, 36}, {4, 5, 38}, {5, 4, 52}, {5, 5, 54},  // a landed cell
  };
  for (const auto& c : cells) EXPECT_EQ(D(c.y, c.x), c.value) << "D(" << c.y << ", " << c.x << ")";
}

TEST(FrameRepacker, BayerInterpolationNeverMixesColourPositions) {
  FrameRepacker r;
  r.SetScaleFactors(2, 2, 2, 2);
  r.SetScaleMode(2);
  const int32_t w = 12;
  const int32_t l = 10;
  const Bytes src = Pattern(w * l, 5);
  const Bytes base = Repack(r, src, w, l);
  for (int py = 0; py < 2; ++py) {
    for (int px = 0; px < 2; ++px) {
      Bytes changed = src;
      for (int y = py; y < l; y += 2) {
        for (int x = px; x < w; x += 2) changed[y * w + x] ^= 0x5A;
      }
      const Bytes out = Repack(r, changed, w, l);
      int differing = 0;
      for (size_t i = 0; i < out.size(); ++i) {
        const int y = static_cast<int>(i / (2 * w));
        const int x = static_cast<int>(i % (2 * w));
        if (out[i] != base[i]) {
          ++differing;
          EXPECT_TRUE(y % 2 == py && x % 2 == px) << "position " << py << px << " changed D(" << y << ", " << x << ")";
        }
      }
      EXPECT_GT(differing, 0);
    }
  }
}

TEST(FrameRepacker, GuardBytesComeBackUnchangedAndDoNotReachThePixels) {
  struct Case {
    int32_t f;
    uint32_t mode;
  } cases[] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {0, 6}, {0, 7}, {2, 6}, {2, 7}};
  const int32_t w = 8;
  const int32_t l = 8;
  const int32_t g = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.f) + " mode " + std::to_string(c.mode));
    FrameRepacker r;
    c.f == 0 ? r.SetScaleFactors(1, 1, 1, 0) : r.SetScaleFactors(c.f, c.f, c.f, c.f);
    r.SetScaleMode(c.mode);
    Bytes src = Pattern(w * l, 6);
    const Bytes original = src;
    Bytes guarded(DestinationSize(c.mode, w, l), kUntouched);
    ASSERT_EQ(r.Interpolate(src.data(), guarded.data(), w, l, g), 0);
    EXPECT_EQ(src, original);
    EXPECT_EQ(Bytes(guarded.begin(), guarded.begin() + g), Bytes(original.begin(), original.begin() + g));

    Bytes replaced = original;
    const size_t from = (c.f == 2 ? 2 : 1) * w;
    std::copy(original.begin() + from, original.begin() + from + g, replaced.begin());
    Bytes plain = Repack(r, replaced, w, l);
    EXPECT_EQ(Bytes(guarded.begin() + g, guarded.end()), Bytes(plain.begin() + g, plain.end()));
  }
}

TEST(FrameRepacker, FlatFunctionsKeepTheLibrarySettings) {
  EXPECT_EQ(SetScaleFactors(2, 2, 2, 2), 0);
  EXPECT_EQ(SetScaleMode(1), 0);
  int32_t f[4] = {};
  EXPECT_EQ(GetScaleFactors(&f[0], &f[1], &f[2], &f[3]), 0);
  EXPECT_EQ(f[0] + f[1] + f[2] + f[3], 8);
  EXPECT_EQ(GetScaleMode(), 1);
  Bytes src = {1, 2, 3, 4};
  Bytes dst(16, 0);
  EXPECT_EQ(Interpolate(src.data(), dst.data(), 2, 2, 0), 0);
  EXPECT_EQ(dst, (Bytes{1, 2, 1, 2, 3, 4, 3, 4, 1, 2, 1, 2, 3, 4, 3, 4}));
  SetScaleMode(0);
  EXPECT_EQ(Interpolate(src.data(), dst.data(), 2, 2, 0), -1);
}

}  // namespace
