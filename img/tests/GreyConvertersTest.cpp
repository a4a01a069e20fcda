// Byte layouts written by the grey converters.

#include <gtest/gtest.h>

#include <memory>

#include "ConvertHelpers.h"
#include "QvDualGrayscale8ToGrayscale8.h"
#include "QvGrayscale16NormalizedToGrayscale8.h"
#include "QvGrayscale16NormalizedToRGB16.h"
#include "QvGrayscale16NormalizedToRGB24.h"
#include "QvGrayscale16NormalizedToRGB24Planar.h"
#include "QvGrayscale16NormalizedToRGB32.h"
#include "QvGrayscale16PackedToGrayscale16.h"
#include "QvGrayscale16PackedToGrayscale8.h"
#include "QvGrayscale16PackedToRGB16.h"
#include "QvGrayscale16PackedToRGB24.h"
#include "QvGrayscale16PackedToRGB24Planar.h"
#include "QvGrayscale16PackedToRGB32.h"
#include "QvGrayscale16ToGrayscale16LeftShift.h"
#include "QvGrayscale16ToGrayscale16RightShift.h"
#include "QvGrayscale16ToGrayscale8.h"
#include "QvGrayscale16ToRGB16.h"
#include "QvGrayscale16ToRGB24.h"
#include "QvGrayscale16ToRGB24Planar.h"
#include "QvGrayscale16ToRGB32.h"
#include "QvGrayscale8ToRGB16.h"
#include "QvGrayscale8ToRGB24.h"
#include "QvGrayscale8ToRGB24Planar.h"
#include "QvGrayscale8ToRGB32.h"
#include "QvResultCode.h"

