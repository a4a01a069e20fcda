// Byte layouts written by the RGB converters, with and without filters.

#include <gtest/gtest.h>

#include <memory>

#include "ConvertHelpers.h"
#include "QvRGB16ToRGB16.h"
#include "QvRGB16ToRGB24.h"
#include "QvRGB16ToRGB24Planar.h"
#include "QvRGB16ToRGB32.h"
#include "QvRGB24ToRGB16.h"
#include "QvRGB24ToRGB24.h"
#include "QvRGB24ToRGB24Planar.h"
#include "QvRGB24ToRGB32.h"
#include "QvRGB32ToRGB16.h"
#include "QvRGB32ToRGB24.h"
#include "QvRGB32ToRGB24Planar.h"
#include "QvRGB32ToRGB32.h"
#include "QvRGB48NormalizedToRGB16.h"
#include "QvRGB48NormalizedToRGB24.h"
#include "QvRGB48NormalizedToRGB24Planar.h"
#include "QvRGB48NormalizedToRGB32.h"
#include "QvRGB48ToRGB16.h"
#include "QvRGB48ToRGB24.h"
#include "QvRGB48ToRGB24Planar.h"
#include "QvRGB48ToRGB32.h"
#include "QvRGB64NormalizedToRGB16.h"
#include "QvRGB64NormalizedToRGB24.h"
#include "QvRGB64NormalizedToRGB24Planar.h"
#include "QvRGB64NormalizedToRGB32.h"
#include "QvRGB64ToRGB16.h"
#include "QvRGB64ToRGB24.h"
#include "QvRGB64ToRGB24Planar.h"
#include "QvRGB64ToRGB32.h"
#include "QvResultCode.h"

