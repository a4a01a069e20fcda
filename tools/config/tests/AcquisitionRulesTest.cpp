// The Acquisition page's rules without a window: the statistics texts and
// the colour filter's values and bit size.

#include <gtest/gtest.h>

#include "AcquisitionStatistics.h"
#include "FilterValues.h"
#include "QvRGBFilter.h"

namespace {

using namespace tavrel;

// Checks two sets of rules by value alone. BuildStatistics turns one StatisticsFigures into the
// display rate, grabbing rate, image count and last error texts; the test changes a few figures at
// a time to show which text depends on them. FilterValues is checked as a round trip: MakeFilter
// writes gain and offset into a table and ReadBack recovers them from its entries, so whatever the
// table truncates or saturates shows in the values that come back.
TEST(AcquisitionStatistics, TheTextsFromTheirFigures) {
  // Before any acquisition.
  StatisticsTexts t = BuildStatistics({});
  EXPECT_EQ(t.displayRate, "0.00 fps, average 0.00 fps (Last Image ID = 00000000)");
  EXPECT_EQ(t.grabbingRate, "0.00 fps, average 0.00 fps");
  EXPECT_EQ(t.status, "Image: 0000000000  (Bad: 00000)");
  EXPECT_EQ(t.lastError, "No errors.  Host PC Interrupt: Count = 0, Mask = 0x00, Time = 0");

  StatisticsFigures f;
  f.displayOpen = true;
  f.displayGood = 7;
  f.displayRunning = 0.3;
  f.displayRate = 25.4;
  f.displayAverage = 24.987;
  f.lastImageId = 4660;
  f.lastTimestamp = 123000;
  f.grabberConnected = true;
  f.channelStopped = false;
  f.grabGood = 123;
  f.grabBad = 4;
  f.grabRunning = 1.5;
  f.grabRate = 25.4;
  f.grabAverage = 24.987;
  f.interruptCount = 12;
  f.interruptMask = 5;
  f.interruptTime = 100;
  t = BuildStatistics(f);
  // The image ID is printed as eight hexadecimal digits, 4660 = 0x1234, while the timestamp stays
  // decimal; 24.987 is rounded to 24.99.
  EXPECT_EQ(t.displayRate, "25.40 fps, average 24.99 fps (Last Image ID = 00001234, timestamp = 123000)");
  EXPECT_EQ(t.grabbingRate, "25.40 fps, average 24.99 fps");
  EXPECT_EQ(t.status, "Image: 0000000123  (Bad: 00004)");
  // Bad images on another channel only: the interrupt text.
  EXPECT_EQ(t.lastError, "No errors.  Host PC Interrupt: Count = 12, Mask = 0x05, Time = 100");
  // A bad image on channel 0 with the grabber's error.
  f.channel0Bad = 1;
  f.errorCode = 39;
  f.errorMessage = "Missing packets in image";
  EXPECT_EQ(BuildStatistics(f).lastError, "QV_RESULT_MISSING_PACKETS: Missing packets in image.");
  f.errorCode = 0;  // no stored error: the interrupt text
  EXPECT_EQ(BuildStatistics(f).lastError, "No errors.  Host PC Interrupt: Count = 12, Mask = 0x05, Time = 100");
  // A closed display window, or a monitor without images or time.
  for (auto change : {+[](StatisticsFigures& x) { x.displayOpen = false; },
                      +[](StatisticsFigures& x) { x.displayGood = 0; },
                      +[](StatisticsFigures& x) { x.displayRunning = 0.0; }}) {
    // A fresh copy for each change, so that a single failed condition must clear the display text
    // while the grabbing text keeps its figures.
    StatisticsFigures g = f;
    change(g);
    EXPECT_EQ(BuildStatistics(g).displayRate, "0.00 fps, average 0.00 fps (Last Image ID = 00000000)");
    EXPECT_EQ(BuildStatistics(g).grabbingRate, "25.40 fps, average 24.99 fps");
  }
  for (auto change : {+[](StatisticsFigures& x) { x.grabberConnected = false; },
                      +[](StatisticsFigures& x) { x.channelStopped = true; },
                      +[](StatisticsFigures& x) { x.grabGood = 0; }}) {
    StatisticsFigures g = f;
    change(g);
    EXPECT_EQ(BuildStatistics(g).grabbingRate, "0.00 fps, average 0.00 fps");
  }
  // The largest unsigned 32-bit value; a signed conversion would print it as -1.
  f.interruptCount = 4294967295u;
  f.interruptMask = 255;
  f.interruptTime = 4294967295u;
  f.channel0Bad = 0;
  EXPECT_EQ(BuildStatistics(f).lastError,
            "No errors.  Host PC Interrupt: Count = 4294967295, Mask = 0xFF, Time = 4294967295");
}

TEST(FilterValues, BitSizesAndTheReadBackOfATable) {
  EXPECT_EQ(FilterBitSize(12), 12u);
  // The size is held between 8 and 16 bits: 6 is raised to 8 and 20 lowered to 16. The table has
  // two to that power entries, 4096 for 12 bits.
  EXPECT_EQ(FilterBitSize(6), 8u);
  EXPECT_EQ(FilterBitSize(20), 16u);
  EXPECT_EQ(FilterValues{}.MakeFilter(FilterBitSize(12))->GetEntryCount(), 4096u);
  EXPECT_EQ(FilterValues{}.MakeFilter(FilterBitSize(6))->GetEntryCount(), 256u);
  EXPECT_EQ(FilterValues{}.MakeFilter(FilterBitSize(20))->GetEntryCount(), 65536u);
  FilterValues set;
  set.gain = {2.0, 1.0, 0.5};
  set.offset = {10, 0, 3};
  // A 12-bit table holds gain 2 and offset 10 whole.
  FilterValues back = FilterValues::ReadBack(*set.MakeFilter(12));
  // Entry 255 is 10 + 2 * 255 = 520, below the 12-bit limit of 4095, so (520 - 10) / 255 gives the
  // gain of 2 back.
  EXPECT_DOUBLE_EQ(back.gain[0], 2.0);
  EXPECT_EQ(back.offset[0], 10);
  EXPECT_DOUBLE_EQ(back.gain[2], 127.0 / 255.0) << "entry 255: 3 + 127.5 truncated";
  // An 8-bit table saturates at 255: (255 - 10) / 255.
  back = FilterValues::ReadBack(*set.MakeFilter(8));
  EXPECT_DOUBLE_EQ(back.gain[0], 245.0 / 255.0);
  EXPECT_EQ(back.offset[0], 10);
}

}  // namespace
