// The register values of the settings requests and the register fields of
// type 6 and 7 cameras, against values worked out by hand.

#include <gtest/gtest.h>

#include "AppState.h"
#include "CamState.h"
#include "defaults/RegisterTables.h"
#include "registers/RegisterFields.h"
#include "registers/RegisterValues.h"
#include "state/ImageGeometry.h"
#include "testing/CamFixture.h"

using namespace CamControl;

namespace {

// Sets parameters in the shared application and camera state, lets the builders turn them into
// register numbers and command texts, and compares those with constants. Tests on this fixture
// start as type 2 in group 0 and write parameters into set 1. Nothing is reset inside a test, so a
// switch set early still counts in later expectations. The field tests further down hand their own
// register and flag arrays to the encoder instead, and take just the column unit from the camera
// state.
class RegisterValues : public CamFixture {
 protected:
  // The base set-up runs first, so the type chosen here is the one in force when a test begins.
  void SetUp() override {
    CamFixture::SetUp();
    Type(2, 0);
  }
  static void Type(int32_t type, int32_t group) {
    Cam().CamVers.CameraType = type;
    Cam().CamVers.lngTypeGroup = group;
  }
  static double& Par(int row) { return App().gaCamPar(kSet, row); }
  // With a set other than 0, a builder that ignored its argument and read set 0 would miss the
  // values.
  static constexpr int16_t kSet = 1;
};

// The value is 48 plus bit 0 when the edge parameter is 0, so the edge goes in inverted. Double
// speed adds 14, or 10 in colour mode 1.
TEST_F(RegisterValues, ModeRegister6FromEdgeDoubleSpeedAndLowLight) {
  Par(CP_ARMActiveEdge) = 0;
  EXPECT_EQ(BuildModeRegister6(kSet), 49);  // 0x31
  // The command is ":r", one digit for the register and three hex digits for the value: 49 is
  // 0x31, hence "6031".
  EXPECT_EQ(BuildRegisterCommand(6, BuildModeRegister6(kSet)), ":r6031");
  Par(CP_ARMActiveEdge) = 1;
  EXPECT_EQ(BuildModeRegister6(kSet), 48);
  Cam().CamVers.bolDoubleSpeedActive = -1;
  EXPECT_EQ(BuildModeRegister6(kSet), 48 + 14);
  Cam().CamVers.gaFrameSourceParams[0].colorMode = 1;
  EXPECT_EQ(BuildModeRegister6(kSet), 48 + 10);
  // The colour mode stays 1 from here on, and the plain 48 + 128 shows that it counts only
  // together with double speed.
  Cam().CamVers.bolDoubleSpeedActive = 0;
  Par(CP_UseLowLight) = 1;
  EXPECT_EQ(BuildModeRegister6(kSet), 48 + 128);
  Type(4, 1);  // type group 1 has no low-light bit
  EXPECT_EQ(BuildModeRegister6(kSet), 48);
}

// The first four switches add up to 75 (64 + 8 + 2 + 1). They are cleared before the second group
// because the sums are compared exactly: 128 + 512 + 16 = 656.
TEST_F(RegisterValues, ModeRegisterFFromTheMirrorsAndSwitches) {
  App().gSyncInEnabled = App().gArmOutSelected = App().gSyncInEdge = 1;
  Par(CP_IRIG_B_enabled) = 1;
  EXPECT_EQ(BuildModeRegisterF(kSet), 75);
  EXPECT_EQ(BuildRegisterCommand(15, BuildModeRegisterF(kSet)), ":rf04B");
  App().gSyncInEnabled = App().gArmOutSelected = App().gSyncInEdge = 0;
  Par(CP_IRIG_B_enabled) = 0;
  Par(CP_External_trigger_disabled) = 1;
  Par(CP_enable_bad_pixel_correction) = 1;
  Par(CP_UseLowLight) = 1;
  EXPECT_EQ(BuildModeRegisterF(kSet), 128 + 512 + 16);
  // The case of the register digit depends on the register: 13 and 15 give lower-case d and f, 10
  // gives a capital A.
  EXPECT_EQ(BuildRegisterCommand(13, 0x123), ":rd123");
  EXPECT_EQ(BuildRegisterCommand(10, 0x364), ":rA364");
}

// A first argument of 1 turns a gain into register bits, 0 turns the bits back into a gain. The
// results come back through the reference parameters, so the gain is zeroed before each way back.
TEST_F(RegisterValues, GainToRegistersAndBack) {
  int16_t gain = 16, a2 = 0, a8 = 0, r7 = 0, rf = 0;
  Type(3, 0);
  EXPECT_EQ(MapGainToRegisters(1, gain, a2, a8, r7, rf), 0);
  EXPECT_EQ(rf, 0x20);
  EXPECT_EQ(r7, 0x8);
  gain = 0;
  MapGainToRegisters(0, gain, a2, a8, r7, rf);
  EXPECT_EQ(gain, 16);
  struct Case {
    int16_t gain, rf, r7;
  } type3[] = {{1, 0x100, 0}, {2, 0x120, 0}, {4, 0x20, 0}, {8, 0x20, 0x4}, {3, 0, 0}};
  for (const auto& c : type3) {
    SCOPED_TRACE(c.gain);
    gain = c.gain;
    rf = r7 = 0;
    MapGainToRegisters(1, gain, a2, a8, r7, rf);
    EXPECT_EQ(rf, c.rf);
    EXPECT_EQ(r7, c.r7);
  }

  Type(2, 0);
  // On type 2 the gain also scales rows 2 and 8 of the table. Gain 8 halves them, 120 to 60 and
  // 100 to 50, while gain 1 doubles a row of 60 to 120.
  SetRegisterTable(0, 2, 120);
  SetRegisterTable(0, 8, 100);
  gain = 8;
  rf = r7 = 0;
  EXPECT_EQ(MapGainToRegisters(1, gain, a2, a8, r7, rf), 1);
  EXPECT_EQ(a2, 60);
  EXPECT_EQ(a8, 50);
  EXPECT_EQ(r7, 0x8);
  EXPECT_EQ(rf, 0);
  gain = 0;
  MapGainToRegisters(0, gain, a2, a8, r7, rf);
  EXPECT_EQ(gain, 8);
  SetRegisterTable(0, 2, 60);
  gain = 1;
  r7 = 0;
  MapGainToRegisters(1, gain, a2, a8, r7, rf);
  EXPECT_EQ(a2, 120);
  EXPECT_EQ(r7, 0);
  gain = 2;
  MapGainToRegisters(1, gain, a2, a8, r7, rf);
  EXPECT_EQ(r7, 0x4);
  EXPECT_EQ(a2, 120);  // factor 1 for gain 2
}

// The data width contributes 2 or, at 64, 130, next to the 0x8 from the gain. The three switches
// add 64 + 1 + 256 together, and type 4 in group 1 with the column exchange at 0 adds 512.
TEST_F(RegisterValues, ModeRegister7SumsItsParts) {
  Par(CP_TotalGain) = 4;
  SetRegisterTable(0, 2, 100);
  SetRegisterTable(0, 8, 100);
  EXPECT_EQ(BuildModeRegister7(kSet), 0x8 + 2);
  Par(CP_Videodatenbreite) = 64;
  EXPECT_EQ(BuildModeRegister7(kSet), 0x8 + 130);
  App().gaServiceMenuState[3] = -1;
  Par(CP_Glintra_active) = 1;
  App().gTriggerEdge = 1;
  EXPECT_EQ(BuildModeRegister7(kSet), 0x8 + 130 + 64 + 1 + 256);
  Type(4, 1);
  Par(CP_enable_exchange_columns) = 0;
  EXPECT_EQ(BuildModeRegister7(kSet), 0x8 + 130 + 64 + 1 + 256 + 512);
}

// Type 2 sends three digits and keeps the exposure below the line count. Type 4 sends 2000 lines
// unlimited and doubles them at double speed (4000 = 0xFA0). Type 7 sends six digits and does not
// double, although the double-speed flag is still set there.
TEST_F(RegisterValues, ExposureCommandsByTypeAndSwitch) {
  Par(CP_Photo) = 2000;
  Par(CP_NumLin) = 1000;
  Par(CP_PhotoEnabled) = 1;
  EXPECT_EQ(BuildTimingCommand(kSet), ":r2000");
  Par(CP_PhotoEnabled) = 2;
  EXPECT_EQ(BuildTimingCommand(kSet), ":r23E7");  // lowered to 999 lines
  Type(4, 1);
  EXPECT_EQ(BuildTimingCommand(kSet), ":R3400007D0");
  Cam().CamVers.bolDoubleSpeedActive = -1;
  EXPECT_EQ(BuildTimingCommand(kSet), ":R340000FA0");
  Type(7, 1);
  EXPECT_EQ(BuildTimingCommand(kSet), ":t0007D0");
  Par(CP_UseLowLight) = 1;
  Par(CP_PhotoLow) = 35.5;
  EXPECT_EQ(BuildTimingCommand(kSet), ":t000024");  // 36, halves to even
}

TEST_F(RegisterValues, BlackLevelCommandsAndTheirRegister) {
  Type(5, 1);
  Par(CP_BlackLevel) = 12;
  EXPECT_EQ(GetBlackLevelRegister(), 6);
  EXPECT_EQ(BuildAmplifierCommand(kSet), ":a60C");
  // Mode 1 reads the row: after the command is built, the table holds the level under the register
  // number used in it.
  EXPECT_EQ(SetRegisterTable(1, 6, 0), 12);
  Type(2, 0);
  EXPECT_EQ(BuildAmplifierCommand(kSet), ":a50C");
  Type(6, 1);
  EXPECT_EQ(BuildAmplifierCommand(kSet), ":B0C");
}

// Register 10 gets a value but loses its flag, so the list leaves it out. Asking for that register
// by number still builds its write, flag or not.
TEST_F(RegisterValues, VymarWritesOfTheFlaggedRegistersInIndexOrder) {
  int32_t v1 = 1, v2 = 0;
  AccessRegisterField(FIELD_ENCODE, 4, v1, v2);  // register 10
  AccessRegisterField(FIELD_CLEAR_FLAGS, 0, v1, v2);
  AccessRegisterField(FIELD_ENCODE, 10, v1, v2);  // register 1
  Cam().gaVymarRegisters[12] = 0x12345678;
  Cam().gaVymarRegisterChanged[12] = -1;
  CommandList list;
  int16_t count = 0, index = 0;
  BuildVymarRegisterCommands(count, list, index);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(list.entries[0], ":m100004000");
  EXPECT_EQ(list.entries[1], ":mC12345678");
  EXPECT_EQ(BuildVymarRegisterWrite(10), ":mA40000000");
}

// Without a user-defined position the window is centred, with the left edge counted in column
// units and the top in lines. Width and lines are sent as the count less one.
TEST_F(RegisterValues, TheWindowOfTheSettingsWrite) {
  Cam().glngColumnUnit = 10;
  AccessImageWidth(GEOMETRY_MAXIMUM, 1280);
  AccessImageHeight(GEOMETRY_MAXIMUM, 1024);
  Par(CP_LineLen) = 640;
  Par(CP_NumLin) = 480;
  WindowValues w = CalcWindowValues(kSet);
  EXPECT_EQ(w.left, 32);   // (1280 - 640) / 20
  EXPECT_EQ(w.top, 272);   // (1024 - 479) / 2 = 272.5, halves to even
  EXPECT_EQ(w.width, 63);  // 640 / 10 - 1
  EXPECT_EQ(w.lines, 479);
  Par(CP_UserDefined) = 1;
  Par(CP_FrameLeft) = 125;
  Par(CP_FrameTop) = 7;
  w = CalcWindowValues(kSet);
  EXPECT_EQ(w.left, 12);  // 12.5, halves to even
  EXPECT_EQ(w.top, 7);
}

// The register fields of types 6 and 7.
class RegisterFields : public CamFixture {
 protected:
  // The values arrive as copies because the encoder takes them by reference. The returned 0
  // carries no status.
  int32_t Encode(int32_t field, int32_t v1, int32_t v2 = 0, int32_t type = 6) {
    AccessRegisterField(FIELD_ENCODE, field, v1, v2, regs, flags, type);
    return 0;
  }
  std::pair<int32_t, int32_t> Decode(int32_t field, int32_t type = 6) {
    // The -999 survives when a field has no decoding, which tells that case from a decoded 0.
    int32_t v1 = -999, v2 = -999;
    AccessRegisterField(FIELD_DECODE, field, v1, v2, regs, flags, type);
    return {v1, v2};
  }
  // Unsigned, so that shifting a word with bit 31 set brings in zeros and not copies of the sign.
  uint32_t Reg(int n) const { return static_cast<uint32_t>(regs[static_cast<size_t>(n)]); }
  std::array<int32_t, 16> regs{};
  std::array<int16_t, 16> flags{};
};

// The start row sits in the low bits and the last row from bit 10 up. Type 6 stores 100 and 100 +
// 50 - 1 = 149; type 7 halves both, 50 and 150 / 2 - 1 = 74, and decoding doubles them again.
TEST_F(RegisterFields, RowsOfType7GoInPairs) {
  Encode(0, 100, 50, 7);
  EXPECT_EQ(Reg(11), 50u + 74u * 1024u);
  EXPECT_EQ(Decode(0, 7), std::make_pair(100, 50));
  EXPECT_EQ(flags[11], -1);
  Encode(0, 100, 50, 6);
  EXPECT_EQ(Reg(11), 100u + 149u * 1024u);
  EXPECT_EQ(Decode(0, 6), std::make_pair(100, 50));
  regs[11] = 10 + 5 * 1024;  // end before start: at least one row
  EXPECT_EQ(Decode(0).second, 1);
}

// The start block lies in bits 20 to 26 of register 11, the last block in bits 0 to 6 of register
// 12, so one field flags two registers. Start and end are capped separately: 4000 / 16 - 1 = 249
// becomes 127 while the start stays at 62.
TEST_F(RegisterFields, ColumnsInBlocksOfTheUnitAtMost127) {
  Cam().glngColumnUnit = 16;
  regs[11] = static_cast<int32_t>(0x0FF00000u);  // other bits of register 11 stay
  Encode(1, 160, 320);
  EXPECT_EQ((Reg(11) >> 20) & 127u, 10u);
  EXPECT_EQ(Reg(12) & 127u, 29u);  // 480 / 16 - 1
  EXPECT_EQ(Reg(11) & 0x08000000u, 0x08000000u);
  EXPECT_EQ(Decode(1), std::make_pair(160, 320));
  Encode(1, 1000, 3000);
  EXPECT_EQ(Reg(12) & 127u, 127u);
  EXPECT_EQ((Reg(11) >> 20) & 127u, 62u);
  Encode(1, 2100, 100);
  EXPECT_EQ((Reg(11) >> 20) & 127u, 127u);
  EXPECT_EQ(flags[12], -1);
}

// Fields 4, 5 and 6 take values other than 1 as on, field 7 takes 2 as off, and field 14 is
// inverted: 0 sets its bit.
TEST_F(RegisterFields, OneBitFieldsAndTheirRules) {
  struct Case {
    int32_t field;
    int reg;
    int bit;
    int32_t value;
    bool set;
  } cases[] = {
      {4, 10, 30, 5, true}, {5, 10, 18, -1, true}, {6, 10, 31, 2, true},  {7, 11, 28, 2, false},
      {7, 11, 28, 1, true}, {8, 12, 20, 1, true},  {9, 11, 30, 1, true},  {11, 1, 30, 1, true},
      {13, 1, 3, 1, true},  {15, 12, 23, 1, true}, {14, 12, 21, 0, true}, {14, 12, 21, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    regs = {};
    flags = {};
    Encode(c.field, c.value);
    EXPECT_EQ((Reg(c.reg) >> c.bit) & 1u, c.set ? 1u : 0u);
    // The flag goes up even where the bit ends at 0, since a cleared bit has to reach the camera
    // too.
    EXPECT_EQ(flags[static_cast<size_t>(c.reg)], -1);
  }
  regs = {};
  Encode(14, 0);
  EXPECT_EQ(Decode(14).first, 0);
  Encode(14, 1);
  EXPECT_EQ(Decode(14).first, 1);
}

// Value 2 clears bits 13 and 14, value 1 sets just bit 14. Field 2 drops what exceeds 8 bits, so
// 0x1FF must not spill into the two bits above it.
TEST_F(RegisterFields, SyncInClearsBothBitsAndTheWideFields) {
  regs[1] = 0x6000;  // bits 13 and 14
  Encode(10, 2);
  EXPECT_EQ(Reg(1), 0u);
  Encode(10, 1);
  EXPECT_EQ(Reg(1), 0x4000u);
  Encode(2, 0x1FF);  // 8 bits
  EXPECT_EQ((Reg(10) >> 10) & 0x3FFu, 0xFFu);
  Encode(3, 2047);
  EXPECT_EQ(Decode(3).first, 2047);
  Encode(12, 1023);
  EXPECT_EQ(Reg(10) & 1023u, 1023u);
  EXPECT_EQ(Decode(12).first, -999);  // encoding only
  EXPECT_EQ(Decode(9).first, -999);
  EXPECT_EQ(Decode(2).first, 0xFF);
}

// The byte fills bits 24 to 31 of register 12, and decoding extends its sign: 0xFF reads as -1,
// not 255.
TEST_F(RegisterFields, TheMultiplierIsASignedByte) {
  regs[12] = static_cast<int32_t>(0xFF000000u);
  EXPECT_EQ(Decode(16).first, -1);
  Encode(16, -128);
  EXPECT_EQ(Reg(12) >> 24, 0x80u);
  EXPECT_EQ(Decode(16).first, -128);
  Encode(16, 127);
  EXPECT_EQ(Decode(16).first, 127);
  Encode(16, 300);  // low 8 bits: 44
  EXPECT_EQ(Decode(16).first, 44);
}

// Field 17 and mode 3 are unknown to the encoder: they change no register and, just as important,
// raise no flag that would cause a write.
TEST_F(RegisterFields, ModeZeroClearsEveryFlagAndOthersDoNothing) {
  Encode(0, 1, 1);
  Encode(10, 1);
  Encode(8, 1);
  int32_t none1 = 0, none2 = 0;
  AccessRegisterField(FIELD_CLEAR_FLAGS, 0, none1, none2, regs, flags, 6);
  for (int16_t flag : flags) EXPECT_EQ(flag, 0);
  const auto before = regs;
  Encode(17, 1);
  int32_t v1 = 5, v2 = 5;
  AccessRegisterField(3, 4, v1, v2, regs, flags, 6);
  EXPECT_EQ(regs, before);
  for (int16_t flag : flags) EXPECT_EQ(flag, 0);
}

}  // namespace
