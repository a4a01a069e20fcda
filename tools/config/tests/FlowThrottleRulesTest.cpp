// The flow throttle's delay arithmetic, the signal generator's texts and the
// white-balance analysis, without windows.

#include <gtest/gtest.h>

#include <vector>

#include "InterPacketDelay.h"
#include "SignalTexts.h"
#include "WhiteBalance.h"

namespace {

using namespace tavrel;

// Checks the packet delay, signal timing and white-balance calculations by calling them directly
// and comparing numbers and display texts. The delay and signal tests mostly walk tables of cases,
// while the white-balance test enters both with ready channel means and with raw RGB bytes. Delays
// and widths count in steps of 30 ns, which links the stored 16-bit values to the nanoseconds in
// the labels. The tests share no state and can run in any order.
TEST(InterPacketDelay, TheDelayForARateOnALink) {
  struct Case {
    uint32_t rate;
    int link;
    double transmit;
    double timePerPacket;
    uint16_t delay;
    const char* text;
  };
  // For the first row, 1440 bytes at 5000000 bytes/s last 288000 ns and take 144000 ns to send, so
  // (288000 - 144000) / 30 = 4800. The faster link leaves (288000 - 14400) / 30 = 9120. Equal
  // times give a plain 0; the warning appears once the packet time falls below the transmit time.
  const Case cases[] = {
      {5000000, LINK_100_MBITS, 144000, 288000, 4800, "4800"},
      {5000000, LINK_1000_MBITS, 14400, 288000, 9120, "9120"},
      {10000000, LINK_100_MBITS, 144000, 144000, 0, "0"},
      {20000000, LINK_100_MBITS, 144000, 72000, 0, "0, Data rate > link speed!"},
      {100, LINK_100_MBITS, 144000, 14400000000.0, 65535, "65535, but computed higher!"},
      {10, LINK_10_MBITS, 1440000, 144000000000.0, 65535, "65535, but computed higher!"},
      // (205714.28... - 144000) / 30 = 2057.14...: rounded up.
      {7000000, LINK_100_MBITS, 144000, 1440000000000.0 / 7000000, 2058, "2058"},
      // (2110044.69... - 144000) / 30 = 65534.82...: rounded up to exactly
      // 65535, which still fits and shows as a number.
      {682450, LINK_100_MBITS, 144000, 1440000000000.0 / 682450, 65535, "65535"},
  };
  for (const Case& c : cases) {
    const auto f = ComputeInterPacketDelay(c.rate, 1310720, c.link, 1440);
    // The optional is dereferenced below, so an empty result has to end the test here.
    ASSERT_TRUE(f.has_value()) << c.rate;
    EXPECT_DOUBLE_EQ(f->packetTransmitTime, c.transmit) << c.rate;
    EXPECT_DOUBLE_EQ(f->timePerPacket, c.timePerPacket) << c.rate;
    EXPECT_EQ(f->delay, c.delay) << c.rate;
    EXPECT_EQ(f->delayText.toStdString(), c.text) << c.rate;
  }
  const auto f = ComputeInterPacketDelay(5000000, 1310720, LINK_100_MBITS, 1440);
  // 5000000 / 1310720 has a finite binary form and can be compared directly; 5000000 / 1440 recurs
  // and needs a tolerance.
  EXPECT_DOUBLE_EQ(f->framesPerSecond, 3.814697265625);
  EXPECT_NEAR(f->packetsPerSecond, 3472.2222222222, 1e-9);
  // Nothing computed: a rate of 0, a link outside the list.
  EXPECT_FALSE(ComputeInterPacketDelay(0, 1310720, LINK_100_MBITS, 1440).has_value());
  EXPECT_FALSE(ComputeInterPacketDelay(5000000, 1310720, 3, 1440).has_value());
  EXPECT_FALSE(ComputeInterPacketDelay(5000000, 1310720, -1, 1440).has_value());
}

TEST(InterPacketDelay, TheLabelGroupsTheNanoseconds) {
  EXPECT_EQ(PacketDelayLabel(4800).toStdString(), "Packet Delay (144,000 ns)");
  // 65535 * 30 = 1966050 no longer fits in 16 bits, so the product must be formed in a wider type.
  EXPECT_EQ(PacketDelayLabel(65535).toStdString(), "Packet Delay (1,966,050 ns)");
  EXPECT_EQ(PacketDelayLabel(0).toStdString(), "Packet Delay (0 ns)");
  EXPECT_EQ(PacketDelayLabel(1).toStdString(), "Packet Delay (30 ns)");
}

TEST(SignalTexts, TimesInGroupedDigits) {
  struct Case {
    uint16_t delay, width;
    uint8_t granularity;
    const char *delayText, *widthText, *unitText;
  };
  // One unit lasts (granularity + 1) * 30 ns, so granularity 255 gives 256 * 30 = 7680 ns. The
  // last row is the largest product, 65535 * 7680 = 503308800.
  const Case cases[] = {
      {0, 1, 0, "0 nanoseconds", "30 nanoseconds", "Number of PCI clock cycles (30 ns) = 30 ns"},
      {1000, 2, 0, "30,000 nanoseconds", "60 nanoseconds", "Number of PCI clock cycles (30 ns) = 30 ns"},
      {1, 1, 255, "7,680 nanoseconds", "7,680 nanoseconds", "Number of PCI clock cycles (30 ns) = 7,680 ns"},
      {65535, 65535, 255, "503,308,800 nanoseconds", "503,308,800 nanoseconds",
       "Number of PCI clock cycles (30 ns) = 7,680 ns"},
  };
  for (const Case& c : cases) {
    const SignalTexts t = MakeSignalTexts(c.delay, c.width, c.granularity);
    EXPECT_EQ(t.delay.toStdString(), c.delayText);
    EXPECT_EQ(t.width.toStdString(), c.widthText);
    EXPECT_EQ(t.granularity.toStdString(), c.unitText);
  }
}

TEST(WhiteBalance, TheBrightestChannelSetsTheGains) {
  // A gain is the highest mean divided by the channel's own: 200 / 100 = 2, 200 / 200 = 1 and 200
  // / 50 = 4.
  EXPECT_EQ(WhiteBalance::FromMeans({100, 200, 50}).Text().toStdString(),
            "Mean RGB value = (100, 200, 50),\nSuggested RGB gain = (2.000, 1.000, 4.000)");
  // The text cuts the fraction off the means instead of rounding, so 127.9 shows as 127.
  EXPECT_EQ(WhiteBalance::FromMeans({127.9, 127.9, 127.9}).Text().toStdString(),
            "Mean RGB value = (127, 127, 127),\nSuggested RGB gain = (1.000, 1.000, 1.000)");
  // A black channel keeps gain 1; an all-black frame suggests 1 throughout.
  EXPECT_EQ(WhiteBalance::FromMeans({0, 100, 50}).gain, (std::array<double, 3>{1.0, 1.0, 2.0}));
  EXPECT_EQ(WhiteBalance::FromMeans({0, 0, 0}).gain, (std::array<double, 3>{1.0, 1.0, 1.0}));
  // From pixels: two pixels (10, 20, 40) and (30, 20, 0).
  const std::vector<uint8_t> rgb{10, 20, 40, 30, 20, 0};
  // The count is in pixels, not bytes: 2 pixels cover the 6 bytes. Red averages (10 + 30) / 2 =
  // 20, and blue (40 + 0) / 2 = 20.
  const WhiteBalance b = WhiteBalance::Analyze(rgb.data(), 2);
  EXPECT_EQ(b.mean, (std::array<double, 3>{20, 20, 20}));
  // With no pixels there is nothing to divide by, and the gains stay at 1.
  EXPECT_EQ(WhiteBalance::Analyze(rgb.data(), 0).gain, (std::array<double, 3>{1.0, 1.0, 1.0}));
}

}  // namespace
