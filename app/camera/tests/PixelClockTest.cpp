// The pixel-clock PLL: the search for a setting word, its decoding, and the
// word of the active parameter set.

#include <gtest/gtest.h>

#include "AppState.h"
#include "CamState.h"
#include "log/LogFlags.h"
#include "testing/CamFixture.h"
#include "timing/PixelClock.h"

using namespace CamControl;

namespace {

class PixelClock : public CamFixture {
 protected:
  double& Freq() { return App().gaCamPar(0, CP_ActPixelFreq); }
};

TEST_F(PixelClock, TheSearchFindsTheFirstBestSetting) {
  struct Case {
    double wanted;
    int32_t word;
    double achieved;
  } cases[] = {
      // 92.5: divider 1, N 113 / M 9 = 92.5696; 0x400000 + 7 + 110 x 1024.
      {92.5, 0x41B807, 7.3728 * 113 / 9},
      // 60: divider 1, 122 / 15 = 59.96544 (57 / 7 = 60.035 comes first
      // but is farther); 0x400000 + 13 + 119 x 1024.
      {60, 0x41DC0D, 7.3728 * 122 / 15},
      // 20: divider 4, 76 / 7 = 20.0119 (bits 256 + 5 + 73 x 1024); 8 finds
      // nothing nearer, 16 ends the search early.
      {20, 0x412505, 7.3728 / 4 * 76 / 7},
      // 106.496: divider 1, N at the end of its range, 130 / 9 exactly;
      // 0x400000 + 7 + 127 x 1024.
      {106.496, 0x41FC07, 7.3728 * 130 / 9},
  };
  for (const auto& c : cases) {
    double wanted = c.wanted, achieved = 0;
    EXPECT_EQ(FindPllRegister(wanted, achieved), c.word) << c.wanted;
    EXPECT_NEAR(achieved, c.achieved, 1e-12) << c.wanted;
    EXPECT_EQ(wanted, c.wanted);
  }
}

TEST_F(PixelClock, AWantedFrequencyAbove120IsSearchedAs120InTheCallersVariable) {
  double wanted = 150, achieved = 0;
  const int32_t word = FindPllRegister(wanted, achieved);
  EXPECT_EQ(wanted, 120);
  double at120 = 120, achieved120 = 0;
  EXPECT_EQ(word, FindPllRegister(at120, achieved120));
  EXPECT_EQ(achieved, achieved120);
  EXPECT_NEAR(PllBitsToFrequency(word, 0), achieved, 1e-12);
}

TEST_F(PixelClock, DividerBitsAndDecoding) {
  struct Case {
    int32_t divider, bits;
  } cases[] = {{1, 0},    {2, 128},   {4, 256}, {8, 384}, {16, 512}, {32, 640},
               {64, 768}, {128, 896}, {3, 0},   {0, 0},   {256, 0}};
  for (const auto& c : cases) EXPECT_EQ(DividerToPllBits(c.divider), c.bits) << c.divider;
  EXPECT_NEAR(PllBitsToFrequency(0x400000, 0), 11.0592, 1e-12);  // 2 x 3 / 2 x 3.6864
  EXPECT_NEAR(PllBitsToFrequency(0x41B807, 0), 92.5696, 1e-9);
  EXPECT_DOUBLE_EQ(PllBitsToFrequency(0x41B807, -1), 92.57);
  EXPECT_DOUBLE_EQ(PllBitsToFrequency(0x400000, -1), 11.06);
}

TEST_F(PixelClock, TheWordOfTheActiveSetIsSearchedOnceAndShown) {
  Cam().gdblPixelClock = 92.5;
  App().gLogFlags = LOG_CAMERA_REQUEST;
  for (double outside : {0.5, 150.0}) {
    ResetCamState();
    Cam().gdblPixelClock = 92.5;
    Freq() = outside;
    int32_t type = 3;
    EXPECT_EQ(GetPixelClockText(type), 0x61B807) << outside;  // with bit 21
    EXPECT_NEAR(Freq(), 92.5696, 1e-12) << "the achieved frequency goes back into the set";
  }
  EXPECT_EQ(neighbours->log.calls.back(), "lblPixelClock(pixelclock = 92.57 Mhz)");
  // The set now holds the cached frequency: no second search.
  Cam().block.lngPixelClockRegister = 0x400123;
  int32_t type = 7;
  EXPECT_EQ(GetPixelClockText(type), 0x600123);
}

TEST_F(PixelClock, Types4And5TakeKilohertz) {
  Freq() = 40;
  int32_t type = 4;
  EXPECT_EQ(GetPixelClockText(type), 40000);
  type = 5;
  Freq() = 0.5;
  Cam().gdblPixelClock = 100;
  EXPECT_EQ(GetPixelClockText(type), 100000);
  EXPECT_EQ(Freq(), 0.5) << "nothing else happens";
  EXPECT_TRUE(neighbours->log.calls.empty());
}

TEST_F(PixelClock, NoLabelWithoutCameraRequestLogging) {
  Freq() = 92.5;
  int32_t type = 1;
  EXPECT_EQ(GetPixelClockText(type), 0x61B807);
  EXPECT_TRUE(neighbours->log.calls.empty());
}

}  // namespace
