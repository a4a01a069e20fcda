// Bayer converters on vectors worked out by hand: the cell and border rules,
// the pattern flags, the frame walk, and the edges of frames.

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "QvBayerRGB16NormalizedToRGB24.h"
#include "QvBayerRGB16ToRGB16.h"
#include "QvBayerRGB16ToRGB24.h"
#include "QvBayerRGB16ToRGB24Planar.h"
#include "QvBayerRGB16ToRGB32.h"
#include "QvBayerRGB16ToRGB48.h"
#include "QvBayerRGB8ToRGB24.h"
#include "QvBayerRGB8ToRGB24Planar.h"
#include "QvBayerRGB8ToRGB32.h"
#include "QvBayerRGGB16ToRGB24.h"
#include "QvBayerRGGB8ToRGB24.h"
#include "QvRGBFilter.h"

namespace {

using Bytes = std::vector<unsigned char>;
constexpr uint32_t kGRBG = QvPixelConverter::FLAG_BAYER_GRBG;
constexpr uint32_t kGBRG = QvPixelConverter::FLAG_BAYER_GBRG;
constexpr uint32_t kRGGB = QvPixelConverter::FLAG_BAYER_RGGB;
constexpr uint32_t kBGGR = QvPixelConverter::FLAG_BAYER_BGGR;
constexpr uint32_t kInterpolate = QvPixelConverter::FLAG_BAYER_INTERPOLATE;

Bytes Words(const std::vector<unsigned>& words) {
  Bytes bytes;
  for (unsigned w : words) {
    bytes.push_back(static_cast<unsigned char>(w));
    bytes.push_back(static_cast<unsigned char>(w >> 8));
  }
  return bytes;
}

// Converts a whole frame of width x lines into a destination of the same
// size (plus padding), prefilled with 0xEE.
Bytes Frame(const QvPixelConverter& c, const Bytes& source, uint32_t width, uint32_t lines, uint32_t flags,
            uint32_t padding = 0, const QvRGBFilter* filter = nullptr) {
  Bytes out(lines * (width * c.GetDestinationByteSize() + padding), 0xEE);
  const uint32_t result =
      filter ? c.Convert(*filter, source.data(), width, lines, out.data(), width, lines, width, lines, flags, padding)
             : c.Convert(source.data(), width, lines, out.data(), width, lines, width, lines, flags, padding);
  EXPECT_EQ(result, 0u);
  return out;
}

const QvPixelTypeID kGRBG10(0x20011), kGRBG12(0x20012), kRGGB10(0x20014), kGRBG8(0x20010), kRGGB8(0x20013);

// --- Replication ---

TEST(BayerReplication, SixteenBitCellOnEveryOutput) {
  const Bytes cell = Words({400, 800, 200, 600});  // L0 = (400, 800), L1 = (200, 600)
  const QvRGBFilter filter(10);
  // Red 200, blue 50, green 100 and 150, the same on both lines.
  EXPECT_EQ(Frame(QvBayerRGB16ToRGB24(kGRBG10, 2), cell, 2, 2, 0, 0, &filter),
            (Bytes{200, 100, 50, 200, 150, 50, 200, 100, 50, 200, 150, 50}));
  EXPECT_EQ(Frame(QvBayerRGB16ToRGB16(kGRBG10, 2), cell, 2, 2, 0, 0, &filter),
            (Bytes{0x26, 0xCB, 0xA6, 0xCC, 0x26, 0xCB, 0xA6, 0xCC}));
  EXPECT_EQ(Frame(QvBayerRGB16ToRGB32(kGRBG10, 2), cell, 2, 2, 0, 0, &filter),
            (Bytes{50, 100, 200, 0, 50, 150, 200, 0, 50, 100, 200, 0, 50, 150, 200, 0}));
  // The RGGB family reads the cell as R G / G B: red 100, blue 150, greens 200 and 50.
  EXPECT_EQ(Frame(QvBayerRGGB16ToRGB24(kRGGB10, 2), cell, 2, 2, 0, 0, &filter),
            (Bytes{100, 200, 150, 100, 50, 150, 100, 200, 150, 100, 50, 150}));
  // RGB48 copies the samples through the identity filter, unshifted.
  EXPECT_EQ(Frame(QvBayerRGB16ToRGB48(kGRBG10, false), cell, 2, 2, 0),
            Words({800, 400, 200, 800, 600, 200, 800, 400, 200, 800, 600, 200}));
  // Planar: red plane, then green, then blue, each 2 x 2.
  EXPECT_EQ(Frame(QvBayerRGB16ToRGB24Planar(kGRBG10, 2), cell, 2, 2, 0, 0, &filter),
            (Bytes{200, 200, 200, 200, 100, 150, 100, 150, 50, 50, 50, 50}));
}

TEST(BayerReplication, NormalizedSamplesReadTheirHighByte) {
  const Bytes cell = Words({0xC85A, 0x10FF, 0x2001, 0x3000});
  EXPECT_EQ(Frame(QvBayerRGB16NormalizedToRGB24(QvPixelTypeID(0x120011)), cell, 2, 2, 0),
            (Bytes{0x10, 0xC8, 0x20, 0x10, 0x30, 0x20, 0x10, 0xC8, 0x20, 0x10, 0x30, 0x20}));
  // Normalized RGB48 keeps the whole word.
  const QvBayerRGB16ToRGB48 rgb48(QvPixelTypeID(0x120011), true);
  EXPECT_EQ(rgb48.GetDestinationType(), QvPixelTypeID(0x120004));
  const Bytes out = Frame(rgb48, cell, 2, 2, 0);
  EXPECT_EQ(out[2], 0x5A);
  EXPECT_EQ(out[3], 0xC8);
}

TEST(BayerReplication, ZeroRedTableAndClampedSamples) {
  QvRGBFilter filter(12);
  for (uint32_t i = 0; i < filter.GetEntryCount(); ++i) filter.SetRedValue(i, 0);
  const Bytes cell = Words({400, 800, 200, 600});
  EXPECT_EQ(Frame(QvBayerRGB16ToRGB24(kGRBG10, 2), cell, 2, 2, 0, 0, &filter),
            (Bytes{0, 100, 50, 0, 150, 50, 0, 100, 50, 0, 150, 50}));
  const Bytes rgb16 = Frame(QvBayerRGB16ToRGB16(kGRBG10, 2), cell, 2, 2, 0, 0, &filter);
  for (size_t i = 1; i < rgb16.size(); i += 2) EXPECT_EQ(rgb16[i] & 0xF8, 0);

  // Samples at or above a 12-bit filter's 4096 entries take its last entry.
  QvRGBFilter marked(12);
  marked.SetRedValue(4095, 0xAB0);
  marked.SetGreenValue(4095, 0xCD0);
  marked.SetBlueValue(4095, 0xEF0);
  EXPECT_EQ(Frame(QvBayerRGB16ToRGB24(kGRBG12, 4), Words({4096, 65535, 0x8000, 4095}), 2, 2, 0, 0, &marked),
            (Bytes{0xAB, 0xCD, 0xEF, 0xAB, 0xCD, 0xEF, 0xAB, 0xCD, 0xEF, 0xAB, 0xCD, 0xEF}));
}

TEST(BayerReplication, WritesExactlyTheWidth) {
  Bytes source(16 * 2);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<unsigned char>(i * 7);
  const QvBayerRGB8ToRGB32 rgb32(kGRBG8);
  for (uint32_t width : {8u, 12u}) {
    Bytes out(2 * 16 * 4, 0xEE);
    rgb32.Convert(source.data(), 16, 2, out.data(), 16, 2, width, 2, 0, 0);
    for (uint32_t line = 0; line < 2; ++line) {
      for (uint32_t x = 0; x < 16; ++x) {
        EXPECT_EQ(out[line * 64 + 4 * x + 3], x < width ? 0 : 0xEE) << width << " " << x;
      }
    }
  }
}

// --- Frame conversion ---

TEST(BayerFrame, FourByFourWithPadding) {
  Bytes source(16);
  for (int i = 0; i < 16; ++i) source[i] = static_cast<unsigned char>(10 * i + 1);
  const Bytes out = Frame(QvBayerRGB8ToRGB24(kGRBG8), source, 4, 4, 0, 2);
  ASSERT_EQ(out.size(), 4u * 14);
  // Line 0 and 1 from source lines 0 (1 11 21 31) and 1 (41 51 61 71):
  // cells R 11, B 41, G 1 / 51 and R 31, B 61, G 21 / 71.
  const Bytes pair0 = {11, 1, 41, 11, 51, 41, 31, 21, 61, 31, 71, 61, 0xEE, 0xEE};
  const Bytes pair1 = {91, 81, 121, 91, 131, 121, 111, 101, 141, 111, 151, 141, 0xEE, 0xEE};
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 14), pair0);
  EXPECT_EQ(Bytes(out.begin() + 14, out.begin() + 28), pair0);
  EXPECT_EQ(Bytes(out.begin() + 28, out.begin() + 42), pair1);
  EXPECT_EQ(Bytes(out.begin() + 42, out.end()), pair1);
}

