// Memory command texts, reply parsing, the mode factor and the register
// tables.

#include <gtest/gtest.h>

#include <array>

#include "AppState.h"
#include "CamState.h"
#include "commands/MemoryCommands.h"
#include "commands/ReplyParsing.h"
#include "defaults/RegisterTables.h"
#include "testing/CamFixture.h"
#include "timing/SensorClock.h"
#include "vb/VbError.h"

using namespace CamControl;

namespace {

// Checks the texts built for memory commands and register queries, the reading of hexadecimal
// replies, the double speed factor, and the two sets of amplifier register values with their
// defaults by camera type. The functions read the camera state and some change it, as the address
// command does with the last address. Tests therefore set the state, make the call, and check the
// result or the state left behind.
class CommandBuilders : public CamFixture {};

TEST_F(CommandBuilders, MemoryCommandTexts) {
  // The base is sent as eight hexadecimal digits with the selector in the top two bits: 305419896
  // is 0x12345678, and selector 2 sets 0x80000000, giving 92345678. An info selector keeps its
  // last hexadecimal digit: 19 is 0x13, so 3 is sent.
  struct Case {
    int16_t kind;
    int32_t value;
    int16_t selector;
    const char* text;
    const char* command;
  } cases[] = {
      {MEMCMD_SET_BASE, 305419896, BASE_SELECTOR_2, "", ":R292345678"},
      {MEMCMD_SET_BASE, 5, BASE_SELECTOR_1, "", ":R240000005"},
      {MEMCMD_SET_BASE, 0, BASE_SELECTOR_3, "", ":R2C0000000"},
      {MEMCMD_SET_BASE, 163840, BASE_SELECTOR_0, "", ":R200028000"},
      {MEMCMD_SET_ADDRESS, 5, 0, "", ":R100000005"},
      {MEMCMD_SET_ADDRESS, -1, 0, "", ":R1FFFFFFFF"},
      {MEMCMD_WRITE_INFO, 0, 1, "abc", ":i1abc"},
      {MEMCMD_WRITE_INFO, 0, 19, "x", ":i3x"},
      {MEMCMD_READ_INFO, 0, 2, "", ":I2"},
      {MEMCMD_STATUS_Z1, 0, 0, "", ":z1"},
      {MEMCMD_STATUS_Z6, 0, 0, "", ":z6"},
      {MEMCMD_STATUS_Z2, 0, 0, "", ":z2"},
      {MEMCMD_STATUS_Z4, 0, 0, "", ":z4"},
      {MEMCMD_STATUS_Z3, 0, 0, "", ":z3"},
      {12, 7, 0, "abc", ""},
      {-1, 7, 0, "abc", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BuildMemoryCommand(c.kind, c.value, c.selector, c.text), c.command) << c.kind << " " << c.value;
  }
  EXPECT_EQ(Cam().CamVers.lngLastAddress, -1);  // the last address command's value
}

TEST_F(CommandBuilders, TheControlWordCarriesTrailerControlAndControlMode) {
  Cam().CamVers.lngTrailerControl = 2048;
  Cam().CamVers.lngControlMode = 3;
  // 2048 is 0x800 and with mode 3 makes 0x803; the argument 1 does not show, as its bit is already
  // set in the 3.
  EXPECT_EQ(BuildMemoryCommand(MEMCMD_SET_CONTROL, 1, 0, ""), ":R300000803");
  Cam().CamVers.lngTrailerControl = 0;
  Cam().CamVers.lngControlMode = 0;
  EXPECT_EQ(BuildMemoryCommand(MEMCMD_SET_CONTROL, 0, 0, ""), ":R300000000");
}

TEST_F(CommandBuilders, ANegativeBaseIsLoggedAndSentAsZero) {
  App().gstrLogFile = (root / "qktest.log").string();
  // Bit 31 of a negative base would fall into the selector bits, so 0 is sent in its place and
  // selector 1 still gives 4 as the first digit.
  EXPECT_EQ(BuildMemoryCommand(MEMCMD_SET_BASE, -16, BASE_SELECTOR_1, ""), ":R240000000");
  ASSERT_EQ(LogTexts().size(), 1u);
  EXPECT_EQ(LogTexts()[0], "Error, wrong value for :R200: >FFFFFFF0<hex, set to 0");
  EXPECT_NE(ReadFile(App().gstrLogFile).find("Error, wrong value for :R200"), std::string::npos);  // always logged
}

TEST_F(CommandBuilders, HexadecimalReplies) {
  // Positions count from 1. Reading stops at the first character that is no digit, so "12 34"
  // gives 0x12, and a count of nine digits gives 0. Four digits stay positive, eight fill the sign
  // bit. A 0 can be a bad reply as well as a real zero.
  struct Case {
    const char* reply;
    int16_t start, count;
    int32_t value;
  } cases[] = {{"12 34", 1, 5, 0x12},
               {"xx1A", 3, 2, 26},
               {"8000", 1, 4, 32768},
               {"FFFFFFFF", 1, 8, -1},
               {"0a123401", 1, 8, 0x0A123401},
               {"zz", 1, 2, 0},
               {"", 1, 4, 0},
               {"1234", 0, 2, 0},
               {"1234", 5, 2, 0},
               {"123456789", 1, 9, 0},
               {"12345", 2, 2, 0x23},
               {"E0000000", 1, 8, -536870912}};
  for (const auto& c : cases) EXPECT_EQ(HexToLong(c.reply, c.start, c.count), c.value) << c.reply;
}

TEST_F(CommandBuilders, RegisterQueries) {
  EXPECT_EQ(BuildSettingsQuery(10), ":mA?");
  EXPECT_EQ(BuildSettingsQuery(0), ":m0?");
  EXPECT_EQ(BuildSettingsQuery(15), ":mF?");
}

// An argument of -1 asks for the applied speed and 0 for the chosen one; the two flags are set
// apart to show that neither answer reads the other's flag.
TEST_F(CommandBuilders, TheModeFactorFollowsAppliedOrChosenDoubleSpeed) {
  auto& vers = Cam().CamVers;
  EXPECT_EQ(modSensorClock::GetModeFactor(-1), 1);
  vers.bolDoubleSpeedActive = -1;
  EXPECT_EQ(modSensorClock::GetModeFactor(-1), 2);
  EXPECT_EQ(modSensorClock::GetModeFactor(0), 1);
  vers.bolDoubleSpeedChosen = -1;
  vers.bolDoubleSpeedActive = 0;
  EXPECT_EQ(modSensorClock::GetModeFactor(0), 2);
  EXPECT_EQ(modSensorClock::GetModeFactor(-1), 1);
}

TEST_F(CommandBuilders, AmplifierDefaultsByTypeAndColourFlag) {
  using Row = std::array<int16_t, 8>;
  // Type 4 has its own values for colour 1; colour 2 gets the same as 0. A 7 stands for the preset
  // value, so types 6 and 7 load just the first three registers.
  struct Case {
    int32_t type, colour;
    Row values;
  } cases[] = {
      {3, 0, {97, 92, 236, 54, 228, 19, 199, 125}},  {4, 0, {112, 158, 102, 34, 58, 90, 112, 112}},
      {4, 1, {131, 100, 90, 34, 32, 36, 126, 102}},  {4, 2, {112, 158, 102, 34, 58, 90, 112, 112}},
      {5, 1, {97, 100, 236, 236, 32, 32, 117, 100}}, {5, 0, {92, 100, 228, 234, 215, 32, 123, 110}},
      {6, 0, {200, 70, 255, 7, 7, 7, 7, 7}},         {7, 1, {0, 40, 96, 7, 7, 7, 7, 7}},
      {2, 0, {109, 118, 72, 198, 109, 0, 101, 97}},  {0, 1, {109, 118, 72, 198, 109, 0, 101, 97}},
  };
  for (const auto& c : cases) {
    ResetCamState();
    for (int16_t i = 1; i <= 8; ++i) SetRegisterTable(0, i, 7);  // the dashes keep these
    Cam().CamVers.CameraType = c.type;
    Cam().CamVers.gaFrameSourceParams[0].colorMode2 = c.colour;
    LoadRegisterDefaults();
    for (int16_t i = 1; i <= 8; ++i) {
      EXPECT_EQ(SetRegisterTable(1, i, 0), c.values[i - 1]) << "type " << c.type << " index " << i;
    }
    EXPECT_EQ(SetRegisterTable(3, 1, 0), 0);  // the second set stays
  }
}

// Modes 0 and 2 store into the first and second set, 1 and 3 read them and ignore the value; the
// unknown mode 5 reads the first set. Index 8 is the last.
TEST_F(CommandBuilders, TheTwoRegisterSetsAndTheShadow) {
  EXPECT_EQ(SetRegisterTable(0, 4, 55), 55);
  EXPECT_EQ(SetRegisterTable(2, 4, 66), 66);
  EXPECT_EQ(SetRegisterTable(3, 4, 99), 66);  // reads the second set, stores nothing
  EXPECT_EQ(SetRegisterTable(1, 4, 99), 55);
  EXPECT_EQ(SetRegisterTable(3, 4, 0), 66);
  EXPECT_EQ(SetRegisterTable(5, 4, 0), 55);
  EXPECT_THROW(SetRegisterTable(0, 9, 1), vb::VbError);

  EXPECT_EQ(AccessRegisterShadow(0, 8, 0x105), 0x105);
  EXPECT_EQ(AccessRegisterShadow(1, 8, 0), 0x105);
  EXPECT_EQ(AccessRegisterShadow(0, 15, -2), -2);
  EXPECT_EQ(Cam().gaRegisterShadow[8], 0x105);
  EXPECT_THROW(AccessRegisterShadow(1, 16, 0), vb::VbError);
}

TEST(ReplyParsing, HexPairsFillTheArrayFromTheStart) {
  std::array<int16_t, 6> values = {9, 9, 9, 9, 9, 9};
  CamControl::HexStringToIntArray("0AFFzz1", values);
  EXPECT_EQ(values, (std::array<int16_t, 6>{10, 255, 0, 9, 9, 9}));  // "zz" is no number; "1" no pair
  // Seven pairs for six elements: the seventh is dropped, not written past the end.
  CamControl::HexStringToIntArray("01020304050607", values);
  EXPECT_EQ(values, (std::array<int16_t, 6>{1, 2, 3, 4, 5, 6}));
}

}  // namespace
