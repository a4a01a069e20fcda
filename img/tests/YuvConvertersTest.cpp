// Colours and byte layouts written by the YUV converters.

#include <gtest/gtest.h>

#include <memory>

#include "ConvertHelpers.h"
#include "QvResultCode.h"
#include "QvYUV10NormalizedToRGB24.h"
#include "QvYUV10ToRGB24.h"
#include "QvYUV10ToRGB32.h"
#include "QvYUV8444ToRGB16.h"
#include "QvYUV8444ToRGB24.h"
#include "QvYUV8444ToRGB24Planar.h"
#include "QvYUV8444ToRGB32.h"
#include "QvYUV8ToRGB16.h"
#include "QvYUV8ToRGB24.h"
#include "QvYUV8ToRGB24Planar.h"
#include "QvYUV8ToRGB32.h"

namespace {

const QvPixelTypeID kYuv444 = PIXEL_TYPE_YUV8_444;

// One 4:4:4 pixel (Y, U, V) to RGB24.
Bytes Rgb(unsigned char y, unsigned char u, unsigned char v) {
  // The positions 0, 1, 2 tell the converter which byte of the pixel holds Y, U and V.
  return ConvertFrame(QvYUV8444ToRGB24(kYuv444, 0, 1, 2), Bytes{y, u, v}, 1, 1);
}

// Y 16 must give black and Y 235 white. Strong chroma or a Y outside that range pushes a channel
// past 0 or 255, where it must stop instead of wrapping: 255, 255, 255 drives red and blue over
// the top while green stays at 125.
TEST(YuvConverters, ColoursAreSaturated) {
  struct Case {
    unsigned char y, u, v;
    Bytes rgb;
  } cases[] = {
      {128, 128, 128, {130, 130, 130}}, {16, 128, 128, {0, 0, 0}},        {235, 128, 128, {255, 255, 255}},
      {128, 60, 60, {22, 212, 0}},      {255, 255, 255, {255, 125, 255}}, {0, 0, 0, {0, 135, 0}},
  };
  for (const Case& c : cases) {
    // An unsigned char would be streamed as a character, so the casts make a failure print
    // numbers.
    EXPECT_EQ(Rgb(c.y, c.u, c.v), c.rgb) << int(c.y) << " " << int(c.u) << " " << int(c.v);
  }
}

TEST(YuvConverters, DestinationLayouts) {
  const Bytes grey = {128, 128, 128};
  // Neutral chroma gives three equal channels of 130 (0x82); the fourth byte is written as 0.
  EXPECT_EQ(ConvertFrame(QvYUV8444ToRGB32(kYuv444, 0, 1, 2), grey, 1, 1), (Bytes{0x82, 0x82, 0x82, 0x00}));
  // The channels keep their top 5, 6 and 5 bits: 130 gives 16, 32 and 16, and 16 << 11 | 32 << 5 |
  // 16 is 0x8410.
  EXPECT_EQ(ConvertFrame(QvYUV8444ToRGB16(kYuv444, 0, 1, 2), grey, 1, 1), Words({0x8410}));
  // Blue first in RGB32: Y 128, U 60, V 60 is R 22, G 212, B 0.
  EXPECT_EQ(ConvertFrame(QvYUV8444ToRGB32(kYuv444, 0, 1, 2), Bytes{128, 60, 60}, 1, 1), (Bytes{0, 212, 22, 0}));
}

TEST(YuvConverters, YCrCbReadsCrBeforeCb) {
  // Positions 0, 2, 1 take U from the last byte and V from the middle one, so V is 200 here and
  // red rises to 245.
  EXPECT_EQ(ConvertFrame(QvYUV8444ToRGB24(PIXEL_TYPE_YCRCB, 0, 2, 1), Bytes{128, 200, 128}, 1, 1),
            (Bytes{245, 72, 130}));
  // The same colour in Y, U, V order must give the same result.
  EXPECT_EQ(Rgb(128, 128, 200), (Bytes{245, 72, 130}));
}

TEST(YuvConverters, PairsShareTheirChroma) {
  const Bytes pair = {0x10, 0x80, 0xEB, 0x80};
  // The bytes run Y, U, Y, V: the Y values 0x10 and 0xEB become black and white under one neutral
  // chroma pair.
  EXPECT_EQ(ConvertFrame(QvYUV8ToRGB24(PIXEL_TYPE_YUV8), pair, 2, 1), (Bytes{0, 0, 0, 255, 255, 255}));
  // U 60 and V 60 serve both pixels of the pair.
  EXPECT_EQ(ConvertFrame(QvYUV8ToRGB24(PIXEL_TYPE_YUV8), Bytes{128, 60, 128, 60}, 2, 1),
            (Bytes{22, 212, 0, 22, 212, 0}));
}

TEST(YuvConverters, PixelConversionFindsItsPlaceInThePair) {
  // Convert gets a pointer and no column, so the address has to show whether a pixel is first or
  // second in its pair. The alignment makes that well defined.
  alignas(8) const unsigned char pair[8] = {0x10, 0x80, 0xEB, 0x80, 128, 60, 128, 60};
  const QvYUV8ToRGB24 converter(PIXEL_TYPE_YUV8);
  unsigned char rgb[3] = {};
  // The second pixel has its U one byte before its Y and its V one byte after.
  EXPECT_EQ(converter.Convert(pair + 2, rgb), QV_RESULT_OK);
  EXPECT_EQ(Bytes(rgb, rgb + 3), (Bytes{255, 255, 255}));
  converter.Convert(pair, rgb);
  EXPECT_EQ(Bytes(rgb, rgb + 3), (Bytes{0, 0, 0}));
  converter.Convert(pair + 6, rgb);
  EXPECT_EQ(Bytes(rgb, rgb + 3), (Bytes{22, 212, 0}));

  // Low byte first, the words are 0x200, 0x200, 0x3AC, 0x200 and then neutral. A pair takes 8
  // bytes here, which is why the array is aligned to 8.
  alignas(8) const unsigned char words[16] = {0x00, 0x02, 0x00, 0x02, 0xAC, 0x03, 0x00, 0x02,
                                              0x00, 0x02, 0x00, 0x02, 0x00, 0x02, 0x00, 0x02};
  const QvYUV10ToRGB24 ten(PIXEL_TYPE_YUV10, 2);
  // The second pixel of the first pair: Y 0xEB (0x3ac >> 2), U before it, V after it.
  ten.Convert(words + 4, rgb);
  EXPECT_EQ(Bytes(rgb, rgb + 3), (Bytes{255, 255, 255}));
}

TEST(YuvConverters, TenBitWords) {
  const Bytes plain = Repeat(Words({0x0200}), 4);
  // 0x200 >> 2 is 128, the neutral value, so both pixels become 130 in each of their three bytes.
  EXPECT_EQ(ConvertFrame(QvYUV10ToRGB24(PIXEL_TYPE_YUV10, 2), plain, 2, 1), Bytes(6, 130));
  const Bytes normalized = Repeat(Words({0x8000}), 4);
  // Normalized samples sit at the top of the word, so 0x8000 stands for 128 with no shift count
  // given.
  EXPECT_EQ(ConvertFrame(QvYUV10NormalizedToRGB24(PIXEL_TYPE_YUV10 | PIXEL_TYPE_NORMALIZED), normalized, 2, 1),
            Bytes(6, 130));
  // Twelve pixels: one unrolled group and two pairs.
  EXPECT_EQ(ConvertFrame(QvYUV10ToRGB32(PIXEL_TYPE_YUV10, 2), Repeat(plain, 6), 12, 1), Repeat({130, 130, 130, 0}, 12));
}

TEST(YuvConverters, OddLineWritesExactlyItsPixels) {
  // Nine pixels: four pairs and a last pixel whose V lies outside the line.
  const Bytes line = Repeat({128, 60, 128, 60}, 4) + Bytes{128, 60};
  // With no V to read, the ninth pixel must come out as if V were the neutral 128, while its own U
  // of 60 still counts.
  EXPECT_EQ(ConvertFrame(QvYUV8ToRGB24(PIXEL_TYPE_YUV8), line, 9, 1), Repeat({22, 212, 0}, 8) + Rgb(128, 60, 128));
  EXPECT_EQ(ConvertFrame(QvYUV8ToRGB16(PIXEL_TYPE_YUV8), Repeat({128, 128, 128, 128}, 5), 9, 1),
            Repeat(Words({0x8410}), 9));
}

TEST(YuvConverters, PlanarDestinations) {
  // Pixel i of a 4:4:4 line goes to byte i of each plane.
  const Bytes line = {16, 128, 128, 235, 128, 128, 128, 60, 60, 128, 128, 128, 16, 128, 128};
  // The planes follow each other as R, G, B. The third pixel (128, 60, 60) thus puts 22, 212 and 0
  // at offsets 2, 7 and 12 of the 15 bytes.
  EXPECT_EQ(ConvertFrame(QvYUV8444ToRGB24Planar(kYuv444, 0, 1, 2), line, 5, 1),
            (Bytes{0, 255, 22, 130, 0, 0, 255, 212, 130, 0, 0, 255, 0, 130, 0}));
  EXPECT_EQ(ConvertFrame(QvYUV8ToRGB24Planar(PIXEL_TYPE_YUV8), Bytes{0x10, 0x80, 0xEB, 0x80}, 2, 1),
            (Bytes{0, 255, 0, 255, 0, 255}));
}

TEST(YuvConverters, FiltersAreIgnored) {
  QvRGBFilter dark(16);
  // Zero multipliers would turn the picture black if the filter were applied, so the grey 130
  // below shows that it is not. The test stops if they are refused, as it would then prove
  // nothing.
  ASSERT_EQ(dark.SetMultipliers(0.0, 0.0, 0.0), QV_RESULT_OK);
  EXPECT_EQ(ConvertFrame(QvYUV8ToRGB32(PIXEL_TYPE_YUV8), Bytes{128, 128, 128, 128}, 2, 1, &dark),
            Repeat({130, 130, 130, 0}, 2));
}

}  // namespace