TEST(BayerFrame, PlanarPlanesFollowTheDestinationSize) {
  const Bytes source = {1, 2, 3, 4, 5, 6, 7, 8};  // 4 x 2
  for (uint32_t padding : {0u, 5u}) {
    Bytes out(24 + 8, 0xEE);
    QvBayerRGB8ToRGB24Planar planar(kGRBG8);
    // Interpolation is not offered: replication still, two lines a call.
    EXPECT_EQ(planar.Convert(source.data(), 4, 2, out.data(), 4, 2, 4, 2, kInterpolate, padding), 0u);
    EXPECT_EQ(out, (Bytes{2, 2, 4, 4, 2, 2, 4, 4, 1,    6,    3,    8,    1,    6,    3,    8,
                          5, 5, 7, 7, 5, 5, 7, 7, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
  }
}

TEST(BayerFrame, DefaultAndCompetingPatternFlags) {
  Bytes source(6 * 4);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<unsigned char>((i * 37) % 251);
  const QvBayerRGB8ToRGB24 grbg(kGRBG8);
  const QvBayerRGGB8ToRGB24 rggb(kRGGB8);
  // No pattern: the family's own.
  EXPECT_EQ(Frame(grbg, source, 6, 4, kInterpolate), Frame(grbg, source, 6, 4, kInterpolate | kGRBG));
  EXPECT_EQ(Frame(rggb, source, 6, 4, kInterpolate), Frame(rggb, source, 6, 4, kInterpolate | kRGGB));
  EXPECT_EQ(Frame(rggb, source, 6, 4, kInterpolate | kGRBG), Frame(grbg, source, 6, 4, kInterpolate));
  // Several: GRBG, then GBRG, then RGGB, then BGGR wins.
  EXPECT_EQ(Frame(grbg, source, 6, 4, kInterpolate | kRGGB | kGBRG), Frame(grbg, source, 6, 4, kInterpolate | kGBRG));
  EXPECT_EQ(Frame(grbg, source, 6, 4, kInterpolate | kBGGR | kRGGB), Frame(grbg, source, 6, 4, kInterpolate | kRGGB));
  EXPECT_NE(Frame(grbg, source, 6, 4, kInterpolate | kGBRG), Frame(grbg, source, 6, 4, kInterpolate | kRGGB));
  // A pattern changes interpolation, never replication.
  EXPECT_NE(Frame(grbg, source, 6, 4, kInterpolate | kRGGB), Frame(grbg, source, 6, 4, kInterpolate));
  EXPECT_EQ(Frame(grbg, source, 6, 4, kRGGB), Frame(grbg, source, 6, 4, 0));
}

// Records the lines per convert seen during the line calls.
class LineProbe : public QvBayerRGB8ToRGB24 {
 public:
  LineProbe() : QvBayerRGB8ToRGB24(QvPixelTypeID(0x20010)) {}
  using QvBayerRGB8ToRGB24::Convert;
  uint32_t Convert(const unsigned char* s, unsigned char* d, uint32_t n) const override {
    seen.push_back(GetLinesPerConvert());
    return QvBayerRGB8ToRGB24::Convert(s, d, n);
  }
  uint32_t Lines() const { return GetLinesPerConvert(); }
  mutable std::vector<uint32_t> seen;
};

TEST(BayerFrame, LinesPerConvertFollowTheFlagsOfTheCall) {
  LineProbe probe;
  EXPECT_EQ(probe.Lines(), 2u);
  const Bytes source(4 * 4, 9);
  Frame(probe, source, 4, 4, kInterpolate);
  EXPECT_EQ(probe.seen, (std::vector<uint32_t>{1, 1, 1, 1}));
  EXPECT_EQ(probe.Lines(), 1u);
  probe.seen.clear();
  Frame(probe, source, 4, 4, 0);
  EXPECT_EQ(probe.seen, (std::vector<uint32_t>{2, 2}));
  EXPECT_EQ(probe.Lines(), 2u);
  // No lines: nothing is converted or written.
  probe.seen.clear();
  Bytes out(48, 0xEE);
  EXPECT_EQ(probe.Convert(source.data(), 4, 4, out.data(), 4, 4, 4, 0, kInterpolate, 0), 0u);
  EXPECT_TRUE(probe.seen.empty());
  EXPECT_EQ(out, Bytes(48, 0xEE));
  // The single-pixel form is not offered.
  unsigned char pixel[3];
  EXPECT_EQ(probe.Convert(source.data(), pixel), 26u);
}

// One converter object serves every thread: frames converted at once with
// different patterns and methods each get their own result.
TEST(BayerFrame, ThreadsShareOneConverter) {
  Bytes source(64 * 8);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<unsigned char>((i * 131) >> 2);
  const QvBayerRGB8ToRGB32 converter(kGRBG8);
  const uint32_t flags[2] = {kInterpolate | kGBRG, kBGGR};
  Bytes expected[2];
  for (int t = 0; t < 2; ++t) expected[t] = Frame(converter, source, 64, 8, flags[t]);
  bool same[2] = {true, true};
  std::thread threads[2];
  for (int t = 0; t < 2; ++t) {
    threads[t] = std::thread([&, t] {
      for (int round = 0; round < 200; ++round)
        same[t] = same[t] && Frame(converter, source, 64, 8, flags[t]) == expected[t];
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_TRUE(same[0]);
  EXPECT_TRUE(same[1]);
}

// --- Interpolation ---

// A 4 x 3 8-bit mosaic (GRBG: line 0 G R G R, line 1 B G B G, line 2 G R G R):
//    10  20  30  40
//    50  61  70  80
//    90 100 110 121
TEST(BayerInterpolation, BorderRulesOnThreeLines) {
  const Bytes source = {10, 20, 30, 40, 50, 61, 70, 80, 90, 100, 110, 121};
  const Bytes out = Frame(QvBayerRGB8ToRGB24(kGRBG8), source, 4, 3, kInterpolate);
  const Bytes expected = {// Top line, phase 0: (0) green corner: R right 20, B below 50.
                          // (1) red: G (10+30+61)/3 = 33, B (50+70)/2 = 60. (2) green: R (20+40)/2,
                          // B below 70. (3) red, last column: G (30+80)/2 = 55, B lower-left 70.
                          20, 10, 50, 20, 33, 60, 30, 30, 70, 40, 55, 70,
                          // Interior line, phase 3 (B G B G): (0) blue: G (10+90+61)/3 = 53,
                          // R (20+100)/2. (1) green: B (50+70)/2, R (20+100)/2. (2) blue:
                          // G (30+110+61+80)/4 = 70, R (20+40+100+121)/4 = 70. (3) green, last
                          // column: B left 70, R (40+121)/2 = 80.
                          60, 53, 50, 60, 61, 60, 70, 70, 70, 80, 80, 70,
                          // Bottom line, phase 0: (0) R 100, B above 50. (1) G (90+110+61)/3 = 87,
                          // B (50+70)/2. (2) R (100+121)/2 = 110, B 70. (3) G (110+80)/2 = 95,
                          // B upper-left 70.
                          100, 90, 50, 100, 87, 60, 110, 110, 70, 121, 95, 70};
  EXPECT_EQ(out, expected);
}

TEST(BayerInterpolation, TwoLinesTwoPixels) {
  // GRBG 2 x 2: line 0 is the top line and line 1 the bottom line, each
  // corner reads only its two or three neighbours inside the frame.
  const Bytes source = {1, 9, 2, 1};
  EXPECT_EQ(Frame(QvBayerRGB8ToRGB24(kGRBG8), source, 2, 2, kInterpolate), (Bytes{9, 1, 2, 9, 1, 2, 9, 1, 2, 9, 1, 2}));
}

TEST(BayerInterpolation, NarrowRegionOfAWideFrame) {
  // Source 6 wide, 3 lines; only 2 columns converted. Line 1 (phase 3,
  // B G ...) is interior: column 1 is its last column, a green site whose
  // blue is its left neighbour only, although column 2 exists.
  const Bytes source = {10, 20, 99, 99, 99, 99, 30, 40, 200, 99, 99, 99, 50, 60, 99, 99, 99, 99};
  Bytes out(6 * 3 * 3, 0xEE);
  QvBayerRGB8ToRGB24 converter(kGRBG8);
  EXPECT_EQ(converter.Convert(source.data(), 6, 3, out.data(), 6, 3, 2, 3, kInterpolate, 0), 0u);
  // Column 0 (blue): G (10+50+40)/3 = 33, R (20+60)/2 = 40.
  // Column 1 (green): B left 30, R (20+60)/2 = 40.
  EXPECT_EQ(Bytes(out.begin() + 18, out.begin() + 24), (Bytes{40, 33, 30, 40, 40, 30}));
  EXPECT_EQ(out[24], 0xEE);
}

TEST(BayerInterpolation, SixteenBitValues) {
  // Four neighbours of 65535 give 65535 on RGB48; 10-bit 1023 stays 1023.
  const Bytes full = Words({65535, 65535, 65535, 65535, 1023, 65535, 65535, 65535, 65535});
  const Bytes out = Frame(QvBayerRGB16ToRGB48(kGRBG10, false), full, 3, 3, kInterpolate);
  // Centre (1, 1) of line 1 (phase 3: B G B) is green 1023, red and blue
  // means of two 65535s.
  const size_t centre = (3 + 1) * 6;
  EXPECT_EQ(Bytes(out.begin() + centre, out.begin() + centre + 6), Words({65535, 1023, 65535}));

  // A table entry 0x1234 shifted right by 4 keeps its low 8 bits: 0x23.
  QvRGBFilter filter(16);
  filter.SetRedValue(7, 0x1234);
  filter.SetGreenValue(7, 0x1234);
  filter.SetBlueValue(7, 0x1234);
  const Bytes sevens = Words({7, 7, 7, 7});
  EXPECT_EQ(Frame(QvBayerRGB16ToRGB24(kGRBG12, 4), sevens, 2, 2, kInterpolate, 0, &filter), Bytes(12, 0x23));
  EXPECT_EQ(Frame(QvBayerRGB16ToRGB32(kGRBG12, 4), sevens, 2, 2, kInterpolate, 0, &filter),
            (Bytes{0x23, 0x23, 0x23, 0, 0x23, 0x23, 0x23, 0, 0x23, 0x23, 0x23, 0, 0x23, 0x23, 0x23, 0}));
  // The shift counts modulo 32: 36 acts as 4.
  EXPECT_EQ(Frame(QvBayerRGB16ToRGB24(kGRBG12, 36), sevens, 2, 2, kInterpolate, 0, &filter), Bytes(12, 0x23));
}

TEST(BayerInterpolation, NormalizedWordReadsItsHighByte) {
  const Bytes source = Words({0x34C0, 0x34FF, 0x3400, 0x3412});
  EXPECT_EQ(Frame(QvBayerRGB16NormalizedToRGB24(QvPixelTypeID(0x120011)), source, 2, 2, kInterpolate), Bytes(12, 0x34));
}

TEST(BayerInterpolation, OddLinesTakeTheOddPhase) {
  // GBRG: even lines G B, odd lines R G. Line 1, column 0 is red.
  const Bytes source = {10, 20, 30, 40, 50, 60};  // 2 x 3
  const Bytes out = Frame(QvBayerRGB8ToRGB24(kGRBG8), source, 2, 3, kInterpolate | kGBRG);
  // Red 30, G (10+50+40)/3 = 33, B (20+60)/2 = 40.
  EXPECT_EQ(Bytes(out.begin() + 6, out.begin() + 9), (Bytes{30, 33, 40}));
}

}  // namespace