namespace {

// Pixel identifiers are bit sets: a base format that may be joined with flags by OR. The packed
// identifier is the same ten-bit format with a flag on top, so the two differ only in how the
// samples lie in memory.
const QvPixelTypeID kGrey8 = PIXEL_TYPE_GRAYSCALE8;
const QvPixelTypeID kGrey10 = PIXEL_TYPE_GRAYSCALE10;
const QvPixelTypeID kPacked10 = PIXEL_TYPE_GRAYSCALE10 | PIXEL_TYPE_PACKED;

// Order 0 adds no tap bit and orders 1 to 4 add one bit each. The order indexes the array
// unchecked, so it must stay at 4 or below.
QvPixelTypeID Tap(uint32_t order) {
  const uint32_t bits[] = {0, 0x1000000, 0x2000000, 0x4000000, 0x8000000};
  return kGrey8 | bits[order];
}

// Tap lines arrive as pairs: the first byte of pair k belongs to the left half and the second to
// the right half. The tap order decides whether each half fills upwards or downwards.
TEST(DualGrayscale8, TapOrdersOfEightPixels) {
  const Bytes source = {0, 1, 2, 3, 4, 5, 6, 7};
  // The index is the tap order. With order 3, the first bytes 0, 2, 4, 6 fill places 3 down to 0
  // and the second bytes 1, 3, 5, 7 fill places 4 up to 7. Order 4 runs both halves downwards.
  const Bytes expected[] = {
      {0, 1, 2, 3, 4, 5, 6, 7}, {0, 2, 4, 6, 1, 3, 5, 7}, {0, 2, 4, 6, 7, 5, 3, 1},
      {6, 4, 2, 0, 1, 3, 5, 7}, {6, 4, 2, 0, 7, 5, 3, 1},
  };
  for (uint32_t order = 0; order <= 4; ++order) {
    const QvDualGrayscale8ToGrayscale8 converter(Tap(order), kGrey8);
    EXPECT_EQ(ConvertFrame(converter, source, 8, 1), expected[order]) << "tap order " << order;
  }
}

// Ten pixels are five pairs, one more than eight pixels hold, so each half has five places. The
// fifth pair (8, 9) must land by the same rule: with order 4 at places 0 and 5.
TEST(DualGrayscale8, TenPixelsOnePairPastTheGroups) {
  const Bytes source = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(ConvertFrame(QvDualGrayscale8ToGrayscale8(Tap(1), kGrey8), source, 10, 1),
            (Bytes{0, 2, 4, 6, 8, 1, 3, 5, 7, 9}));
  EXPECT_EQ(ConvertFrame(QvDualGrayscale8ToGrayscale8(Tap(0), kGrey8), source, 10, 1), source);
  EXPECT_EQ(ConvertFrame(QvDualGrayscale8ToGrayscale8(Tap(4), kGrey8), source, 10, 1),
            (Bytes{8, 6, 4, 2, 0, 9, 7, 5, 3, 1}));
}

TEST(DualGrayscale8, OddLineStaysInsideAndPlacesEveryPixel) {
  // Seven pixels: three pairs and one pixel of no pair, which fills the free place.
  const Bytes source = {0, 1, 2, 3, 4, 5, 6};
  // Three pairs take places 0 to 2 and 3 to 5, which leaves the last place for pixel 6.
  EXPECT_EQ(ConvertFrame(QvDualGrayscale8ToGrayscale8(Tap(1), kGrey8), source, 7, 1), (Bytes{0, 2, 4, 1, 3, 5, 6}));
  // Here the second bytes count down from place 6 to 4, so the free place is 3, in the middle of
  // the line.
  EXPECT_EQ(ConvertFrame(QvDualGrayscale8ToGrayscale8(Tap(2), kGrey8), source, 7, 1), (Bytes{0, 2, 4, 6, 5, 3, 1}));
}

TEST(DualGrayscale8, WholeSourceLinesAreReordered) {
  const QvDualGrayscale8ToGrayscale8 converter(Tap(1), kGrey8);
  const Bytes source = {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 16, 17};
  Bytes destination(16, kUntouched);
  // The region is only four pixels wide, yet the expected lines hold eight. A pixel's place
  // depends on the full line length, so the region width does not cut the line.
  converter.Convert(source.data(), 8, 2, destination.data(), 8, 2, 4, 2, 0, 0);
  EXPECT_EQ(destination, (Bytes{0, 2, 4, 6, 1, 3, 5, 7, 10, 12, 14, 16, 11, 13, 15, 17}));
  // A destination narrower than the source line gets no more than its width.
  Bytes narrow(4 * 2 + 1, kUntouched);
  // Two lines of four pixels take bytes 0 to 7. Byte 8 is a guard that changes if a line of eight
  // is written into the narrow frame.
  converter.Convert(source.data(), 8, 2, narrow.data(), 4, 2, 4, 2, 0, 0);
  EXPECT_EQ(narrow[8], kUntouched);
  // A lone pixel brings no line length from which its place could be worked out, so the pixel call
  // is refused.
  EXPECT_EQ(converter.Convert(source.data(), narrow.data()), QV_RESULT_NOT_SUPPORTED);
}

TEST(PackedGrey, UnpacksTwoSamplesFromThreeBytes) {
  // The third argument shifts the second sample right, and the last one shifts the first sample
  // left. The bytes form 0x123456, with the first sample in the low twelve bits. The second is
  // read from the upper two bytes: 0x1234 >> 4 = 0x123.
  const QvGrayscale16PackedToGrayscale16 twelve(PIXEL_TYPE_GRAYSCALE12 | PIXEL_TYPE_PACKED, PIXEL_TYPE_GRAYSCALE12, 4,
                                                0xFFF, 0);
  EXPECT_EQ(ConvertFrame(twelve, Bytes{0x56, 0x34, 0x12}, 2, 1), Words({0x0456, 0x0123}));
  // 10-bit samples 0x3ff and 0x155 to grey 12: both shifted left by two.
  const QvGrayscale16PackedToGrayscale16 tenTo12(kPacked10, PIXEL_TYPE_GRAYSCALE12, 2, 0xFFF, 2);
  EXPECT_EQ(ConvertFrame(tenTo12, Bytes{0xFF, 0x53, 0x15}, 2, 1), Words({0x0FFC, 0x0554}));
  // To grey 16 (a negative second shift shifts left) and twelve bits to ten (a
  // negative first shift shifts right).
  const QvGrayscale16PackedToGrayscale16 tenTo16(kPacked10, PIXEL_TYPE_GRAYSCALE16, -2, 0xFFFF, 6);
  EXPECT_EQ(ConvertFrame(tenTo16, Bytes{0xFF, 0x53, 0x15}, 2, 1), Words({0xFFC0, 0x5540}));
  // Twelve bits to grey 16: the second sample carries nothing of the first.
  const QvGrayscale16PackedToGrayscale16 twelveTo16(PIXEL_TYPE_GRAYSCALE12 | PIXEL_TYPE_PACKED, PIXEL_TYPE_GRAYSCALE16,
                                                    0, 0xFFFF, 4);
  EXPECT_EQ(ConvertFrame(twelveTo16, Bytes{0x56, 0x34, 0x12}, 2, 1), Words({0x4560, 0x1230}));
  // Going down to ten bits drops two from each sample: 0x456 >> 2 = 0x115, and 0x1234 >> 6 = 0x48
  // for the second.
  const QvGrayscale16PackedToGrayscale16 twelveTo10(PIXEL_TYPE_GRAYSCALE12 | PIXEL_TYPE_PACKED, kGrey10, 6, 0x3FF, -2);
  EXPECT_EQ(ConvertFrame(twelveTo10, Bytes{0x56, 0x34, 0x12}, 2, 1), Words({0x0115, 0x0048}));
  // Sizes count whole pairs of three bytes, so seven pixels give 3 * 3 = 9 and the odd one adds
  // nothing.
  EXPECT_EQ(twelve.GetSourceByteSize(7), 9u);
  EXPECT_EQ(twelve.GetSourceByteSize(8), 12u);
}

TEST(PackedGrey, TapOrderAppliesToPackedPairs) {
  // Four pairs (a, b) = (1, 2), (3, 4), (5, 6), (7, 8) in 12-bit fields.
  Bytes source;
  for (uint32_t k = 0; k < 4; ++k) {
    // The first sample goes to bits 0 to 11 and the second to bits 12 to 23, low byte first. For k
    // = 0 this is 1 | 2 << 12 = 0x2001, stored as 01 20 00.
    const uint32_t packed = (2 * k + 1) | (2 * k + 2) << 12;
    source.insert(source.end(), {static_cast<unsigned char>(packed), static_cast<unsigned char>(packed >> 8),
                                 static_cast<unsigned char>(packed >> 16)});
  }
  // Only the source has a tap bit, so unpacking also re-orders. The first samples run up from the
  // left and the second ones run down from the right end.
  const QvGrayscale16PackedToGrayscale16 reorder(kPacked10 | PIXEL_TYPE_DUAL_LEFT_RIGHT_INVERTED, kGrey10, 4, 0x3FF, 0);
  EXPECT_EQ(reorder.GetTapOrder(), 2u);
  EXPECT_EQ(ConvertFrame(reorder, source, 8, 1), Words({1, 3, 5, 7, 8, 6, 4, 2}));
  // A destination with a tap bit of its own: no re-ordering.
  const QvGrayscale16PackedToGrayscale16 keep(kPacked10 | PIXEL_TYPE_DUAL_LEFT_RIGHT,
                                              kGrey10 | PIXEL_TYPE_DUAL_LEFT_RIGHT, 4, 0x3FF, 0);
  EXPECT_EQ(keep.GetTapOrder(), 0u);
  EXPECT_EQ(ConvertFrame(keep, source, 8, 1), Words({1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(PackedGrey, TopEightBitsToGreyAndDisplayFormats) {
  // Samples 0x100 and 0x080 of ten bits.
  const Bytes source = {0x00, 0x01, 0x08};
  // The two shifts bring each sample's top eight bits down: 0x0100 >> 2 = 0x40 for the first, and
  // 0x0801 >> 6 = 0x20 for the second, read from the upper two bytes.
  EXPECT_EQ(ConvertFrame(QvGrayscale16PackedToRGB24(kPacked10, 2, 6), source, 2, 1),
            (Bytes{0x40, 0x40, 0x40, 0x20, 0x20, 0x20}));
  EXPECT_EQ(ConvertFrame(QvGrayscale16PackedToGrayscale8(kPacked10, 2, 6), source, 2, 1), (Bytes{0x40, 0x20}));
  EXPECT_EQ(ConvertFrame(QvGrayscale16PackedToRGB32(kPacked10, 2, 6), source, 2, 1),
            (Bytes{0x40, 0x40, 0x40, 0x40, 0x20, 0x20, 0x20, 0x20}));
  // Grey 0x40 in 5-6-5 fields is 8 << 11 | 16 << 5 | 8 = 0x4208.
  EXPECT_EQ(ConvertFrame(QvGrayscale16PackedToRGB16(kPacked10, 2, 6), source, 2, 1), Words({0x4208, 0x2104}));
  // Each plane holds both pixels, so the pair 0x40, 0x20 comes three times instead of each value
  // three times in a row.
  EXPECT_EQ(ConvertFrame(QvGrayscale16PackedToRGB24Planar(kPacked10, 2, 6), source, 2, 1),
            (Bytes{0x40, 0x20, 0x40, 0x20, 0x40, 0x20}));
  // Twelve bits (4, 8): 0xABC and 0x123 give 0xAB and 0x12.
  EXPECT_EQ(ConvertFrame(QvGrayscale16PackedToGrayscale8(PIXEL_TYPE_GRAYSCALE12 | PIXEL_TYPE_PACKED, 4, 8),
                         Bytes{0xBC, 0x3A, 0x12}, 2, 1),
            (Bytes{0xAB, 0x12}));
  unsigned char pixel[4] = {};
  // Two samples share the middle byte, so a single packed pixel has no address of its own and the
  // pixel call is refused.
  EXPECT_EQ(QvGrayscale16PackedToRGB24(kPacked10, 2, 6).Convert(source.data(), pixel), QV_RESULT_NOT_SUPPORTED);
}

TEST(PackedGrey, OddLineConvertsWholePairsOnly) {
  const Bytes source = {0x00, 0x01, 0x08};
  Bytes destination(3, kUntouched);
  // A width of three holds one pair. The source has only that pair's three bytes, so a second
  // group must not be read, and the third output byte keeps its fill value.
  QvGrayscale16PackedToGrayscale8(kPacked10, 2, 6).Convert(source.data(), destination.data(), 3);
  EXPECT_EQ(destination, (Bytes{0x40, 0x20, kUntouched}));
}

TEST(WordGrey, ShiftsAndHighBytes) {
  // Only eight bits survive the shift: 0x3FF >> 2 = 0xFF gives white, while 0x400 >> 2 = 0x100
  // leaves 0 and gives black.
  EXPECT_EQ(ConvertFrame(QvGrayscale16ToRGB16(kGrey10, 2), Words({0x03FF, 0x0400}), 2, 1), Words({0xFFFF, 0x0000}));
  EXPECT_EQ(ConvertFrame(QvGrayscale16ToGrayscale8(PIXEL_TYPE_GRAYSCALE12, 4), Words({0x0ABC, 0x1ABC}), 2, 1),
            (Bytes{0xAB, 0xAB}));
  // Bits pushed past bit 15 are lost: 0x0401 << 6 = 0x10040 is stored as 0x0040.
  EXPECT_EQ(ConvertFrame(QvGrayscale16ToGrayscale16LeftShift(kGrey10, PIXEL_TYPE_GRAYSCALE16, 6),
                         Words({0x03FF, 0x0401}), 2, 1),
            Words({0xFFC0, 0x0040}));
  EXPECT_EQ(ConvertFrame(QvGrayscale16ToGrayscale16RightShift(PIXEL_TYPE_GRAYSCALE16, kGrey10, 6),
                         Words({0xFFC0, 0x8000}), 2, 1),
            Words({0x03FF, 0x0200}));
  EXPECT_EQ(ConvertFrame(QvGrayscale8ToRGB32(kGrey8), Bytes{0x80}, 1, 1), (Bytes{0x80, 0x80, 0x80, 0x80}));
  // Lengths from one to nine reach both sides of eight pixels, so leftover pixels after a group
  // are covered too. The high byte 0xAB is the expected output.
  for (uint32_t n = 1; n <= 9; ++n) {
    const Bytes source = Repeat(Words({0xABCD}), n);
    EXPECT_EQ(ConvertFrame(QvGrayscale16NormalizedToGrayscale8(PIXEL_TYPE_GRAYSCALE16), source, n, 1), Bytes(n, 0xAB))
        << n << " pixels";
  }
}

TEST(WordGrey, EveryClassWritesExactlyItsPixels) {
  // Nine pixels of 0x80 (8-bit), 0x0200 (10-bit) or 0x8000 (normalized): grey 0x80 everywhere.
  struct Case {
    // A pointer to the base class lets one table hold converters of different classes.
    std::shared_ptr<QvPixelConverter> converter;
    Bytes pixel;
    Bytes expected;
  };
  // Grey 0x80 in 5-6-5 fields is 16 << 11 | 32 << 5 | 16 = 0x8410.
  const Bytes rgb16 = Words({0x8410});
  const Bytes grey24 = {0x80, 0x80, 0x80};
  const Bytes grey32 = {0x80, 0x80, 0x80, 0x80};
  const Bytes nine = Bytes(9, 0x80);
  const Bytes planar = Repeat(nine, 3);
  const std::vector<Case> cases = {
      {std::make_shared<QvGrayscale8ToRGB16>(kGrey8), {0x80}, Repeat(rgb16, 9)},
      {std::make_shared<QvGrayscale8ToRGB24>(kGrey8), {0x80}, Repeat(grey24, 9)},
      {std::make_shared<QvGrayscale8ToRGB24Planar>(kGrey8), {0x80}, planar},
      {std::make_shared<QvGrayscale8ToRGB32>(kGrey8), {0x80}, Repeat(grey32, 9)},
      {std::make_shared<QvGrayscale16ToRGB16>(kGrey10, 2), Words({0x200}), Repeat(rgb16, 9)},
      {std::make_shared<QvGrayscale16ToRGB24>(kGrey10, 2), Words({0x200}), Repeat(grey24, 9)},
      {std::make_shared<QvGrayscale16ToRGB24Planar>(kGrey10, 2), Words({0x200}), planar},
      {std::make_shared<QvGrayscale16ToRGB32>(kGrey10, 2), Words({0x200}), Repeat(grey32, 9)},
      {std::make_shared<QvGrayscale16ToGrayscale8>(kGrey10, 2), Words({0x200}), nine},
      {std::make_shared<QvGrayscale16NormalizedToRGB16>(kGrey10), Words({0x8000}), Repeat(rgb16, 9)},
      {std::make_shared<QvGrayscale16NormalizedToRGB24>(kGrey10), Words({0x8000}), Repeat(grey24, 9)},
      {std::make_shared<QvGrayscale16NormalizedToRGB24Planar>(kGrey10), Words({0x8000}), planar},
      {std::make_shared<QvGrayscale16NormalizedToRGB32>(kGrey10), Words({0x8000}), Repeat(grey32, 9)},
      {std::make_shared<QvGrayscale16NormalizedToGrayscale8>(kGrey10), Words({0x8000}), nine},
  };
  // Zero multipliers would show up as changed output if a converter applied the filter. Equal
  // results with and without it prove the point.
  QvRGBFilter dark(16);
  ASSERT_EQ(dark.SetMultipliers(0.0, 0.0, 0.0), QV_RESULT_OK);
  for (const Case& c : cases) {
    const Bytes source = Repeat(c.pixel, 9);
    EXPECT_EQ(ConvertFrame(*c.converter, source, 9, 1), c.expected)
        << std::hex << c.converter->GetSourceType() << " to " << c.converter->GetDestinationType();
    // No grey conversion reads the filter.
    EXPECT_EQ(ConvertFrame(*c.converter, source, 9, 1, &dark), c.expected);
    // The pixel conversion follows the same rule.
    if (!c.converter->GetDestinationType().HasAny(PIXEL_TYPE_PLANAR)) {
      // One byte more than a pixel needs serves as a guard. Planar targets are left out because
      // the three bytes of one pixel lie in different planes.
      Bytes one(c.converter->GetDestinationByteSize(1) + 1, kUntouched);
      EXPECT_EQ(c.converter->Convert(c.pixel.data(), one.data()), QV_RESULT_OK);
      // The guard is cut off before comparing with the first expected pixel, and is checked on its
      // own afterwards.
      EXPECT_EQ(Bytes(one.begin(), one.end() - 1), Bytes(c.expected.begin(), c.expected.begin() + one.size() - 1));
      EXPECT_EQ(one.back(), kUntouched);
    }
  }
}

TEST(WordGrey, Grey8ToRgb32LinesOfEveryLengthUpToSeventy) {
  for (uint32_t n = 1; n <= 70; ++n) {
    Bytes source(n), expected(4 * n);
    for (uint32_t i = 0; i < n; ++i) {
      // Steps of seven give neighbouring pixels different values, and none repeats within 70
      // pixels even though the byte wraps after 253. A pixel that is skipped, doubled or swapped
      // therefore shows.
      source[i] = static_cast<uint8_t>(7 * i + 1);
      for (uint32_t c = 0; c < 4; ++c) expected[4 * i + c] = source[i];
    }
    EXPECT_EQ(ConvertFrame(QvGrayscale8ToRGB32(kGrey8), source, n, 1), expected) << n << " pixels";
  }
}

TEST(WordGrey, PlanarFramePutsGreyInEachPlane) {
  // Distinct values reveal the plane layout, which a frame of equal greys cannot: three planes of
  // eight bytes, each the source in its own order.
  const Bytes source = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(ConvertFrame(QvGrayscale8ToRGB24Planar(kGrey8), source, 4, 2), Repeat(source, 3));
}

}  // namespace
