// Pixel type identifiers, size rules and copies of the pixel type classes.

#include <gtest/gtest.h>

#include <memory>

#include "QvBayerRGB10.h"
#include "QvBayerRGB10Packed.h"
#include "QvBayerRGB12Packed.h"
#include "QvGrayscale10.h"
#include "QvGrayscale14.h"
#include "QvGrayscale16.h"
#include "QvGrayscale8.h"
#include "QvRGB24.h"
#include "QvRGB48.h"
#include "QvYUV10.h"
#include "QvYUV8_444.h"

namespace {

using TypePtr = std::unique_ptr<QvPixelType>;

// Flag bits count in comparisons: 0x110001 is grey 8 plus bit 0x100000 and must not equal the bare
// type.
TEST(PixelTypeId, ComparesAllBitsAsUnsigned) {
  EXPECT_EQ(QvPixelTypeID(0x10001), PIXEL_TYPE_GRAYSCALE8);
  EXPECT_NE(QvPixelTypeID(0x110001), PIXEL_TYPE_GRAYSCALE8);
  EXPECT_LT(QvPixelTypeID(0x10001), QvPixelTypeID(0x8010001));
  // Read as signed, 0x80000000 would be negative and sort first; this pair holds only when the top
  // bit is compared as magnitude.
  EXPECT_LT(QvPixelTypeID(0x7FFFFFFF), QvPixelTypeID(0x80000000));
  EXPECT_EQ(PIXEL_TYPE_BAYER_GRBG10 | PIXEL_TYPE_PACKED | PIXEL_TYPE_DUAL_LEFT_RIGHT, QvPixelTypeID(0x1420011));
}

// The types are held through the base class, so one table can mix pixel classes; what labels a
// failing row.
struct SizeCase {
  const char* what;
  std::shared_ptr<QvPixelType> type;
  uint32_t width, height, bytes;
};

TEST(PixelType, BufferSizeRules) {
  // Two packed pixels share three bytes. The odd frame has 9 pixels, taken as 10, hence 10 * 3 / 2
  // = 15. The rounding is done once for the frame: rounding each line of 3 up to 4 would give 18.
  const SizeCase cases[] = {
      {"packed Bayer 10, odd pixel count rounded up", std::make_shared<QvBayerRGB10Packed>(false), 3, 3, 15},
      {"packed Bayer 10, even pixel count", std::make_shared<QvBayerRGB10Packed>(false), 2, 2, 6},
      {"packed dual-tap Bayer 12", std::make_shared<QvBayerRGB12Packed>(true), 4, 1, 6},
      {"grey 10 without the packed bit: plain", std::make_shared<QvGrayscale10>(QvPixelTypeID(0)), 3, 3, 18},
      {"grey 10 with the packed bit", std::make_shared<QvGrayscale10>(QvPixelTypeID(PIXEL_TYPE_PACKED)), 3, 3, 15},
      {"YUV 4:4:4 keeps three whole bytes despite its packed bit", std::make_shared<QvYUV8_444>(false), 3, 3, 27},
      {"grey 8", std::make_shared<QvGrayscale8>(false), 5, 3, 15},
      {"YUV 10 in four bytes per pixel", std::make_shared<QvYUV10>(false, false), 2, 2, 16},
      {"RGB48", std::make_shared<QvRGB48>(false), 2, 3, 36},
  };
  for (const SizeCase& c : cases) {
    EXPECT_EQ(c.type->GetBufferSizeFor(c.width, c.height), c.bytes) << c.what;
  }
}

// Two bytes per pixel is not a size to multiply by: a 2 by 2 frame would come to 8 bytes, where
// GetBufferSizeFor gives 6.
TEST(PixelType, PackedTypeReportsTwoBytesPerPixel) {
  const QvBayerRGB10Packed type(false);
  EXPECT_EQ(type.GetTypeID(), QvPixelTypeID(0x420011));
  EXPECT_EQ(type.GetPixelBitSize(), 10);
  EXPECT_EQ(type.GetPixelByteSize(), 2);
  EXPECT_EQ(QvBayerRGB10Packed(QvPixelTypeID(PIXEL_TYPE_DUAL_LEFT_INVERTED_RIGHT)).GetTypeID(),
            QvPixelTypeID(0x4420011));
}

TEST(PixelType, ConstructorsBuildIdentifiersFromFlags) {
  EXPECT_EQ(QvGrayscale8(true).GetTypeID(), QvPixelTypeID(0x210001));
  // The given identifier keeps its bit 0x1000000, and the interlaced flag adds 0x200000 to it.
  EXPECT_EQ(QvGrayscale8(true, QvPixelTypeID(0x1010001)).GetTypeID(), QvPixelTypeID(0x1210001));
  EXPECT_EQ(QvGrayscale14(true, false).GetTypeID(), QvPixelTypeID(0x110004));
  EXPECT_EQ(QvGrayscale14(false, true).GetTypeID(), QvPixelTypeID(0x210004));
  // The YUV 10 arguments are (interlaced, normalized), the reverse of grey 14.
  EXPECT_EQ(QvYUV10(true, false).GetTypeID(), QvPixelTypeID(0x240002));
  EXPECT_EQ(QvYUV10(false, true).GetTypeID(), QvPixelTypeID(0x140002));
  EXPECT_EQ(QvRGB48(true).GetTypeID(), QvPixelTypeID(0x120004));
}

// Bit 0x100000 decides: 0x320011 has it, while 0x220011 differs only in lacking it.
TEST(PixelType, BayerTenFromIdentifierTakesNormalizedBit) {
  const QvBayerRGB10 type(QvPixelTypeID(0x320011));
  EXPECT_EQ(type.GetTypeID(), QvPixelTypeID(0x320011));
  EXPECT_TRUE(type.IsNormalized());
  EXPECT_FALSE(QvBayerRGB10(QvPixelTypeID(0x220011)).IsNormalized());
}

TEST(PixelType, CloneRebuildsSameClassAndIdentifier) {
  const QvGrayscale16 interlaced(true);
  TypePtr copy(interlaced.Clone());
  // An ASSERT, since the lines below dereference the copy and must not run on null.
  ASSERT_NE(copy, nullptr);
  // The cast looks at the run-time class, which the identifier alone would not prove.
  EXPECT_NE(dynamic_cast<QvGrayscale16*>(copy.get()), nullptr);
  EXPECT_EQ(copy->GetTypeID(), QvPixelTypeID(0x210005));
  EXPECT_EQ(copy->GetPixelBitSize(), 16);

  const QvRGB24 relabelled(QvPixelTypeID(0x420002), 24, 3);
  TypePtr rgb(relabelled.Clone());
  EXPECT_EQ(rgb->GetTypeID(), QvPixelTypeID(0x420002));

  // Braces are needed here: in parentheses the line would declare a function with a parameter
  // named after the constant.
  const QvBayerRGB10Packed packed{QvPixelTypeID(PIXEL_TYPE_DUAL_LEFT_RIGHT_INVERTED)};
  TypePtr packedCopy(packed.Clone());
  EXPECT_EQ(packedCopy->GetTypeID(), QvPixelTypeID(0x2420011));
  // The size rule must survive the copy too: 9 pixels at the reported two bytes would give 18.
  EXPECT_EQ(packedCopy->GetBufferSizeFor(3, 3), 15u);
}

}  // namespace
