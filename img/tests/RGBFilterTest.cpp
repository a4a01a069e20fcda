// The colour filter's tables and the shared conversion tables.

#include <gtest/gtest.h>

#include <cmath>

#include "QvConversionTables.h"
#include "QvRGBFilter.h"
#include "QvResultCode.h"

namespace {

// A table has two to the power of the bit size entries, here 4096, and each starts out holding its
// own index.
TEST(RGBFilter, NewFilterIsIdentity) {
  const QvRGBFilter filter(12);
  EXPECT_EQ(filter.GetBitSize(), 12u);
  EXPECT_EQ(filter.GetEntryCount(), 4096u);
  for (uint32_t i : {0u, 1u, 255u, 256u, 2730u, 4095u}) {
    EXPECT_EQ(filter.GetRedValue16(i), i);
    EXPECT_EQ(filter.GetGreenValue16(i), i);
    EXPECT_EQ(filter.GetBlueValue16(i), i);
  }
  for (uint32_t i : {0u, 100u, 255u}) {
    EXPECT_EQ(filter.GetRedValue8(i), i);
    EXPECT_EQ(filter.GetBlueValue8(i), i);
  }
  EXPECT_TRUE(filter.HasIdentity8BitTables());
}

// Sizes outside the range are moved to the nearest limit, not refused: 4 acts as 8 and 20 as 16.
TEST(RGBFilter, BitSizeIsKeptBetweenEightAndSixteen) {
  EXPECT_EQ(QvRGBFilter(4).GetEntryCount(), 256u);
  EXPECT_EQ(QvRGBFilter(20).GetEntryCount(), 65536u);
}

TEST(RGBFilter, GainsAreCappedAtLastEntry) {
  QvRGBFilter filter(12);
  EXPECT_EQ(filter.SetMultipliers(1.5, 1.0, 1.0), QV_RESULT_OK);
  // 3 * 1.5 is 4.5 and becomes 4. Input 2730 lands exactly on 4095, and 4095 would reach 6142
  // without the cap.
  EXPECT_EQ(filter.GetRedValue16(3), 4);
  EXPECT_EQ(filter.GetRedValue16(2730), 4095);
  EXPECT_EQ(filter.GetRedValue16(4095), 4095);
  EXPECT_EQ(filter.GetGreenValue16(2730), 2730);
  EXPECT_EQ(filter.GetRedValue8(200), 255);  // 300 capped in the 8-bit table
  EXPECT_EQ(filter.GetRedValue8(100), 150);
  EXPECT_FALSE(filter.HasIdentity8BitTables());
  // Gains replace earlier ones: the tables are computed from the index again, since scaling the
  // present entries by 1.0 would leave the 1.5 in place.
  EXPECT_EQ(filter.SetMultipliers(1.0, 1.0, 1.0), QV_RESULT_OK);
  EXPECT_TRUE(filter.HasIdentity8BitTables());
}

TEST(RGBFilter, OffsetsAddAndCap) {
  QvRGBFilter filter(8);
  EXPECT_EQ(filter.SetMultipliers(1.0, 1.0, 1.0, 10, 0, 0), QV_RESULT_OK);
  EXPECT_EQ(filter.GetRedValue16(0), 10);
  EXPECT_EQ(filter.GetRedValue16(250), 255);
  EXPECT_EQ(filter.GetGreenValue16(0), 0);
  QvRGBFilter flat(8);
  // With a gain of zero every entry is just its offset, so 300 is capped at 255 and 7 stays for
  // any input.
  EXPECT_EQ(flat.SetMultipliers(0.0, 0.0, 0.0, 300, 7, 0), QV_RESULT_OK);
  EXPECT_EQ(flat.GetRedValue16(17), 255);
  EXPECT_EQ(flat.GetGreenValue16(200), 7);
}

TEST(RGBFilter, RefusedGainsChangeNothing) {
  QvRGBFilter filter(12);
  // The marker 77 shows a rebuild, which would put 5 back.
  ASSERT_EQ(filter.SetRedValue(5, 77), QV_RESULT_OK);
  EXPECT_EQ(filter.SetMultipliers(-0.5, 1.0, 1.0), QV_RESULT_INVALID_ARGUMENT);
  // Red is valid and green is not, so all gains must be checked before the first table is written.
  // NaN compares false with everything, so a test for below zero alone would let it pass.
  EXPECT_EQ(filter.SetMultipliers(1.0, std::nan(""), 1.0), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(filter.GetRedValue16(5), 77);
  EXPECT_EQ(filter.GetRedValue16(6), 6);
}

TEST(RGBFilter, SetValueKeepsTablesInStep) {
  QvRGBFilter filter(12);
  EXPECT_EQ(filter.SetRedValue(300, 1000), QV_RESULT_OK);
  EXPECT_EQ(filter.GetRedValue16(300), 1000);
  EXPECT_EQ(filter.GetRedValue8(300), 44);  // entry 44: the input's low 8 bits, unchanged
  EXPECT_TRUE(filter.HasIdentity8BitTables());
  // An input below 256 is written to both tables, and the 8-bit one caps 1000 at 255.
  EXPECT_EQ(filter.SetGreenValue(100, 1000), QV_RESULT_OK);
  EXPECT_EQ(filter.GetGreenValue8(100), 255);
  EXPECT_EQ(filter.GetGreenValue16(100), 1000);
  // 4096 is one past the end both as input and as value, and either is refused.
  EXPECT_EQ(filter.SetBlueValue(4096, 1), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(filter.SetBlueValue(1, 4096), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(filter.GetBlueValue16(1), 1);
}

TEST(RGBFilter, SixteenBitLookUpIgnoresBitsAboveTable) {
  QvRGBFilter filter(10);
  ASSERT_EQ(filter.SetRedValue(3, 9), QV_RESULT_OK);
  // 0x403 keeps its low 10 bits, 3, and so finds the changed entry; 0xFFFF becomes 1023.
  EXPECT_EQ(filter.GetRedValue16(0x403), 9);
  EXPECT_EQ(filter.GetRedValue16(0xFFFF), 1023);
}

// With shared tables the original would also read 200 at entry 1.
TEST(RGBFilter, CopyHasTablesOfItsOwn) {
  QvRGBFilter original(8);
  QvRGBFilter copy(original);
  ASSERT_EQ(copy.SetRedValue(1, 200), QV_RESULT_OK);
  EXPECT_EQ(original.GetRedValue16(1), 1);
  EXPECT_EQ(copy.GetRedValue8(1), 200);
}

TEST(ConversionTables, Entries) {
  EXPECT_EQ(GreyToRGB565Table[255], 0xFFFF);
  // 128 gives fields 16, 32 and 16: 0x8000 + 0x0400 + 0x0010.
  EXPECT_EQ(GreyToRGB565Table[128], 0x8410);
  EXPECT_EQ(GreyToRGB565Table[0], 0x0000);
  EXPECT_EQ(GreyToRGB32Table[1], 0x01010101u);
  EXPECT_EQ(GreyToRGB32Table[0xAB], 0xABABABABu);
  // Expansion only shifts the field up, so full scale gives 31 * 8 = 248 and 63 * 4 = 252, not
  // 255.
  EXPECT_EQ(Expand5To8Table[31], 248);
  EXPECT_EQ(Expand6To8Table[63], 252);
  EXPECT_EQ(Expand6To8Table[0x18], 0x60);
}

}  // namespace
