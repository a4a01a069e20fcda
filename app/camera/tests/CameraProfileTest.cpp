// The camera profile of types 1 to 5, decoded from hand-built blocks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppState.h"
#include "CamState.h"
#include "defaults/RegisterTables.h"
#include "log/LogFlags.h"
#include "settings/CameraProfile.h"
#include "state/ImageGeometry.h"
#include "testing/CamFixture.h"

using namespace CamControl;

namespace {

class CameraProfile : public CamFixture {
 protected:
  void SetUp() override {
    CamFixture::SetUp();
    auto& cam = Cam();
    cam.CamVers.CameraType = 2;
    // The block gives horizontal positions in columns of this many pixels. Line clocks and
    // overhead lines below enter the frame rate.
    cam.glngColumnUnit = 10;
    cam.gdblLineClocks = 136;
    cam.glngFrameOverheadLines = 1;
    AccessImageWidth(GEOMETRY_PIXELS, 1280);
    AccessImageHeight(GEOMETRY_PIXELS, 1024);
    AccessImageWidth(GEOMETRY_MAXIMUM, 1280);
    AccessImageHeight(GEOMETRY_MAXIMUM, 1024);
    AccessMinImageSize(GEOMETRY_STEPS, 0, 160);
    AccessMinImageSize(GEOMETRY_STEPS, 1, 10);
    AccessImagePar4(GEOMETRY_STEPS, 0, 80);
    AccessImagePar4(GEOMETRY_STEPS, 1, 1);
    App().gaCamParSetIndex[0] = {2, 1, 0, 0};  // set 0 pairs with column 1
    // Layout of the 80 bytes: amplifiers in 0 to 7, the pixel clock in 8 to 10, the sensor clock
    // in 11 to 13, registers 1 to 15 as two bytes each in 14 to 43, and nine memory registers of
    // four bytes each in 44 to 79.
    block.assign(80, 0);
    // Amplifiers 1-8, clocks (pixel 0x61B807 with the send bit, sensor
    // 0x41DC0D), the window 640 x 512 centred at (320, 256), exposure 100,
    // mode registers 6 and 7, the image-trigger area and register 15.
    const uint8_t amps[8] = {0x10, 0x78, 0x30, 0x40, 0x0C, 0x60, 0x70, 0x64};
    for (int i = 0; i < 8; ++i) block[i] = amps[i];
    Put(8, 0x61B807, 3);
    Put(11, 0x41DC0D, 3);
    // Registers 4 and 5 are the first and last column, so 32 and 95 give a left edge of 320 and a
    // width of (95 - 32 + 1) x 10 = 640. Register 3 holds the lines less one. The trigger area
    // works alike: 10 and 29 give left 100 and width 200, and 50 and 149 give top 50 and height
    // 100.
    const uint16_t regs[16] = {0, 256, 100, 511, 32, 95, 0x31, 0x104, 10, 29, 0x3FF, 1023, 50, 149, 0, 0x289};
    for (int n = 1; n <= 15; ++n) Put(12 + 2 * n, regs[n], 2);
    Put(44, 0x80123456, 4);  // the first byte's top bit is masked
    Put(76, 0xFFFFFFFF, 4);  // ":R3C", its first byte masked with 63
  }
  // Stores the value with its high byte first; bits beyond `size` bytes are dropped. Offset plus
  // size must stay within the 80 bytes, as the index is not checked.
  void Put(int offset, uint32_t value, int size) {
    for (int i = size - 1; i >= 0; --i, value >>= 8) block[static_cast<size_t>(offset + i)] = value & 0xFF;
  }
  double& Par(CamParIndex row, int16_t set = 0) { return App().gaCamPar(set, row); }
  // The length is passed on its own, so a test can announce fewer bytes than the block holds.
  int32_t Parse(int32_t length, std::vector<uint8_t> mode = {}) {
    return ParseCameraProfile(block, mode, length, static_cast<int32_t>(mode.size()), 0);
  }
  std::vector<uint8_t> block;
};

TEST_F(CameraProfile, AType2BlockIntoTheSetAndTheArrays) {
  Par(CP_Center_region_of_interest) = 1;
  // Set 1 starts with the flag on, so the 0 expected below shows that the parser really wrote to
  // that set.
  Par(CP_UseMaxShutter, 1) = 1;
  App().gLogFlags = LOG_CAMERA_PROFILE;
  EXPECT_EQ(Parse(80), 0);
  auto& cam = Cam();
  EXPECT_EQ(cam.gaProfileAmp[5], 12);
  EXPECT_EQ(SetRegisterTable(1, 2, 0), 0x78);
  // The bit taken off is 0x200000, which turns 0x61B807 into 0x41B807. The sensor word does not
  // have it and is kept whole.
  EXPECT_EQ(cam.gaProfileClock[1], 0x41B807) << "the send bit is taken off";
  EXPECT_EQ(cam.gaProfileClock[2], 0x41DC0D);
  EXPECT_EQ(cam.gaRegisterShadow[15], 0x289);
  EXPECT_EQ(cam.gaProfileMemRegister[1], 0x00123456);
  EXPECT_EQ(cam.gaProfileMemRegister[9], 0x3FFFFFFF);
  EXPECT_EQ(Par(CP_LineLen), 640);
  EXPECT_EQ(Par(CP_NumLin), 512);
  EXPECT_EQ(Par(CP_FrameLeft), 320);
  EXPECT_EQ(Par(CP_FrameTop), 256);
  EXPECT_EQ(Par(CP_Center_region_of_interest), 1) << "centred";
  EXPECT_EQ(Par(CP_Photo), 100);
  EXPECT_EQ(Par(CP_UseLowLight), 0);
  EXPECT_EQ(Par(CP_UseMaxShutter, 1), 0) << "exposure 100 is not the 511 lines";
  // The expected factor agrees with the clock word: below its top bit, 0x01DC0D holds 119 from bit
  // 10 upwards and 13 in the low ten bits, and (119 + 3) / (13 + 2) is 122 / 15. The pixel clock
  // has 110 and 7, which gives 113 / 9.
  EXPECT_NEAR(Par(CP_ActSensorFreq), 7.3728 * 122 / 15, 1e-12);
  EXPECT_NEAR(App().gdblProfilePixelClock, 7.3728 * 113 / 9, 1e-12);
  // Sensor clock in Hz divided by the clocks of one frame: 512 lines plus 1 overhead line, times
  // 136 clocks a line.
  EXPECT_NEAR(Par(CP_FrameRate), 7.3728 * 122 / 15 * 1e6 / (513 * 136), 1e-9);
  EXPECT_EQ(Par(CP_BlackLevel), 12);
  EXPECT_EQ(Par(CP_TriggerEdge), 1);
  EXPECT_EQ(App().gTriggerEdge, 1);
  EXPECT_EQ(Par(CP_ARMActiveEdge), 0);
  EXPECT_EQ(Par(CP_TotalGain), 2);  // amplifier 2 of range 1, register 7 bit 2
  EXPECT_EQ(App().gSyncInEnabled, 1);
  EXPECT_EQ(App().gSyncInEdge, 1);
  EXPECT_EQ(App().gArmOutSelected, 0);
  EXPECT_EQ(Par(CP_External_trigger_disabled), 1);
  EXPECT_EQ(App().gExtTriggerDisabled, 1);
  EXPECT_EQ(Par(CP_enable_bad_pixel_correction), 1);
  EXPECT_EQ(Par(CP_Glintra_left), 100);
  EXPECT_EQ(Par(CP_Glintra_width), 200);
  EXPECT_EQ(Par(CP_Glintra_top), 50);
  EXPECT_EQ(Par(CP_Glintra_height), 100);
  EXPECT_EQ(Par(CP_Glintra_treshold), 255);
  EXPECT_EQ(Par(CP_Glintra_release_condition_number), 2047);
  EXPECT_EQ(Par(CP_Glintra_triggerline_visible), 1);
  EXPECT_EQ(cam.CamVers.gaFrameSourceSteps[0], (std::array<int32_t, 4>{1, 1, 1, 1}));

  const auto texts = LogTexts();
  ASSERT_GE(texts.size(), 5u);
  EXPECT_EQ(texts[0].substr(0, 45), "Parsing workingset (hex): 10 78 30 40 0C 60 7");
  EXPECT_EQ(texts[1], " :a110 :a278 :a330 :a440 :a50C :a660 :a770 :a864");
  EXPECT_EQ(texts[2], " :S61B807 :S41DC0D");
  EXPECT_EQ(texts[3],
            " :r1100 :r2064 :r31FF :r4020 :r505F :r6031 :r7104 :r800A :r901D :rA3FF :rB3FF :rC032 :rD095 :rE000 "
            ":rF289");
  EXPECT_EQ(texts[4],
            " :R100123456 :R200000000 :R240000000 :R280000000 :R2C0000000 :R300000000 :R340000000 :R380000000 "
            ":R3CFFFFFFF");
}

TEST_F(CameraProfile, EdgesOfTheWindowAndTheTriggerArea) {
  Par(CP_Center_region_of_interest) = 1;
  Put(12 + 2 * 4, 33, 2);  // one column block right of the centre
  Put(12 + 2 * 5, 96, 2);
  Put(12 + 2 * 13, 47, 2);  // register 13 two below register 12
  Parse(80);
  // Columns 33 to 96 are still 640 pixels wide but start at 330, where a centred window starts at
  // 320, so the centre flag set above has to go off.
  EXPECT_EQ(Par(CP_FrameLeft), 330);
  EXPECT_EQ(Par(CP_Center_region_of_interest), 0);
  // 47 - 50 + 1 would be -2; the height is held at 1 or more.
  EXPECT_EQ(Par(CP_Glintra_height), 1);
}

TEST_F(CameraProfile, AShortBlockIsReportedAndDecodedAsFarAsItGoes) {
  Cam().gaProfileMemRegister[9] = 77;
  Cam().gaRegisterShadow[15] = 5;
  ExpectBox("wrong length of camera profile = 40, estimated = 64", 1);
  // The vector still has 80 bytes, so the decoding must stop by the announced length. Register 13
  // fills bytes 38 and 39, the last two inside it, and register 15 starts at 42.
  Parse(40);
  EXPECT_EQ(Cam().gaRegisterShadow[13], 149) << "within the block";
  EXPECT_EQ(Cam().gaRegisterShadow[15], 5) << "beyond it: kept";
  EXPECT_EQ(Cam().gaProfileMemRegister[9], 77);
}

// Type 4 of 76 bytes: ":R3C" lies beyond the block; no length message.
TEST_F(CameraProfile, Type4ClocksInKilohertzAndTheFrameDivider) {
  auto& cam = Cam();
  cam.CamVers.CameraType = 4;
  cam.CamVers.lngTypeGroup = 1;
  cam.CamVers.bolFeature7 = -1;
  cam.glngColumnUnit = 16;
  cam.gdblLineClocks = 85;
  AccessImagePar4(GEOMETRY_STEPS, 0, 16);
  cam.gaProfileMemRegister[9] = 77;
  Put(8, 0x040000, 3);                    // 40000 kHz as BCD
  Put(11, 0x085000, 3);                   // 85000 kHz
  Put(12 + 2 * 4, 20, 2);                 // columns 20 .. 59: 640 pixels from 320
  Put(12 + 2 * 5, 59, 2);
  Put(12 + 2 * 6, 0x33, 2);               // double speed
  Put(12 + 2 * 7, 0x200, 2);              // columns not exchanged
  Put(44 + 4 * 6, 1000, 4);               // ":R34" exposure
  Put(44 + 4 * 7, 24999, 4);              // ":R38" divider
  Parse(76, {0x00, 0x01});
  EXPECT_EQ(cam.gaProfileMemRegister[9], 77);
  EXPECT_EQ(Par(CP_ActSensorFreq), 85);
  EXPECT_EQ(App().gdblProfilePixelClock, 40);
  EXPECT_EQ(cam.CamVers.bolDoubleSpeedActive, -1);
  EXPECT_EQ(cam.CamVers.bolDoubleSpeedChosen, -1);
  // The divider register holds one less than the divisor: 24999 + 1 = 25000 gives 1000 frames a
  // second, and double speed makes it 2000.
  EXPECT_EQ(Par(CP_FrameRate), 2000);  // 25000000 \ 25000, doubled
  EXPECT_EQ(Par(CP_Photo), 500);       // 1000 / the mode factor 2
  EXPECT_EQ(Par(CP_enable_ADC_offset_table), 1);
  EXPECT_EQ(Par(CP_enable_exchange_columns), 0);
}

TEST_F(CameraProfile, ClockWordsWithTheSendBitAreReadWithoutIt) {
  // Without the send bit both parts of the clock word are 0, which leaves 7.3728 x 3 / 2 =
  // 11.0592.
  Put(8, 0x600000, 3);
  Parse(80);
  EXPECT_EQ(Cam().gaProfileClock[1], 0x400000);
  EXPECT_NEAR(App().gdblProfilePixelClock, 11.0592, 1e-12);
}

TEST_F(CameraProfile, ALowLightRegisterMovesTheExposure) {
  // The fixture's 0x289 has bit 0x10 clear, and the exposure of 100 then goes to CP_Photo. With
  // the bit set the same 100 goes to CP_PhotoLow.
  Put(12 + 2 * 15, 0x10, 2);
  Parse(80);
  EXPECT_EQ(Par(CP_PhotoLow), 100);
  EXPECT_EQ(Par(CP_UseLowLight), 1);
}

TEST_F(CameraProfile, AnUnalignedWidthIsReported) {
  App().gaLangText[0][457] = " is no multiple of the width unit";
  // Columns 32 to 94 are 63 columns or 630 pixels, and the width step set up above is 80: 630 / 80
  // is 7.875, where the usual 640 is exactly 8 steps.
  Put(12 + 2 * 5, 94, 2);  // 630 pixels
  ExpectBox("630 is no multiple of the width unit", 1);
  Parse(80);
}

}  // namespace
