// The flat wrappers: an entry the test equipment puts in place of a
// library's is what the next call reaches, however often the wrapper was
// called before.

#include <gtest/gtest.h>

#include <cstdint>

#include "flat/FlatApis.h"

namespace {

int32_t GrabAnswersOne(int32_t, int32_t) { return 1; }
int32_t GrabAnswersTwo(int32_t, int32_t) { return 2; }

TEST(FlatApisTest, AnEntryPutInPlaceIsReachedFromTheNextCallOn) {
  struct Restore {
    ~Restore() { FlatApis::OverrideForTest("HpxGBit", "kgrab_grab", nullptr); }
  } restore;
  FlatApis::OverrideForTest("HpxGBit", "kgrab_grab", reinterpret_cast<void*>(&GrabAnswersOne));
  EXPECT_EQ(FlatApis::kgrab_grab(0, 0), 1);
  EXPECT_EQ(FlatApis::kgrab_grab(0, 0), 1);
  FlatApis::OverrideForTest("HpxGBit", "kgrab_grab", reinterpret_cast<void*>(&GrabAnswersTwo));
  EXPECT_EQ(FlatApis::kgrab_grab(0, 0), 2);
  FlatApis::OverrideForTest("HpxGBit", "kgrab_grab", nullptr);
  FlatApis::OverrideForTest("HpxGBit", "kgrab_grab", reinterpret_cast<void*>(&GrabAnswersOne));
  EXPECT_EQ(FlatApis::kgrab_grab(0, 0), 1);
}

}  // namespace
