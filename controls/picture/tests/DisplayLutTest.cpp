// The display lookup table: the main table's formula on worked examples, the
// setters' clamps, the channel tables behind the colour factors and the two
// false-colour ramps.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CDisplayLut.h"

namespace {

// Pins the numbers a display lookup table must produce. Each test builds its own table object,
// drives it through the setters and reads the resulting tables or getters, so no state passes
// between tests. Rows of worked examples are run in a loop against the main table; the channel
// tables are then checked against that main table rather than against fixed levels.
struct LutCase {
  const char* name;
  double contrast, brightness, basic;
  int base;
  std::vector<std::pair<int, int>> levels;  // input -> output
};

TEST(DisplayLutTest, TheMainTableFollowsTheContrastCurveOnWorkedExamples) {
  // At contrast c the distance from the base is raised to the power 1 + c: with c = 1 and base 64,
  // level 70 gives 64 + 6 * 6 = 100, and level 140 at base 128 gives 272, held at 255. At -1 each
  // distance becomes 1, even 0, so 128 gives 129. Brightness 0.5 adds 127.
  const std::vector<LutCase> cases = {
      {"contrast 1, base 128", 1, 0, 0, 128, {{0, 0}, {126, 124}, {127, 127}, {128, 128}, {129, 129}, {130, 132}, {140, 255}}},
      {"contrast -1", -1, 0, 0, 128, {{0, 127}, {127, 127}, {128, 129}, {255, 129}}},
      {"brightness 0.5", 0, 0.5, 0, 128, {{0, 127}, {127, 254}, {128, 255}, {255, 255}}},
      {"contrast 1, base 64", 1, 0, 0, 64, {{60, 48}, {70, 100}, {64, 64}}},
      {"basic brightness -0.5", 0, 0, -0.5, 128, {{0, 0}, {127, 0}, {128, 1}, {255, 128}}},
      {"initial", 0, 0, 0, 128, {{0, 0}, {1, 1}, {128, 128}, {254, 254}, {255, 255}}},
  };
  for (const LutCase& c : cases) {
    SCOPED_TRACE(c.name);
    CDisplayLut lut;
    lut.SetContrast(c.contrast);
    lut.SetBrightness(c.brightness);
    lut.SetBasicBrightness(c.basic);
    lut.SetContrastBase(uint8_t(c.base));
    for (auto [in, out] : c.levels) EXPECT_EQ(lut.Main()[in], out) << "level " << in;
  }
}

TEST(DisplayLutTest, SettersClampOrKeepAsTheirRulesSay) {
  CDisplayLut lut;
  lut.SetContrast(0.5);
  // Too low a contrast is ignored, while too high a one is clamped to 1.
  lut.SetContrast(-2);
  EXPECT_EQ(lut.Contrast(), 0.5);
  lut.SetContrast(NAN);
  EXPECT_EQ(lut.Contrast(), 0.5);
  lut.SetContrast(3);
  EXPECT_EQ(lut.Contrast(), 1.0);
  lut.SetBrightness(-2);
  EXPECT_EQ(lut.Brightness(), -1.0);
  lut.SetBrightness(NAN);
  EXPECT_EQ(lut.Brightness(), -1.0);
  lut.SetBasicBrightness(7);
  EXPECT_EQ(lut.BasicBrightness(), 1.0);
  lut.SetContrastBase(0);
  EXPECT_EQ(lut.ContrastBase(), 1);
  lut.SetContrastBase(255);
  EXPECT_EQ(lut.ContrastBase(), 254);
  EXPECT_FALSE(lut.Neutral());
}

TEST(DisplayLutTest, ChannelTablesFollowTheMainTableAndTheFactors) {
  CDisplayLut lut;
  EXPECT_TRUE(lut.Neutral());
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(lut.Red()[i], i);
    ASSERT_EQ(lut.Blue()[i], i);
  }
  // Green has 511 entries in half-level steps, so index 510 reaches level 255.
  for (int j = 0; j < 511; ++j) ASSERT_EQ(lut.Green()[j], j / 2) << j;

  lut.SetContrast(1);  // main no longer the identity
  lut.SetRedFactor(1.5);
  // 169 * 1.5 = 253.5 is cut to main index 253; from 170 on the index stays at 255.
  EXPECT_EQ(lut.Red()[169], lut.Main()[253]);
  EXPECT_EQ(lut.Red()[170], lut.Main()[255]);
  EXPECT_EQ(lut.Red()[255], lut.Main()[255]);
  EXPECT_EQ(lut.Blue()[100], lut.Main()[100]) << "only the red table changed";
  lut.SetGreenFactor(0.5);
  EXPECT_EQ(lut.Green()[510], lut.Main()[127]);
  EXPECT_EQ(lut.Green()[9], lut.Main()[2]);
  lut.SetBlueFactor(-1);
  EXPECT_EQ(lut.Blue()[200], lut.Main()[0]);
}

TEST(DisplayLutTest, FalseColourRampsRunFromBlackToNearWhite) {
  CDisplayLut lut;
  const auto& ramp = lut.FalseColours();
  EXPECT_EQ(ramp[0], 0x000000u);
  EXPECT_EQ(ramp[127], 0xFE0000u);
  EXPECT_EQ(ramp[128], 0xFF0000u);
  EXPECT_EQ(ramp[256], 0xFFFF00u);
  EXPECT_EQ(ramp[384], 0x00FF00u);
  EXPECT_EQ(ramp[512], 0x00FFFFu);
  EXPECT_EQ(ramp[640], 0x0000FFu);
  EXPECT_EQ(ramp[767], 0xFEFEFFu);
  const auto& bitmap = lut.BitmapFalseColours();
  // One entry shorter than the other ramp, with the red and blue bytes swapped.
  EXPECT_EQ(bitmap.size(), 767u);
  EXPECT_EQ(bitmap[127], 0x0000FEu);
  EXPECT_EQ(bitmap[640], 0xFF0000u);
  EXPECT_EQ(bitmap[766], 0xFFFCFCu);
}

}  // namespace