namespace {

using ConverterPtr = std::shared_ptr<QvPixelConverter>;

// One source pixel and the four destinations it gives with the identity filter.
struct Case {
  const char* source;
  Bytes pixel;
  ConverterPtr rgb16, rgb24, planar, rgb32;
  Bytes expected32;
};

// 20 60 a0 is 0x2314 as 5-6-5, without loss.
const Bytes kRgb16 = Words({0x2314});
const Bytes kRgb24 = {0x20, 0x60, 0xA0};
const Bytes kRgb32 = {0xA0, 0x60, 0x20, 0x00};

Bytes Planes(unsigned char r, unsigned char g, unsigned char b, size_t n) {
  Bytes bytes(n, r);
  bytes.insert(bytes.end(), n, g);
  bytes.insert(bytes.end(), n, b);
  return bytes;
}

std::vector<Case> Cases() {
  const QvPixelTypeID rgb48 = PIXEL_TYPE_RGB48, rgb48n = PIXEL_TYPE_RGB48 | PIXEL_TYPE_NORMALIZED;
  const QvPixelTypeID rgb64 = PIXEL_TYPE_RGB64, rgb64n = PIXEL_TYPE_RGB64 | PIXEL_TYPE_NORMALIZED;
  return {
      {"RGB16", kRgb16, std::make_shared<QvRGB16ToRGB16>(PIXEL_TYPE_RGB16),
       std::make_shared<QvRGB16ToRGB24>(PIXEL_TYPE_RGB16), std::make_shared<QvRGB16ToRGB24Planar>(PIXEL_TYPE_RGB16),
       std::make_shared<QvRGB16ToRGB32>(PIXEL_TYPE_RGB16), kRgb32},
      {"RGB24", kRgb24, std::make_shared<QvRGB24ToRGB16>(PIXEL_TYPE_RGB24),
       std::make_shared<QvRGB24ToRGB24>(PIXEL_TYPE_RGB24), std::make_shared<QvRGB24ToRGB24Planar>(PIXEL_TYPE_RGB24),
       std::make_shared<QvRGB24ToRGB32>(PIXEL_TYPE_RGB24), kRgb32},
      // An RGB32 source is read red first and keeps its fourth byte.
      {"RGB32",
       {0x20, 0x60, 0xA0, 0xE0},
       std::make_shared<QvRGB32ToRGB16>(PIXEL_TYPE_RGB32),
       std::make_shared<QvRGB32ToRGB24>(PIXEL_TYPE_RGB32),
       std::make_shared<QvRGB32ToRGB24Planar>(PIXEL_TYPE_RGB32),
       std::make_shared<QvRGB32ToRGB32>(PIXEL_TYPE_RGB32),
       {0xA0, 0x60, 0x20, 0xE0}},
      {"RGB48", Words({0x0080, 0x0180, 0x0280}), std::make_shared<QvRGB48ToRGB16>(rgb48, 2),
       std::make_shared<QvRGB48ToRGB24>(rgb48, 2), std::make_shared<QvRGB48ToRGB24Planar>(rgb48, 2),
       std::make_shared<QvRGB48ToRGB32>(rgb48, 2), kRgb32},
      {"RGB48 normalized", Words({0x2011, 0x6011, 0xA011}), std::make_shared<QvRGB48NormalizedToRGB16>(rgb48n),
       std::make_shared<QvRGB48NormalizedToRGB24>(rgb48n), std::make_shared<QvRGB48NormalizedToRGB24Planar>(rgb48n),
       std::make_shared<QvRGB48NormalizedToRGB32>(rgb48n), kRgb32},
      // The fourth word never reaches the output.
      {"RGB64", Words({0x0080, 0x0180, 0x0280, 0x03FF}), std::make_shared<QvRGB64ToRGB16>(rgb64, 2),
       std::make_shared<QvRGB64ToRGB24>(rgb64, 2), std::make_shared<QvRGB64ToRGB24Planar>(rgb64, 2),
       std::make_shared<QvRGB64ToRGB32>(rgb64, 2), kRgb32},
      {"RGB64 normalized", Words({0x2011, 0x6011, 0xA011, 0xE011}), std::make_shared<QvRGB64NormalizedToRGB16>(rgb64n),
       std::make_shared<QvRGB64NormalizedToRGB24>(rgb64n), std::make_shared<QvRGB64NormalizedToRGB24Planar>(rgb64n),
       std::make_shared<QvRGB64NormalizedToRGB32>(rgb64n), kRgb32},
  };
}

TEST(RgbConverters, IdentityFilterLayouts) {
  for (const Case& c : Cases()) {
    EXPECT_EQ(ConvertFrame(*c.rgb16, c.pixel, 1, 1), kRgb16) << c.source;
    EXPECT_EQ(ConvertFrame(*c.rgb24, c.pixel, 1, 1), kRgb24) << c.source;
    EXPECT_EQ(ConvertFrame(*c.planar, c.pixel, 1, 1), kRgb24) << c.source;
    EXPECT_EQ(ConvertFrame(*c.rgb32, c.pixel, 1, 1), c.expected32) << c.source;
  }
}

TEST(RgbConverters, NinePixelLinesAndSinglePixels) {
  for (const Case& c : Cases()) {
    const Bytes source = Repeat(c.pixel, 9);
    EXPECT_EQ(ConvertFrame(*c.rgb16, source, 9, 1), Repeat(kRgb16, 9)) << c.source;
    EXPECT_EQ(ConvertFrame(*c.rgb24, source, 9, 1), Repeat(kRgb24, 9)) << c.source;
    EXPECT_EQ(ConvertFrame(*c.rgb32, source, 9, 1), Repeat(c.expected32, 9)) << c.source;
    // Planes of nine bytes each.
    EXPECT_EQ(ConvertFrame(*c.planar, source, 9, 1), Planes(0x20, 0x60, 0xA0, 9)) << c.source;
    Bytes pixel(5, kUntouched);
    EXPECT_EQ(c.rgb24->Convert(c.pixel.data(), pixel.data()), QV_RESULT_OK);
    EXPECT_EQ(pixel, (Bytes{0x20, 0x60, 0xA0, kUntouched, kUntouched})) << c.source;
    EXPECT_EQ(c.rgb32->Convert(c.pixel.data(), pixel.data()), QV_RESULT_OK);
    EXPECT_EQ(Bytes(pixel.begin(), pixel.begin() + 4), c.expected32) << c.source;
  }
}

TEST(RgbConverters, Rgb24ToRgb32SwapsEveryPixel) {
  // Five different pixels: one group of four and one more.
  const Bytes source = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const Bytes expected = {3, 2, 1, 0, 6, 5, 4, 0, 9, 8, 7, 0, 12, 11, 10, 0, 15, 14, 13, 0};
  EXPECT_EQ(ConvertFrame(QvRGB24ToRGB32(PIXEL_TYPE_RGB24), source, 5, 1), expected);
  const QvRGBFilter identity(8);
  EXPECT_EQ(ConvertFrame(QvRGB24ToRGB32(PIXEL_TYPE_RGB24), source, 5, 1, &identity), expected);
  // Lines of a frame with a destination padding.
  Bytes destination(2 * (20 + 3), kUntouched);
  const Bytes frame = source + source;
  QvRGB24ToRGB32(PIXEL_TYPE_RGB24).Convert(frame.data(), 5, 2, destination.data(), 5, 2, 5, 2, 0, 3);
  EXPECT_EQ(Bytes(destination.begin() + 23, destination.begin() + 43), expected);
  EXPECT_EQ(Bytes(destination.begin() + 20, destination.begin() + 23), Bytes(3, kUntouched));
}

TEST(RgbConverters, Rgb24ToRgb32LinesOfEveryLengthUpToForty) {
  // Lines long enough for the wide loops and their rests, every pixel
  // different, the source line exactly as long as its pixels.
  for (uint32_t n = 1; n <= 40; ++n) {
    Bytes source(3 * n), expected(4 * n);
    for (uint32_t i = 0; i < n; ++i) {
      for (uint32_t c = 0; c < 3; ++c) source[3 * i + c] = static_cast<uint8_t>(3 * i + c + 1);
      expected[4 * i] = source[3 * i + 2];
      expected[4 * i + 1] = source[3 * i + 1];
      expected[4 * i + 2] = source[3 * i];
      expected[4 * i + 3] = 0;
    }
    EXPECT_EQ(ConvertFrame(QvRGB24ToRGB32(PIXEL_TYPE_RGB24), source, n, 1), expected) << n << " pixels";
  }
}

TEST(RgbConverters, RedTableOfTheFilterActsOnEightBitSources) {
  QvRGBFilter saturatedRed(8);
  for (uint32_t i = 0; i < 256; ++i) {
    ASSERT_EQ(saturatedRed.SetRedValue(i, 255), QV_RESULT_OK);
  }
  const QvRGB24ToRGB24 toRgb24(PIXEL_TYPE_RGB24);
  EXPECT_EQ(ConvertFrame(toRgb24, Repeat(kRgb24, 2), 2, 1, &saturatedRed), (Bytes{0xFF, 0x60, 0xA0, 0xFF, 0x60, 0xA0}));
  // The red field of 5-6-5 becomes 0x1f.
  EXPECT_EQ(ConvertFrame(QvRGB24ToRGB16(PIXEL_TYPE_RGB24), kRgb24, 1, 1, &saturatedRed), Words({0xFB14}));
  // An RGB16 source: the table's 255 is kept inside the 5-bit field.
  EXPECT_EQ(ConvertFrame(QvRGB16ToRGB24(PIXEL_TYPE_RGB16), kRgb16, 1, 1, &saturatedRed), (Bytes{0xF8, 0x60, 0xA0}));
  // RGB16 to RGB16 copies any word with any filter.
  EXPECT_EQ(ConvertFrame(QvRGB16ToRGB16(PIXEL_TYPE_RGB16), Words({0x1234, 0xFFFF}), 2, 1, &saturatedRed),
            Words({0x1234, 0xFFFF}));
}

TEST(RgbConverters, FieldFilterOnRgb16) {
  // Field values pass the 8-bit tables: red 4 -> 8, green 24 -> 12, blue 20 -> 30.
  QvRGBFilter filter(8);
  ASSERT_EQ(filter.SetRedValue(4, 8), QV_RESULT_OK);
  ASSERT_EQ(filter.SetGreenValue(24, 12), QV_RESULT_OK);
  ASSERT_EQ(filter.SetBlueValue(20, 30), QV_RESULT_OK);
  EXPECT_EQ(ConvertFrame(QvRGB16ToRGB32(PIXEL_TYPE_RGB16), kRgb16, 1, 1, &filter), (Bytes{0xF0, 0x30, 0x40, 0x00}));
}

TEST(RgbConverters, WideSourcesUseSixteenBitTables) {
  const Bytes rgb48 = Words({0x0080, 0x0180, 0x0280});
  QvRGBFilter eightBitOnly(16);
  ASSERT_EQ(eightBitOnly.SetRedValue(0x20, 0), QV_RESULT_OK);  // 8-bit and 16-bit entry 0x20
  ASSERT_EQ(eightBitOnly.SetRedValue(0x0080, 0x0080), QV_RESULT_OK);
  QvRGBFilter sixteenBitOnly(16);
  ASSERT_EQ(sixteenBitOnly.SetRedValue(0x0080, 0x0000), QV_RESULT_OK);  // only the 16-bit table (input above 255)
  ASSERT_EQ(sixteenBitOnly.SetRedValue(0x2011 >> 8, 0x20), QV_RESULT_OK);
  const QvRGB48ToRGB24 wide(PIXEL_TYPE_RGB48, 2);
  EXPECT_EQ(ConvertFrame(wide, rgb48, 1, 1, &eightBitOnly), kRgb24);
  EXPECT_EQ(ConvertFrame(wide, rgb48, 1, 1, &sixteenBitOnly), (Bytes{0x00, 0x60, 0xA0}));

  // A normalized source to RGB24 reads the 8-bit tables and not the 16-bit ones.
  QvRGBFilter sixteen(16);
  for (uint32_t i = 256; i < 512; ++i) {
    ASSERT_EQ(sixteen.SetRedValue(i, 0), QV_RESULT_OK);
  }
  ASSERT_EQ(sixteen.SetGreenValue(300, 0), QV_RESULT_OK);
  QvRGBFilter eight(16);
  ASSERT_EQ(eight.SetRedValue(0x20, 0x40), QV_RESULT_OK);
  const QvRGB48NormalizedToRGB24 normalized(PIXEL_TYPE_RGB48 | PIXEL_TYPE_NORMALIZED);
  const Bytes rgb48n = Words({0x2011, 0x6011, 0xA011});
  EXPECT_EQ(ConvertFrame(normalized, rgb48n, 1, 1, &sixteen), kRgb24);
  EXPECT_EQ(ConvertFrame(normalized, rgb48n, 1, 1, &eight), (Bytes{0x40, 0x60, 0xA0}));
}

TEST(RgbConverters, FilteredWordsKeepTheirLowEightBitsAndStayInTheTable) {
  // A 10-bit filter on words with stray high bits: the look-up ignores the
  // bits above the table; the shifted result keeps its low 8 bits.
  QvRGBFilter tenBits(10);
  ASSERT_EQ(tenBits.SetMultipliers(4.0, 1.0, 1.0), QV_RESULT_OK);
  const QvRGB48ToRGB24 wide(PIXEL_TYPE_RGB48, 2);
  // Red 0x0100 -> 0x3ff -> 0xff; green 0xFC80 looks up 0x080 -> 0x20; blue 0x0280.
  EXPECT_EQ(ConvertFrame(wide, Words({0x0100, 0xFC80, 0x0280}), 1, 1, &tenBits), (Bytes{0xFF, 0x20, 0xA0}));
  // The 16-bit identity: 0xFFFF >> 2 keeps 0xff of 0x3fff.
  EXPECT_EQ(ConvertFrame(wide, Words({0xFFFF, 0x0400, 0x0280}), 1, 1), (Bytes{0xFF, 0x00, 0xA0}));
}

}  // namespace
