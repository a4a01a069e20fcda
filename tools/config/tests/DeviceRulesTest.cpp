// The Device page's and the time-out calculator's rules without a window.

#include <gtest/gtest.h>

#include "DeviceRules.h"
#include "TimeoutCalculator.h"

namespace {

using namespace tavrel;

// Checks the plain functions behind the device settings and the time-out calculation with tables
// of inputs and expected results. The MAC address functions are tested in both directions, from
// one text to six fields and back, and both report a refusal as an empty value. The stepping, mode
// and multicast tests fix the limits of their ranges, and the calculator table follows three
// time-outs computed from one set of inputs. No state is shared between the tests.
TEST(DeviceRules, MacFieldsAreReadInTheColonFormThenTheDashForm) {
  struct Case {
    std::string text;
    MacFields fields;
  };
  const Case cases[] = {
      {"00:50:C2:10:00:01", {"00", "50", "C2", "10", "00", "01"}},
      {"00-50-c2-10-0a-1", {"00", "50", "C2", "10", "0A", "01"}},
      {"0:1:2:3:4:5", {"00", "01", "02", "03", "04", "05"}},
      {"", {}},
      {"00:50:C2:10:00", {}},
      {"00-50:C2-10-00-01", {}},  // neither form whole
      {"zz:50:C2:10:00:01", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(MacFieldsOf(c.text), c.fields) << c.text;
}

// All six fields at FF are the default and give an empty text, while FE in the last field is
// already enough for a real address. One empty or unreadable field drops the entire text, not only
// its own part.
TEST(DeviceRules, TheMacTextIsTheColonFormOfSixReadableFieldsThatAreNotTheDefault) {
  struct Case {
    MacFields fields;
    std::string text;
  };
  const Case cases[] = {
      {{"00", "50", "c2", "10", "0", "1"}, "00:50:C2:10:00:01"},
      {{"FF", "FF", "FF", "FF", "FF", "FF"}, ""},
      {{"FF", "FF", "FF", "FF", "FF", "FE"}, "FF:FF:FF:FF:FF:FE"},
      {{"00", "11", "", "33", "44", "55"}, ""},
      {{"00", "11", "G2", "33", "44", "55"}, ""},
      {{}, ""},
  };
  // The row with {} is indexed too, so a default-made MacFields must still hold its elements.
  for (const Case& c : cases) EXPECT_EQ(MacTextOf(c.fields), c.text) << c.fields[2];
  unsigned value = 0;
  EXPECT_TRUE(MacFieldReads("7f", &value));
  EXPECT_EQ(value, 0x7Fu);
  EXPECT_TRUE(MacFieldReads("1x", &value)) << "reads as far as it can";
  EXPECT_EQ(value, 1u);
  EXPECT_FALSE(MacFieldReads("x1"));
  EXPECT_FALSE(MacFieldReads(""));
}

// Traced for "1000": 1000 / 32 = 31, so it goes down to 992, and the step gives 1024 or 960.
// Results stay within 32 and 16224, and an empty text counts as 0.
TEST(DeviceRules, ThePacketSizeSpinRoundsDownToAMultipleOf32ThenStepsWithinTheRange) {
  struct Case {
    const char* text;
    int direction;
    uint32_t result;
  };
  // 1010 = 31 x 32 + 18 (= 63 x 16 + 2) goes down to 992 before its step.
  const Case cases[] = {
      {"1000", 1, 1024}, {"1000", -1, 960},   {"32", -1, 32}, {"16224", 1, 16224}, {"0", -1, 32},
      {"", 1, 32},       {"16256", 1, 16224}, {"64", 1, 96},  {"1010", 1, 1024},   {"1010", -1, 960},
  };
  for (const Case& c : cases) EXPECT_EQ(SteppedPacketSize(c.text, c.direction), c.result) << c.text;
  // A mode change holds the size at the upper limit of 16224 but does not raise it to 32: an empty
  // text stays 0.
  EXPECT_EQ(PacketSizeAfterModeChange("16256"), 16224u);
  EXPECT_EQ(PacketSizeAfterModeChange("1440"), 1440u);
  EXPECT_EQ(PacketSizeAfterModeChange(""), 0u);
}

TEST(DeviceRules, ModesAndTheMulticastRuleOfADetectedDevice) {
  EXPECT_EQ(AccessModeOfIndex(0), QvConfig::MODE_DRV);
  EXPECT_EQ(AccessModeOfIndex(1), QvConfig::MODE_UDP);
  EXPECT_EQ(AccessModeOfIndex(2), QvConfig::MODE_FILTER);
  EXPECT_FALSE(AccessModeOfIndex(-1));
  EXPECT_FALSE(AccessModeOfIndex(3));
  EXPECT_EQ(IndexOfAccessMode(QvConfig::MODE_FILTER), 2);
  EXPECT_FALSE(IndexOfAccessMode(QvConfig::MODE_TCP));
  // With an address given, a first number of 2 or a second number of 4 is enough. An empty address
  // is refused even with 3 as the first number.
  EXPECT_FALSE(DetectedMulticast(1, 3, "[224.64.1.2]"));
  EXPECT_TRUE(DetectedMulticast(1, 4, "[224.64.1.2]"));
  EXPECT_TRUE(DetectedMulticast(2, 0, "[224.64.1.2]"));
  EXPECT_TRUE(DetectedMulticast(0, 9, "[224.64.1.2]"));  // the rule as it stands
  EXPECT_FALSE(DetectedMulticast(3, 0, ""));
}

TEST(TimeoutCalculator, TheFormulasInTheirOrder) {
  struct Case {
    TimeoutInputs in;
    TimeoutResults out;
  };
  // Link type 1 moves 1048576 bytes in 104.8576 ms, so 5000 - 104.8576 is cut to 4895. Its packet
  // time-out is 6 x 10 = 60, which shows that the factor comes before the minimum of 20. In the
  // 500000 ms row 500000 / 729 is cut to 685, then 685 x 1440 / 1024 gives 963.
  const Case cases[] = {
      // 5000 - 10.48576 -> 4989; 729 packets; 5000 / 729 = 6, raised to 20.
      {{1048576, 0, 5000, 1440, false, 1}, {4989, 20, 5000}},
      {{1048576, 1, 5000, 1440, false, 1}, {4895, 60, 5000}},
      // 1440 / 1024 x 6 = 8, raised to 20.
      {{1048576, 0, 5000, 1440, true, 1024}, {4989, 20, 5000}},
      {{1048576, 0, 500000, 1440, true, 1024}, {499989, 963, 500000}},
      {{32, 0, 5000, 1440, false, 1}, {4999, 5000, 5000}},
      // No link type chosen: 10 MB/s without the factor.
      {{1048576, -1, 5000, 1440, false, 1}, {4895, 20, 5000}},
      {{1048576, 0, 5, 1440, false, 1}, {0, 20, 5}},  // the first packet below 0
      {{1048576, 0, 5000, 0, false, 1}, {0, 0, 0}},   // packet size 0
      {{100, 0, 5000, 1440, true, 200}, {0, 0, 0}},   // more lines than bytes
      {{1048576, 0, 5000, 1440, true, 0}, {4989, 20, 5000}},  // no lines: one line
      // Results above 32 bits are held at the largest: one byte a line,
      // 16224 / 1 x trunc(2147483647 / 2) = 1.7e13; one packet of a
      // 2147483647 ms request, times 10 on the slower link.
      {{16384, 0, 2147483647, 16224, true, 16384}, {2147483646, 4294967295u, 2147483647}},
      {{32, 1, 2147483647, 1440, false, 1}, {2147483646, 4294967295u, 2147483647}},
      {{32, 1, 429496729, 1440, false, 1}, {429496728, 4294967290u, 429496729}},
  };
  for (const Case& c : cases) {
    const TimeoutResults out = ComputeTimeouts(c.in);
    EXPECT_EQ(out.firstPacket, c.out.firstPacket) << c.in.imageSize << " " << c.in.maxRequestTime;
    EXPECT_EQ(out.packet, c.out.packet) << c.in.imageSize << " " << c.in.maxRequestTime;
    EXPECT_EQ(out.request, c.out.request) << c.in.imageSize;
  }
}

}  // namespace
