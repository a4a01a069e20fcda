// The firmware feature gates and the small helpers.

#include <gtest/gtest.h>

#include <functional>

#include "AppState.h"
#include "CamState.h"
#include "ident/CameraHelpers.h"
#include "ident/FeatureGates.h"
#include "testing/CamFixture.h"
#include "vb/VbDate.h"
#include "vb/VbError.h"

using namespace CamControl;

namespace {

// Checks the firmware gates and a set of conversion helpers. The gates take no arguments: they
// read the camera type and version numbers from the shared record Cam().CamVers, so a test first
// fills that record through Camera, or sets an option flag, and then calls the gate. Gate results
// are -1 for open and 0 for closed. The helper tests pass their input directly, except the memory
// sizes, which again come from shared state.
class FeatureGates : public CamFixture {
 protected:
  // Writes just these three fields. Option flags and the double speed switch keep the value an
  // earlier step of the same test gave them.
  void Camera(int32_t type, double v2, double v3) {
    auto& vers = Cam().CamVers;
    vers.CameraType = type;
    vers.dblVersion2 = v2;
    vers.dblVersion3 = v3;
  }
};

// Pairs of rows sit on both sides of a threshold: gate 1 on type 3 is closed at 1.21 and open at
// 1.22. Gate 3 runs the other way, open at 2.43 on type 4 and closed from 2.44.
TEST_F(FeatureGates, GatesAtTheirThresholds) {
  struct Case {
    int gate;
    int32_t type;
    double v2, v3;
    int16_t expected;
  } cases[] = {
      {1, 3, 0, 1.21, 0},  {1, 3, 0, 1.22, -1}, {1, 1, 0, 0, -1},    {1, 7, 0, 0, -1},   {2, 4, 0, 2.40, 0},
      {2, 4, 0, 2.41, -1}, {2, 5, 0, 1.40, 0},  {2, 5, 0, 1.41, -1}, {2, 2, 9, 9, 0},    {2, 6, 0, 0, -1},
      {3, 4, 0, 2.43, -1}, {3, 4, 0, 2.44, 0},  {3, 5, 0, 1.37, -1}, {3, 5, 0, 1.38, 0}, {3, 1, 0, 9, -1},
      {8, 6, 4.05, 0, 0},  {8, 6, 4.06, 0, -1}, {8, 7, 9, 0, 0},
  };
  // The empty entry at index 0 lets a row's gate number serve as the index. Calling it would throw
  // std::bad_function_call, so rows must start at gate 1.
  std::function<int16_t()> gates[] = {nullptr,
                                      HasFirmwareFeature1,
                                      HasFirmwareFeature2,
                                      HasFirmwareFeature3,
                                      HasFirmwareFeature4,
                                      HasFirmwareFeature5,
                                      HasFirmwareFeature6,
                                      HasFirmwareFeature7,
                                      HasFirmwareFeature8};
  for (const auto& c : cases) {
    Camera(c.type, c.v2, c.v3);
    EXPECT_EQ(gates[c.gate](), c.expected) << "gate " << c.gate << " type " << c.type << " " << c.v2 << "/" << c.v3;
  }
}

TEST_F(FeatureGates, OptionGatesNeedTheirOptionWhateverTheVersion) {
  auto& vers = Cam().CamVers;
  struct Case {
    std::function<int16_t()> gate;
    // Points into the live camera record, so the loop can switch the option of its row off and on
    // between two calls of the same gate.
    int16_t* option;
    int32_t type;
    double v2, v3;
  } cases[] = {
      {HasFirmwareFeature4, &vers.bolOptionSB, 7, 0, 0},    {HasFirmwareFeature4, &vers.bolOptionSB, 4, 0, 1.9},
      {HasFirmwareFeature4, &vers.bolOptionSB, 6, 0, 1.38}, {HasFirmwareFeature5, &vers.bolOptionSD, 6, 4.47, 0},
      {HasFirmwareFeature5, &vers.bolOptionSD, 7, 4.47, 0}, {HasFirmwareFeature6, &vers.bolOptionPR, 7, 4.66, 0},
  };
  for (const auto& c : cases) {
    Camera(c.type, c.v2, c.v3);
    *c.option = 0;
    EXPECT_EQ(c.gate(), 0) << c.type;
    *c.option = -1;
    EXPECT_EQ(c.gate(), -1) << c.type;
  }
  // From here the options stay on, so each 0 comes from type or version: 1.89 is just under the
  // 1.9 that opened gate 4 for type 4 above.
  vers.bolOptionSB = -1;
  Camera(4, 0, 1.89);
  EXPECT_EQ(HasFirmwareFeature4(), 0);
  vers.bolOptionSD = -1;
  Camera(5, 9, 9);
  EXPECT_EQ(HasFirmwareFeature5(), 0);
  vers.bolOptionPR = -1;
  Camera(6, 4.65, 9);
  EXPECT_EQ(HasFirmwareFeature6(), 0);
}

TEST_F(FeatureGates, DoubleSpeedGateNeedsTheSwitch) {
  Camera(4, 0, 2.65);
  EXPECT_EQ(HasFirmwareFeature7(), 0);
  // Stays set to the end of the test; the zeros after it are therefore due to type or version
  // alone.
  App().gbolDoubleSpeed = -1;
  EXPECT_EQ(HasFirmwareFeature7(), -1);
  Camera(4, 0, 2.64);
  EXPECT_EQ(HasFirmwareFeature7(), 0);
  Camera(5, 0, 1.38);
  EXPECT_EQ(HasFirmwareFeature7(), -1);
  Camera(6, 9, 9);
  EXPECT_EQ(HasFirmwareFeature7(), 0);
}

TEST_F(FeatureGates, CheckBoxBooleans) {
  EXPECT_EQ(IsTrueFlag(-1), 1);
  EXPECT_EQ(IsTrueFlag(1), 0);
  EXPECT_EQ(IsTrueFlag(0), 0);
  EXPECT_EQ(IsNonZero(-5), -1);
  EXPECT_EQ(IsNonZero(0), 0);
}

TEST_F(FeatureGates, NumbersFromByteBlocks) {
  const std::vector<uint8_t> bytes = {0x12, 0x34, 0x56, 0x9F};
  // The first byte is the most significant and the mask applies to it alone: 0x12 & 0x0F = 0x02,
  // then 0x34 and 0x56 unchanged.
  EXPECT_EQ(ReadBlockWord(bytes, 0, 3, 0x0F), 0x023456);
  EXPECT_EQ(ReadBlockWord(bytes, 0, 3, 0xFF), 0x123456);
  EXPECT_EQ(ReadBlockWord(bytes, 1, 1, 0xF0), 0x30);
  // A count of 0 still reads one byte.
  EXPECT_EQ(ReadBlockWord(bytes, 1, 0, 0xFF), 0x34);
  EXPECT_EQ(ReadBlockWord(bytes, 2, 4, 0xFF), 0x569F0000);  // past the end reads 0
  EXPECT_EQ(ReadBcd6(bytes, 0), 123456);
  EXPECT_EQ(ReadBcd6({0x99, 0x99, 0x99}, 0), 999999);
}

// Point and comma both separate decimals, and a second separator is dropped (1.2.3 gives 1.23). A
// leading blank, a sign or a trailing letter makes the whole text 0, not just the rest of it.
TEST_F(FeatureGates, LocaleFreeDecimals) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"12.5", 12.5}, {"12,5", 12.5}, {"1.2.3", 1.23}, {" 12.5", 0}, {"-1", 0},
               {"7", 7},       {"", 0},        {".25", 0.25},   {"3a", 0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ParseLocaleDouble(c.text), c.value) << c.text;
}

