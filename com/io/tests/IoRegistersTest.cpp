// Register words of the I/O and timing blocks and the rescaler arithmetic,
// against values worked out by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "IoRegisters.h"

namespace {

using namespace IoRegisters;

TEST(IoRegisterWords, PulseGeneratorGpioAndDebounce) {
  EXPECT_EQ(PulseTiming(100, 200), 0x00C80064u);
  EXPECT_EQ(PulseControl(3, true, 2), 0x00090003u);
  EXPECT_EQ(PulseControl(0xFF, false, 7), 0x001C00FFu);
  EXPECT_EQ(PulseControl(0, false, 1), 0x00040000u);

  EXPECT_EQ(GpioConfig({1, 2, 3, 4, 5, 6, 7, 15}), 0xD540F939u);
  EXPECT_EQ(GpioConfigAssignment(0x00030001, 0), 13);
  EXPECT_EQ(GpioConfigAssignment(0xD540F939, 7), 15);
  EXPECT_EQ(GpioConfigAssignment(0xD540F939, 3), 4);

  EXPECT_EQ(GpioFunction({1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 0x00000039u);
  EXPECT_EQ(GpioFunction({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}), 0xC0000000u);
  EXPECT_EQ(GpioFunctionSelector(0x00000039, 2), 3);

  EXPECT_EQ(GpioWord(0x1234, 0x5678), 0x12345678u);
  EXPECT_EQ(DebounceWord(0x1111, 0x2222), 0x22221111u);
}

TEST(IoRegisterWords, LookUpTableEntries) {
  EXPECT_EQ(LutEntryWord(0, 0), 0x80000000u);
  EXPECT_EQ(LutEntryWord(1, 0), 0x80010000u);
  EXPECT_EQ(LutEntryWord(254, 0), 0x80FE0000u);
  EXPECT_EQ(LutEntryWord(255, 0), 0xA0FF0000u);
  EXPECT_EQ(LutEntryWord(7, 0x10000), 0x84070000u);    // q16 in bit 26
  EXPECT_EQ(LutEntryWord(7, 0x20000), 0x88070000u);    // q17 in bit 27
  EXPECT_EQ(LutEntryWord(255, 0x3FFFF), 0xACFFFFFFu);  // every output, end bit
  EXPECT_EQ(LutEntryWord(0x12, 0x8001), 0x80128001u);
}

TEST(IoRegisterWords, RescalerDelayerCounterTimestamp) {
  EXPECT_EQ(RescalerBackup(500, 1, true), 0x01F40011u);
  EXPECT_EQ(RescalerSetup(100, 1, 2, 3), 0x00640143u);
  EXPECT_EQ(RescalerSetup(100, 1, 2, 8), 0x00640140u);  // input 8 does not fit three bits
  EXPECT_EQ(RescalerBackup(0xFFFF, 8, false), 0x0FFF0000u);
  EXPECT_EQ(RescalerSize(0), 4095u);
  EXPECT_EQ(RescalerSize(1), 65535u);
  EXPECT_EQ(RescalerSize(2), 0u);

  EXPECT_EQ(DelayerWord(1000, 6, 7), 0x03E80067u);
  EXPECT_EQ(CounterWord(1, 2, 3, 4), 0x00040321u);
  EXPECT_EQ(TimestampSetup(3, 2, 7, 1, 5, 1), 0x0002A5D3u);
  EXPECT_EQ(TriggerPush(5, 1), 0x00000511u);
  EXPECT_EQ(TriggerPush(15, 0), 0x00000F10u);
}

TEST(RescalerArithmetic, InputFrequency) {
  double f = 0;
  // Divider 1, factor code 0, granularity code 1 (4 cycles), 1000 units:
  // 1 / (1000 * 30 * 4 ns) = 8333.33 Hz.
  RescalerResult r = RescalerInputFrequency(0x00010020, 1000, 4095, f);
  EXPECT_EQ(r.code, 0u);
  EXPECT_NEAR(f, 8333.333, 0.001);

  f = -1;
  r = RescalerInputFrequency(0x00010020, 100, 4095, f);  // 1 * 100 < 256
  EXPECT_EQ(r.code, 25u);
  EXPECT_STREQ(r.message, "Input frequency too slow.");
  EXPECT_EQ(f, -1);

  r = RescalerInputFrequency(0x00010020, 4095, 4095, f);
  EXPECT_EQ(r.code, 25u);
  EXPECT_STREQ(r.message, "Input frequency to slow or no input assigned to rescaler.");

  // Factor code 1 (16): 1 * 16 is not below 16.
  EXPECT_EQ(RescalerInputFrequency(0x00010100, 16, 4095, f).code, 0u);
  EXPECT_NEAR(f, 1.0 / (16 * 30e-9), 1e-3);
  // Factor code 3 has no factor: nothing to be below.
  EXPECT_EQ(RescalerInputFrequency(0x00010320, 100, 4095, f).code, 0u);
  EXPECT_NEAR(f, 1.0 / (100 * 30 * 4e-9), 1e-3);
  // Granularity code 3 (256 cycles), divider 2, factor code 2 (4096): 2 * 3000 >= 4096.
  EXPECT_EQ(RescalerInputFrequency(0x00020260, 3000, 65535, f).code, 0u);
  EXPECT_NEAR(f, 1.0 / (3000 * 30 * 256e-9), 1e-6);
  // Only the low 16 bits count as the period; none at all is no measurement.
  EXPECT_EQ(RescalerInputFrequency(0x00010000, 0x10000 + 1000, 65535, f).code, 0u);
  EXPECT_NEAR(f, 1.0 / (1000 * 30e-9), 1e-3);
  r = RescalerInputFrequency(0x00010000, 0x10000, 65535, f);
  EXPECT_EQ(r.code, 25u);
  EXPECT_STREQ(r.message, "Input frequency to slow or no input assigned to rescaler.");
}

TEST(RescalerArithmetic, GranularityThresholds) {
  const struct {
    double hz;
    uint16_t kind;
    uint8_t granularity;
  } cases[] = {
      {2500, 0, 1}, {2500, 1, 0}, {8333.33, 0, 0}, {508.9, 0, 3}, {509, 0, 2}, {2035, 0, 1},
      {8138, 0, 0}, {31.9, 1, 3}, {32, 1, 2},      {128, 1, 1},   {509, 1, 0}, {1e6, 2, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(RescalerGranularityFor(c.hz, c.kind), c.granularity) << c.hz << " " << c.kind;
}

TEST(RescalerArithmetic, TargetCycles) {
  uint32_t cycles = 0;
  ASSERT_TRUE(RescalerTargetCycles(1000, cycles));
  EXPECT_EQ(cycles, 33334u);  // 1000000 / 30 + 1
  ASSERT_TRUE(RescalerTargetCycles(0.25, cycles));
  EXPECT_EQ(cycles, 133333334u);  // 4e9 / 30 + 1
  ASSERT_TRUE(RescalerTargetCycles(3e9, cycles));
  EXPECT_EQ(cycles, 1u);  // ceil(0.33 ns) / 30 + 1
  cycles = 7;
  EXPECT_FALSE(RescalerTargetCycles(0, cycles));
  EXPECT_FALSE(RescalerTargetCycles(-5, cycles));
  EXPECT_FALSE(RescalerTargetCycles(std::nan(""), cycles));
  EXPECT_FALSE(RescalerTargetCycles(0.1, cycles));  // 1e10 ns does not fit 32 bits
  EXPECT_EQ(cycles, 7u);
}

TEST(RescalerArithmetic, BestFactor) {
  uint8_t m = 9;
  uint16_t d = 9;
  // cycles 33334, granularity 0, measured 1000, dividers below 4095:
  //   m 0: d = 256*33334/1000 = 8533, too big
  //   m 1: d = 16*33334/1000 = 533, out = 533*1000/16 = 33312, diff 22
  //   m 2: d = 4096*33334/1000 = 136536, too big
  ASSERT_TRUE(RescalerBestFactor(33334, 0, 1000, 4095, m, d));
  EXPECT_EQ(m, 1);
  EXPECT_EQ(d, 533);
  // The same below 65535: m 0 gives out = 8533*1000/256 = 33332, diff 2.
  ASSERT_TRUE(RescalerBestFactor(33334, 0, 1000, 65535, m, d));
  EXPECT_EQ(m, 0);
  EXPECT_EQ(d, 8533);
  // A tie: cycles 333334, granularity 1 (4), measured 13333:
  //   m 0: d = 85333504/53332 = 1600, out = 4*1600*13333/256 = 333325, diff 9
  //   m 1: d = 5333344/53332 = 100, out = 4*100*13333/16 = 333325, diff 9: the smaller m stays
  //   m 2: d = 1365336064/53332 = 25600, too big
  ASSERT_TRUE(RescalerBestFactor(333334, 1, 13333, 4095, m, d));
  EXPECT_EQ(m, 0);
  EXPECT_EQ(d, 1600);
  // A divider equal to the size is never proposed: m 1 gives d = 16*4095/16 = 4095
  // (m 0 and m 2 give 65520 and 1048320).
  EXPECT_FALSE(RescalerBestFactor(4095, 0, 16, 4095, m, d));
  ASSERT_TRUE(RescalerBestFactor(4095, 0, 16, 4096, m, d));
  EXPECT_EQ(m, 1);
  EXPECT_EQ(d, 4095);
  // No measurement, no size: nothing usable, outputs untouched.
  m = 9;
  d = 9;
  EXPECT_FALSE(RescalerBestFactor(33334, 0, 0, 4095, m, d));
  EXPECT_FALSE(RescalerBestFactor(33334, 0, 1000, 0, m, d));
  EXPECT_EQ(m, 9);
  EXPECT_EQ(d, 9);
}

}  // namespace
