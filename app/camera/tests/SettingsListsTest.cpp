// The command lists of the settings write and of the settings requests,
// worked out by hand from the parameter set, per camera family.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppState.h"
#include "CamState.h"
#include "defaults/RegisterTables.h"
#include "registers/RegisterValues.h"
#include "requests/CameraRequest.h"
#include "requests/RequestCall.h"
#include "state/ImageGeometry.h"
#include "testing/CamFixture.h"
#include "texts/Formatting.h"

using namespace CamControl;

namespace {

using List = std::vector<std::string>;

// Each test picks a camera family with Type, adjusts parameter set 0 through Par, and compares the
// strings from Build with a literal list, so order and hex padding count as much as values. SetUp
// gives the shared starting values: a 1280 x 1024 window, 500 fps, exposure value 500, black level
// 12 and gain 1. Parameters and registers persist within a test, so a later Build sees what
// earlier lines and earlier Builds left behind.
class SettingsLists : public CamFixture {
 protected:
  void SetUp() override {
    CamFixture::SetUp();
    Par(CP_UserDefined) = 1;
    Par(CP_LineLen) = 1280;
    Par(CP_NumLin) = 1024;
    Par(CP_FrameRate) = 500;
    Par(CP_PhotoEnabled) = 2;
    Par(CP_Photo) = 500;
    Par(CP_BlackLevel) = 12;
    Par(CP_TotalGain) = 1;
    Par(CP_ARMActiveEdge) = 0;  // R6 = 48 + 1
    Par(CP_Videodatenbreite) = 64;
    Par(CP_enable_exchange_columns) = 1;
    Par(CP_ActPixelFreq) = 92.5;
    AccessImageWidth(GEOMETRY_MAXIMUM, 1280);
    AccessImageHeight(GEOMETRY_MAXIMUM, 1024);
  }
  // Returns a reference, so tests write straight into set 0, the set that Build requests.
  double& Par(CamParIndex row) { return App().gaCamPar(0, row); }
  // Changes only the camera's type, type group and column unit; the parameters stay, which lets
  // one test run the same values through several families. The column unit shapes the expected
  // words: 1280 columns end at unit 127 (7F) with unit 10, but at 79 (4F) with unit 16.
  void Type(int32_t type) {
    auto& cam = Cam();
    cam.CamVers.CameraType = type;
    cam.CamVers.lngTypeGroup = type >= 4 ? 1 : 0;
    cam.glngColumnUnit = type <= 2 ? 10 : type == 3 ? 8 : 16;
  }
  // The request's list with the values the dispatcher computes first.
  List Build(int32_t request) {
    RequestCall call;
    call.set = 0;
    call.request = request;
    call.values.r6 = BuildModeRegister6(0);
    // Register f has to be built before the gain is mapped, because the mapping adds its own bits
    // to it (gain 16 on type 3 gives 020). In the other order the assignment would overwrite them.
    if (RequestNeedsGainValues(request)) {
      RequestValues& v = call.values;
      v.rf = BuildModeRegisterF(0);
      int16_t gain = static_cast<int16_t>(Par(CP_TotalGain));
      v.gainResult = MapGainToRegisters(1, gain, v.a2, v.a8, v.r7Gain, v.rf);
    }
    EXPECT_TRUE(BuildSettingsList(call)) << request;
    // Copies just the first count entries, so unused places in the list never reach a comparison.
    return List(call.list.entries.begin(), call.list.entries.begin() + call.list.count);
  }
  // A frequency table of 1 MHz steps from 1 to 71, register 1000 + MHz.
  void Table() {
    // Entry 0 is a filler in both vectors, which makes the index equal the frequency in MHz: index
    // 70 holds 70 MHz and register 1070.
    auto& cam = Cam();
    cam.lngFreqCount = 71;
    cam.adblFreqTable.assign(1, 0);
    cam.alngFreqRegister.assign(1, 0);
    for (int i = 1; i <= 71; ++i) {
      cam.adblFreqTable.push_back(i);
      cam.alngFreqRegister.push_back(1000 + i);
    }
    cam.bolFreqTableRead = cam.bolFreqTableValid = -1;
  }
};

// Type 2 at 500 fps, 1280 x 1024 (column unit 10): the clock wanted is
// 136 x 1025 x 500 / 1e6 = 69.7 MHz; 70 MHz gives 502.2 fps, nearer than
// 69 (495.0): register 1070. The pixel clock 92.5 MHz is the word 0x41B807.
TEST_F(SettingsLists, TheSettingsWriteOfType2) {
  Type(2);
  auto& cam = Cam();
  cam.gdblLineClocks = 136;
  cam.glngFrameOverheadLines = 1;
  cam.gdblMaxSensorClock = 70.0417;
  cam.gdblMinSensorClock = 2.5;
  // Differs from the 92.5 MHz wanted, so the first list carries a pixel clock command; the second
  // Build finds the clock already set and is one entry shorter.
  cam.gdblPixelClock = 90.21294;
  Table();
  AccessImagePar4(GEOMETRY_STEPS, 0, 80);
  AccessImagePar4(GEOMETRY_STEPS, 1, 1);
  SetRegisterTable(0, 2, 60);   // gain 1 doubles a value of range 2
  SetRegisterTable(0, 8, 100);  // and keeps one of range 1
  const List list = Build(REQ_WRITE_SETTINGS);
  // Values are in hex: 33FF carries 1023, the last of 1024 lines; a278 is 60 doubled to 120; a864
  // is 100 unchanged; a50C is the black level 12; S00042E is register 1070. The pixel clock goes
  // out as 61B807, which is the stored word 41B807 with bit 200000 added.
  EXPECT_EQ(list, (List{":r6021", ":r6021", ":r1000", ":r33FF", ":r21F4", ":r4000", ":r507F", ":r4000", ":r507F",
                        ":r7082", ":rf000", ":a278", ":a864", ":a50C", ":S00042E", "waitMS50", ":S61B807",
                        ":r6031"}));
  EXPECT_EQ(list.size(), 18u);
  EXPECT_EQ(AccessRegisterShadow(1, 7, 0), 0x82);
  EXPECT_EQ(SetRegisterTable(1, 5, 0), 12);
  EXPECT_EQ(cam.gaProfileClock[1], 0x41B807);
  // The pixel clock the camera has already is not sent again.
  EXPECT_EQ(Build(REQ_WRITE_SETTINGS).size(), 17u);
}

// Type 4 at 1000 fps with 999 lines: 85 MHz fitted, 85 x 1.008 = 85680 kHz
// sent (no band edge: the limit is 0 and the edge unset); the frame divider
// 25000000 \ 1000 - 1 = 24999.
TEST_F(SettingsLists, TheSettingsWriteOfType4) {
  Type(4);
  auto& cam = Cam();
  cam.gdblLineClocks = 85;
  cam.glngFrameOverheadLines = 1;
  cam.gdblMaxSensorClock = 91.7;
  cam.gdblMinSensorClock = 2.21;
  Par(CP_FrameRate) = 1000;
  Par(CP_NumLin) = 999;
  Par(CP_ActPixelFreq) = 40;
  AccessImagePar4(GEOMETRY_STEPS, 0, 32);
  AccessImagePar4(GEOMETRY_STEPS, 1, 1);
  const List list = Build(REQ_WRITE_SETTINGS);
  // 3E6 is 998, the last of 999 lines, and 61A7 is the divider 24999. The exposure 500 (1F4)
  // travels in the wider :R34 command here, and 085680 is decimal kHz, not hex.
  EXPECT_EQ(list, (List{":r6021", ":r6021", ":r1000", ":r33E6", ":R3400001F4", ":r4000", ":r504F", ":r4000",
                        ":r504F", ":r7082", ":rf000", ":a50C", ":F085680", ":R3800061A7", ":P040000", ":r6031"}));
  // A frame rate of 0 sends no divider and says so.
  Par(CP_FrameRate) = 0;
  const List without = Build(REQ_WRITE_SETTINGS);
  // The prefix alone is matched, so a divider command with any value would be caught.
  EXPECT_EQ(std::count_if(without.begin(), without.end(), [](const std::string& e) { return e.rfind(":R38", 0) == 0; }),
            0);
  EXPECT_TRUE(Logged("frame rate 0, no frame divider (:R38) sent"));
}

// The window is packed as four three-digit hex fields: left 020, top 00A, width 500, height 400.
// The source steps choose the prefix: 2,1,2,1 gives :h2 and 2,2,2,2 gives :h1, while the window
// fields stay the same.
TEST_F(SettingsLists, TheSettingsWriteOfType7) {
  Type(7);
  Par(CP_FrameLeft) = 32;
  Par(CP_FrameTop) = 10;
  Par(CP_FrameRate) = 1000;
  EXPECT_EQ(Build(REQ_WRITE_SETTINGS), (List{":d02000A500400", "waitMS1000", ":q0003E8", ":t0001F4"}));
  Cam().CamVers.gaFrameSourceSteps[0] = {2, 1, 2, 1};
  EXPECT_EQ(Build(REQ_WRITE_SETTINGS)[0], ":h202000A500400");
  Cam().CamVers.gaFrameSourceSteps[0] = {2, 2, 2, 2};
  EXPECT_EQ(Build(REQ_WRITE_SETTINGS)[0], ":h102000A500400");
}

TEST_F(SettingsLists, ImageTriggerValuesAreTheSameCommandsOnEveryFamily) {
  Type(2);
  Par(CP_Glintra_treshold) = 100;
  Par(CP_Glintra_release_condition_number) = 1024;
  Par(CP_Glintra_triggerline_visible) = 1;
  EXPECT_EQ(Build(REQ_SET_TRIGGER_A), List{":rA364"});
  EXPECT_EQ(Build(REQ_SET_TRIGGER_B), List{":rB400"});
  Par(CP_Glintra_release_condition_number) = 1030;
  // 1030 is 406 in hex, yet 006 is sent, without bit 10; 1024 above goes out as 400. Type 6 must
  // give the same result.
  EXPECT_EQ(Build(REQ_SET_TRIGGER_B), List{":rB006"});
  Type(6);
  EXPECT_EQ(Build(REQ_SET_TRIGGER_B), List{":rB006"});
}

// The window starts at 32, 10, but only type 7 subtracts that: 105 - 32 = 73 (49) and 20 - 10 = 10
// (0A). Types 2 and 6 send positions on the full sensor, with the last row as 20 + 100 - 1 = 119
// (77).
TEST_F(SettingsLists, TheImageTriggerAreaOfEachFamily) {
  Par(CP_FrameLeft) = 32;
  Par(CP_FrameTop) = 10;
  Par(CP_Glintra_left) = 105;
  Par(CP_Glintra_width) = 200;
  Par(CP_Glintra_top) = 20;
  Par(CP_Glintra_height) = 100;
  Par(CP_Glintra_active) = 1;
  // Column unit 10: 10.5 -> 10, 30.5 - 1 -> 30 (halves to even).
  Type(2);
  EXPECT_EQ(Build(REQ_SET_TRIGGER_AREA), (List{":r800A", ":r901E", ":rC014", ":rd077"}));
  // Type 7: offsets from the window, height, width, active.
  Type(7);
  EXPECT_EQ(Build(REQ_SET_TRIGGER_AREA),
            (List{":GW0A18000A", ":GW0A200064", ":GW0A080049", ":GW0A1000C8", ":GW0A0001"}));
  // Type 6: rows 20 .. 119 into register 11 bits 0-19 (20 + 119 x 1024),
  // columns 105 \ 16 = 6 to (305 \ 16) - 1 = 18 into register 11 bits
  // 20-26 and register 12.
  Type(6);
  Cam().CamVers.dblVersion3 = 3.0;
  // Must not bring a third command, :m1, into the list below.
  Cam().gaVymarRegisterChanged[1] = -1;  // an earlier request's flag
  EXPECT_EQ(Build(REQ_SET_TRIGGER_AREA), (List{":mB0061DC14", ":mC00000012"}));
}

TEST_F(SettingsLists, TheRegisterWordsOfType6) {
  Type(6);
  auto& cam = Cam();
  cam.gaVymarRegisters[4] = 0x12345678;
  Par(CP_Burst_Trigger_Value) = 3;
  // Only bits 16-27 are replaced by the burst value: 12345678 becomes 10035678, so the
  // neighbouring fields survive.
  EXPECT_EQ(Build(REQ_SET_BURST), List{":m410035678"});
  cam.CamVers.bolBurstTrigger = -1;
  EXPECT_EQ(Build(REQ_SET_BURST), List{":j0003"});
  // One word for the sync-in switch, whatever earlier requests flagged.
  cam.gaVymarRegisterChanged[12] = -1;
  App().gSyncInEnabled = 1;
  const List sync = Build(REQ_SET_SYNC_IN);
  ASSERT_EQ(sync.size(), 1u);
  EXPECT_EQ(sync[0].substr(0, 3), ":m1");
  EXPECT_EQ(sync[0], ":m1" + KGRAB::FormatHexPadded3(cam.gaVymarRegisters[1], 8));
  App().gaServiceMenuState[3] = -1;
  cam.gaVymarRegisters[1] = 0x10;
  // The test mode sets bit 1 and keeps the rest of the register: 10 becomes 12.
  EXPECT_EQ(Build(REQ_SET_TEST_MODE), List{":m100000012"});
  EXPECT_EQ(Build(REQ_SET_GAIN), List{":Q0001"});
  Par(CP_UseLowLight) = 1;
  Par(CP_PhotoLow) = 7;
  // Low light mode ignores the set's 500 fps and sends 10 fps (00000A) with the low light exposure
  // 7.
  EXPECT_EQ(Build(REQ_SET_FRAME_RATE), (List{":q00000A", ":t000007"}));
}

TEST_F(SettingsLists, ModeRegistersOfTypes1To5) {
  Type(2);
  EXPECT_EQ(Build(REQ_ADC_CALIBRATION), (List{":r6001", ":r6031"}));
  EXPECT_EQ(Par(CP_enable_ADC_offset_table), 0);
  EXPECT_EQ(Build(REQ_SET_R6), List{":r6031"});
  EXPECT_EQ(Build(REQ_SET_ARM_EDGE), List{":r6031"});
  App().gSyncInEnabled = App().gArmOutSelected = App().gSyncInEdge = 1;
  Par(CP_IRIG_B_enabled) = 1;
  // Four switches are on and four bits appear: 04B is 64 + 8 + 2 + 1.
  EXPECT_EQ(Build(REQ_SET_TRIGGER_MODE), List{":rf04B"});
  EXPECT_EQ(Build(REQ_SET_FRAME_RATE), (List{":r6031", ":rf04B", ":r21F4"}));
  App().gTriggerEdge = 1;
  // The edge adds 100 to the 082 of register 7, and the shadow must follow.
  EXPECT_EQ(Build(REQ_SET_TRIGGER_EDGE), List{":r7182"});
  EXPECT_EQ(AccessRegisterShadow(1, 7, 0), 0x182);
  Par(CP_Burst_Trigger_Value) = 20;
  EXPECT_EQ(Build(REQ_SET_BURST), (List{":r2014", ":pr2"}));
  Par(CP_slope_count) = 2;
  Par(CP_slope_value) = 40;
  EXPECT_EQ(Build(REQ_SET_SLOPE), (List{":on2", ":od28"}));
  Par(CP_shutterline_correction_offset) = 5;
  EXPECT_EQ(Build(REQ_SET_SHUTTERLINE_CORRECTION), List{":r9205"});
  Par(CP_ActSensorFreq) = 40;
  Par(CP_FOT_3000) = 41;
  Par(CP_ROT_3000) = 7;
  EXPECT_EQ(Build(REQ_SET_CAMPAR_F), List{":?f282907"});
  // An empty list is still a success, since Build expects BuildSettingsList to return true.
  EXPECT_EQ(Build(REQ_SET_TRIGGER_VYMAR_A), List{});
}

// A gain is split differently per family: type 3 uses registers 7 and f, type 2 register 7 and
// both analog values, type 4 register 7 and a2 alone, and type 7 sends the number itself. At gain
// 8 the table value 120 is halved to 60 (3C), and 08A is the usual 082 plus 8.
TEST_F(SettingsLists, GainOfEachFamily) {
  Type(3);
  Par(CP_TotalGain) = 16;  // register f 0x20, register 7 0x8
  EXPECT_EQ(Build(REQ_SET_GAIN), (List{":r708A", ":rf020"}));
  Type(2);
  Par(CP_TotalGain) = 8;
  SetRegisterTable(0, 2, 120);
  SetRegisterTable(0, 8, 120);
  EXPECT_EQ(Build(REQ_SET_GAIN), (List{":r708A", ":a23C", ":a83C"}));
  EXPECT_EQ(SetRegisterTable(1, 2, 0), 60);
  Type(4);
  SetRegisterTable(0, 2, 120);
  Par(CP_enable_exchange_columns) = 0;  // type group 1: + 512
  EXPECT_EQ(Build(REQ_SET_GAIN), (List{":r728A", ":a23C"}));
  Type(7);
  Par(CP_TotalGain) = 2048;
  EXPECT_EQ(Build(REQ_SET_GAIN), List{":Q0800"});
}

// Each value has its own register address, followed by two hex digits: threshold 40 is 28 and
// condition 12 is 0C. Column exchange yields no command on this type.
TEST_F(SettingsLists, RegisterWritesOfType7) {
  Type(7);
  Par(CP_Glintra_treshold) = 40;
  Par(CP_Glintra_release_condition_number) = 12;
  Par(CP_Glintra_triggerline_visible) = 1;
  Par(CP_Glintra_active) = 1;
  EXPECT_EQ(Build(REQ_SET_TRIGGER_VYMAR_A), List{":GW0A2828"});
  EXPECT_EQ(Build(REQ_SET_TRIGGER_VYMAR_B), List{":GW0A300C"});
  EXPECT_EQ(Build(REQ_SET_TRIGGER_VYMAR_C), List{":GW0A3801"});
  EXPECT_EQ(Build(REQ_SET_MODE), List{":GW0A0001"});
  EXPECT_EQ(Build(REQ_SET_COLUMN_EXCHANGE), List{});
}

}  // namespace