// Texts that are no valid date give 0. An impossible day is not rolled over: 29.2.2007 does not
// become 1 March.
TEST_F(FeatureGates, DateTextsInBothOrders) {
  const double evening = vb::DateSerial(2007, 3, 14) + vb::TimeSerial(22, 0, 0);
  struct Case {
    const char* text;
    double date;
  } cases[] = {
      {"3/14/2007 10:00:00 PM", evening},
      {"14.03.2007 22:00:00", evening},
      {"14.3.2007", vb::DateSerial(2007, 3, 14)},
      {"14.3.2007 12:05 AM", vb::DateSerial(2007, 3, 14) + vb::TimeSerial(0, 5, 0)},
      {"29.2.2008", vb::DateSerial(2008, 2, 29)},
      {"29.2.2007", 0},
      {"3/14/2007", 0},  // no "M": not rearranged, and no day.month.year either
      {"32.1.2007", 0},
      {"14.03.2007 25:00:00", 0},
      {"", 0},
      {"yesterday", 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ParseDateText(c.text), c.date) << c.text;
}

TEST_F(FeatureGates, MemorySizesInUnits) {
  auto& cam = Cam();
  cam.CamVers.lngMemorySize = 134217728;
  cam.CamVers.lngSequenceCount = 3;
  cam.gFullFrameUnits = 81920;
  cam.gMemInfoFieldUnits = 81920;
  EXPECT_EQ(GetMemorySizeUnits(0), 134217728);
  // With three sequences, 327680 units are taken off in all; with one sequence and no field units,
  // below, just one full frame of 81920.
  EXPECT_DOUBLE_EQ(GetFreeMemoryUnits(), 134217728.0 - 163840 - 2 * 81920);
  cam.gMemInfoFieldUnits = 0;
  cam.CamVers.lngSequenceCount = 1;
  cam.CamVers.bolDoubleSpeedActive = -1;
  EXPECT_EQ(GetMemorySizeUnits(-1), 268435456);
  EXPECT_DOUBLE_EQ(GetFreeMemoryUnits(), 268435456.0 - 81920);
  // Double speed is still active, and twice this size is 2147483648, one more than an int32_t
  // holds, so the call throws instead of wrapping.
  cam.CamVers.lngMemorySize = 1073741824;
  EXPECT_THROW(GetMemorySizeUnits(0), vb::VbError);
}

}  // namespace
