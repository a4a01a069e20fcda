// The camera-type defaults, the memory address word, the unsigned
// arithmetic and the connect picture.

#include <gtest/gtest.h>

#include "AppState.h"
#include "CamState.h"
#include "defaults/CameraDefaults.h"
#include "defaults/MemoryAddress.h"
#include "defaults/StatusIndicators.h"
#include "params/CamParTable.h"
#include "state/ImageGeometry.h"
#include "testing/CamFixture.h"
#include "testing/VirtualWaitService.h"
#include "vb/VbError.h"

using namespace CamControl;

namespace {

// Drives the camera defaults and their helpers through state shared by way of Cam() and App(),
// using camera 0. A test presets the record or a parameter row, makes the call and reads back what
// was written; Defaults_ stores type, firmware version and LT flag first, because the defaults
// depend on them. State carries over between calls within a test: some tests rely on that, while
// the table of types resets it for each row. Effects on menus, pictures and progress controls are
// checked through the calls recorded in neighbours->log, where order and absence of calls count
// too.
class Defaults : public CamFixture {
 protected:
  // Returns a reference, so a test can preset a row before the call and read the result through
  // the same helper.
  double& Par(CamParIndex row) { return App().gaCamPar(0, row); }
  int32_t MinWidth() { return AccessMinImageSize(GEOMETRY_STEPS, 0, 0); }
  int32_t MinHeight() { return AccessMinImageSize(GEOMETRY_STEPS, 1, 0); }
  // The type as identification leaves it in the record before the call.
  void Defaults_(int16_t type, double version3 = 0, bool lt = false) {
    Cam().CamVers.CameraType = type;
    Cam().CamVers.dblVersion3 = version3;
    // Flags in the record follow the VB convention: -1 is True and 0 is False.
    Cam().CamVers.bolLtVariant = lt ? -1 : 0;
    SetDefaultCamPar(type);
  }
};

// Calls SetDefaultCamPar directly, without writing a type into the record first. The sizes must
// arrive both in the image geometry and in the minimum and maximum rows of the parameter table.
TEST_F(Defaults, StartUpWithType2SetsTheFirstGeometryAndTheSetsLimits) {
  // Zero counts as a missing frequency, so the type's pixel clock of 90.21294 has to be filled in
  // below. A preset value would be kept instead.
  Par(CP_PixelFreq755X) = 0;
  SetDefaultCamPar(2);
  auto& cam = Cam();
  EXPECT_EQ(AccessImageWidth(GEOMETRY_PIXELS, 0), 1280);
  EXPECT_EQ(AccessImageHeight(GEOMETRY_PIXELS, 0), 1024);
  EXPECT_EQ(AccessImageWidth(GEOMETRY_MAXIMUM, 0), 1280);
  EXPECT_EQ(AccessImageHeight(GEOMETRY_MAXIMUM, 0), 1024);
  EXPECT_EQ(MinWidth(), 160);
  EXPECT_EQ(MinHeight(), 10);
  EXPECT_EQ(Par(CP_MinLineLen), 160);
  EXPECT_EQ(Par(CP_MinNumLin), 10);
  EXPECT_EQ(Par(CP_MaxLineLen), 1280);
  EXPECT_EQ(Par(CP_MaxNumLin), 1024);
  // A memory unit holds 8 pixels here, so a full frame is 1280 * 1024 / 8 = 163840 units.
  EXPECT_EQ(cam.gFullFrameUnits, 163840);
  EXPECT_EQ(cam.gMemUnits128M, 134217728);
  EXPECT_EQ(cam.gMemUnits256M, 268435456);
  EXPECT_EQ(cam.gDefaultMemoryUnits, 536870912);
  EXPECT_DOUBLE_EQ(cam.gdblMemUnits1G, 1073741824.0);
  EXPECT_DOUBLE_EQ(cam.gdblMemUnits2G, 2147483648.0);
  EXPECT_EQ(cam.gPixelsPerMemUnit, 8);
  EXPECT_DOUBLE_EQ(cam.gdblLineClocks, 136);
  EXPECT_DOUBLE_EQ(cam.gdblPixelClock, 90.21294);
  EXPECT_DOUBLE_EQ(Par(CP_PixelFreq755X), 90.21294);
  EXPECT_DOUBLE_EQ(Par(CP_ActPixelFreq), 90.21294);
  EXPECT_EQ(cam.glngGlintraMaxArea, 20480);
  EXPECT_EQ(cam.glngGlintraAreaUnit, 10);
  EXPECT_DOUBLE_EQ(cam.gdblTimerBasis, 49.91319444);
  EXPECT_EQ(AccessImagePar4(GEOMETRY_STEPS, 0, 0), 80);
  EXPECT_EQ(AccessImagePar4(GEOMETRY_STEPS, 2, 0), 10);  // the column unit
  EXPECT_EQ(cam.gMemInfoFieldUnits, 0);
}

// Version 0 applies to all rows, so these are the values below the firmware gates: types 4 and 5
// have no information field and type 3 has its higher minimum clock. Types 6 and 7 show the field
// even so.
TEST_F(Defaults, TheRowsOfTheTypes) {
  struct Case {
    int16_t type;
    int32_t maxW, maxH, unit, column, minW, offsetUnit, fullFrame, infoField;
    double lineClocks, maxClock, minClock, timerBasis;
  } cases[] = {
      {1, 1280, 1024, 8, 10, 160, 10, 163840, 0, 136, 70.0417, 2.5, 49.91319444},
      {3, 512, 512, 8, 8, 160, 8, 32768, 0, 34, 43.5665454545455, 5.2224, 49.91319444},
      {4, 1280, 1024, 16, 16, 160, 16, 81920, 0, 85, 91.7, 2.21, 51.52},
      {5, 512, 512, 16, 16, 160, 16, 16384, 0, 34, 87.72, 1.76, 51.52},
      {6, 1280, 1024, 16, 16, 128, 96, 81920, 81920, 86, 40, 2.25, 51.52},
      {7, 1696, 1710, 16, 16, 128, 64, 181260, 181260, 86, 86, 2.25, 51.52},
  };
  for (const auto& c : cases) {
    // Some types leave cells untouched, so without the reset a row could pass or fail on values of
    // the row before it.
    ResetCamState();
    Defaults_(c.type);
    auto& cam = Cam();
    SCOPED_TRACE(c.type);
    EXPECT_EQ(AccessImageWidth(GEOMETRY_MAXIMUM, 0), c.maxW);
    EXPECT_EQ(AccessImageHeight(GEOMETRY_MAXIMUM, 0), c.maxH);
    EXPECT_EQ(cam.gPixelsPerMemUnit, c.unit);
    EXPECT_EQ(cam.glngColumnUnit, c.column);
    EXPECT_EQ(MinWidth(), c.minW);
    EXPECT_EQ(AccessImagePar4(GEOMETRY_STEPS, 2, 0), c.offsetUnit);
    EXPECT_EQ(cam.gFullFrameUnits, c.fullFrame);
    EXPECT_EQ(cam.gMemInfoFieldUnits, c.infoField);
    EXPECT_DOUBLE_EQ(cam.gdblLineClocks, c.lineClocks);
    EXPECT_DOUBLE_EQ(cam.gdblMaxSensorClock, c.maxClock);
    EXPECT_DOUBLE_EQ(cam.gdblMinSensorClock, c.minClock);
    EXPECT_DOUBLE_EQ(cam.gdblTimerBasis, c.timerBasis);
    // The memory sizes are counted in units, so they shrink as the unit grows: 16 pixels per unit
    // give 268435456 / 16 * 8 = 134217728.
    EXPECT_EQ(cam.gMemUnits256M, 268435456 / c.unit * 8);
  }
}

TEST_F(Defaults, Type6TakesItsOwnUnitsAndAlwaysHasTheInformationField) {
  Cam().CamVers.bolIdentifyStart = -1;
  Defaults_(6);
  EXPECT_EQ(MinWidth(), 128);
  EXPECT_EQ(AccessImagePar4(GEOMETRY_STEPS, 2, 0), 96);
  EXPECT_EQ(Cam().gMemInfoFieldUnits, 81920);
  EXPECT_DOUBLE_EQ(Cam().gdblMaxSensorClock, 40);
  // The start flag is cleared together with setting up the information field. The type 4 test
  // shows the counterpart: without the field the flag stays -1.
  EXPECT_EQ(Cam().CamVers.bolIdentifyStart, 0);
}

// Tries both sides of each gate: 2.30 against 2.31 for type 4, and 1.35 against 1.36 for type 5.
TEST_F(Defaults, Type4HasTheInformationFieldFromFirmware231) {
  Cam().CamVers.bolIdentifyStart = -1;
  Defaults_(4, 2.30);
  EXPECT_EQ(Cam().gMemInfoFieldUnits, 0);
  EXPECT_EQ(Cam().CamVers.bolIdentifyStart, -1);
  Defaults_(4, 2.31);
  EXPECT_EQ(Cam().gMemInfoFieldUnits, 81920);
  EXPECT_EQ(Cam().CamVers.bolIdentifyStart, 0);
  Defaults_(5, 1.35);
  // The call before left 81920 here, so the 0 proves that the field size is rewritten for a type
  // without the field, not just left alone.
  EXPECT_EQ(Cam().gMemInfoFieldUnits, 0);
  Defaults_(5, 1.36);
  // The field has 81920 units for type 5 too, although that type's full frame is only 16384 units.
  EXPECT_EQ(Cam().gMemInfoFieldUnits, 81920);
}

// Only the step changes with the edition. The minimum width of 160 fits both, as 5 * 32 and as 2 *
// 80.
TEST_F(Defaults, TheLtEditionOfType4AlignsTo32AndKeepsTheMinimumWidth) {
  Defaults_(4, 0, true);
  EXPECT_EQ(AccessImagePar4(GEOMETRY_STEPS, 0, 0), 32);
  EXPECT_EQ(MinWidth(), 160);
  Defaults_(4, 0, false);
  EXPECT_EQ(AccessImagePar4(GEOMETRY_STEPS, 0, 0), 80);
  EXPECT_EQ(MinWidth(), 160);
}

TEST_F(Defaults, Type3MinimumClockDependsOnFirmware124) {
  Defaults_(3, 1.23);
  EXPECT_DOUBLE_EQ(Cam().gdblMinSensorClock, 5.2224);
  Defaults_(3, 1.24);
  EXPECT_DOUBLE_EQ(Cam().gdblMinSensorClock, 0.435);
}

// A limit counts only above 10 and below the type's maximum, and then caps all three clocks. 80
// lowers 91.7, 91.2 and 90.8 to 80, and 10.5 works likewise. Exactly 10 is ignored, as is 95,
// which would raise the maximum.
TEST_F(Defaults, TheSetsClockLimitLowersTheLimitsBetween10AndTheTypesMaximum) {
  struct Case {
    double limit;
    double clock, clock2, clock3;
  } cases[] = {{80, 80, 80, 80}, {10, 91.7, 91.2, 90.8}, {95, 91.7, 91.2, 90.8}, {10.5, 10.5, 10.5, 10.5}};
  for (const auto& c : cases) {
    Par(CP_MaxSensorFreqKestra4) = c.limit;
    // No reset is needed between the cases: the defaults write the type's own clocks before
    // applying the limit, so the 80 of the first case does not survive into the second.
    Defaults_(4);
    EXPECT_DOUBLE_EQ(Cam().gdblMaxSensorClock, c.clock) << c.limit;
    EXPECT_DOUBLE_EQ(Cam().gdblMaxSensorClock2, c.clock2) << c.limit;
    EXPECT_DOUBLE_EQ(Cam().gdblMaxSensorClock3, c.clock3) << c.limit;
  }
  Par(CP_MaxSensorFreqKestra5) = 50;
  Defaults_(5);
  EXPECT_DOUBLE_EQ(Cam().gdblMaxSensorClock, 50);
  EXPECT_DOUBLE_EQ(Cam().gdblMaxSensorClock2, 50);
  // Each of these types reads its own limit row. 5 lies below the lower bound, so type 3 keeps its
  // full clock.
  Par(CP_MaxSensorFreqKestra3) = 5;
  Defaults_(3);
  EXPECT_DOUBLE_EQ(Cam().gdblMaxSensorClock, 43.5665454545455);
  EXPECT_DOUBLE_EQ(Cam().gdblMaxSensorClock2, 43.5665454545455);
}

TEST_F(Defaults, AMissingPixelFrequencyTakesTheTypesPixelClock) {
  // Type 6 shares the Kestra4 frequency row. The value filled in goes to that row and to the
  // active frequency as well.
  Par(CP_PixelFreqKestra4) = 0;
  Defaults_(6);
  EXPECT_DOUBLE_EQ(Par(CP_PixelFreqKestra4), 100);
  EXPECT_DOUBLE_EQ(Par(CP_ActPixelFreq), 100);
  // A frequency already present wins over the type's default and is copied to the active one.
  Par(CP_PixelFreq48XX) = 77;
  Defaults_(3);
  EXPECT_DOUBLE_EQ(Par(CP_ActPixelFreq), 77);
}

// The result depends on the order of types: type 3 after type 5 has a minimum height of 8, but
// straight after start-up it would keep 10.
TEST_F(Defaults, OpenCellsKeepThePreviousTypesValues) {
  SetDefaultCamPar(2);  // start-up: minimum height 10
  Defaults_(5);
  EXPECT_EQ(MinHeight(), 8);
  EXPECT_EQ(Cam().glngMaxBadPixels, 128);
  Defaults_(3);
  EXPECT_EQ(MinHeight(), 8);  // type 3 leaves it
  EXPECT_EQ(Cam().glngMaxBadPixels, 256);
  EXPECT_EQ(AccessImageWidth(GEOMETRY_PIXELS, 0), 1280);  // the first geometry only once
}

// The count is cut to the capacity, 256 for type 2 and 128 for type 5, and a smaller count is left
// as it is. Lowering is one-way: going back to a larger type does not bring the old count back.
TEST_F(Defaults, TheDeadPixelCountIsLoweredToTheTypesCapacity) {
  Cam().glngBadPixelCount = 300;
  Defaults_(2);
  EXPECT_EQ(Cam().glngBadPixelCount, 256);
  Defaults_(5);
  EXPECT_EQ(Cam().glngBadPixelCount, 128);
  Cam().glngBadPixelCount = 20;
  Defaults_(5);
  EXPECT_EQ(Cam().glngBadPixelCount, 20);
}

TEST_F(Defaults, TheAddressWordCarriesGeometryConfigurationAndStandby) {
  auto& cam = Cam();
  cam.gPixelsPerMemUnit = 8;
  cam.CamVers.CameraType = 2;
  cam.CamVers.lngMemoryConfig = 0x24;
  // Width in units less one fills the low 8 bits of the geometry and lines less one lie above
  // them: 1280 / 8 = 160, so (1023 * 256 + 159) * 256 = 67084032. The low byte 0x24 is kept, which
  // gives 67084068.
  EXPECT_EQ(SetReadAddress(1024, 1280), 67084068);
  EXPECT_EQ(cam.CamVers.lngMemoryConfig, 67084068);
  cam.CamVers.lngMemoryConfig = 0x24 | 0x03FFFF00 | 0x10000000;  // old geometry and a sequence code
  cam.CamVers.bolStandby = -1;
  // The old geometry bits must be masked out before the new ones go in, while the sequence code
  // and low byte stay. Standby adds 0x08000000. The -257 takes one line (256) and one unit (1)
  // off.
  EXPECT_EQ(SetReadAddress(1024, 1280), 0x24 + 0x10000000 + 0x08000000 + (1024 * 256 + 160 - 257) * 256);
  cam.CamVers.bolStandby = 0;
  // SetReadAddress stores its result, so this call starts from a word with standby and a full
  // geometry in it. Both must vanish: one line of one unit encodes as zero.
  EXPECT_EQ(SetReadAddress(1, 8), 0x24 + 0x10000000);
}

// Type 7 uses the new layout even at version 0.1, and types 4 and 5 stay with the old one even at
// 9. For type 6 the sub-kind decides which version is needed. The new layout leaves 7 bits for the
// width, so the line count moves down by one bit.
TEST_F(Defaults, TheAddressWordUsesTheLayoutTheStatusIsReadWith) {
  auto& cam = Cam();
  cam.gPixelsPerMemUnit = 16;
  struct Case {
    int32_t type, subKind;
    double version3;
    bool newLayout;
  } cases[] = {{7, 0, 0.1, true},   {6, 0, 2.94, true}, {6, 0, 2.93, false}, {6, 1, 2.22, true},
               {6, 2, 2.21, false}, {4, 0, 9, false},   {5, 0, 9, false}};
  for (const auto& c : cases) {
    cam.CamVers.CameraType = c.type;
    cam.CamVers.lngSubKind = c.subKind;
    cam.CamVers.dblVersion3 = c.version3;
    // The call writes the word back, so it has to be set afresh for each case.
    cam.CamVers.lngMemoryConfig = 12;
    // 624 lines of 1008 pixels = 63 units: new layout 623 << 7 | 62, old 623 << 8 | 62.
    const int32_t geometry = c.newLayout ? (623 << 7) | 62 : (623 << 8) | 62;
    EXPECT_EQ(SetReadAddress(624, 1008), 12 + geometry * 256) << c.type << "/" << c.subKind << "/" << c.version3;
  }
}

// Operation 0 adds, 1 subtracts, 2 divides and 3 multiplies, with results folded into a signed
// 32-bit value: 300000000 * 8 = 2400000000, less 4294967296, is -1894967296. Division rounds
// halves to the even number, so 7 / 2 gives 4 and 5 / 2 gives 2.
TEST_F(Defaults, UnsignedArithmeticWrapsAbove2147483647) {
  struct Case {
    int32_t op, a, b, result;
  } cases[] = {{3, 300000000, 8, -1894967296},
               {0, 2147483647, 1, -2147483647 - 1},
               {0, 5, 6, 11},
               {1, 0, 1, -1},
               {2, 7, 2, 4},
               {2, 5, 2, 2},
               {3, 65536, 65536, 0},
               {4, 1, 1, 0},
               {1, -2147483647 - 1, 0, -2147483647 - 1}};
  for (const auto& c : cases) EXPECT_EQ(WrapLongArithmetic(c.op, c.a, c.b), c.result) << c.op << " " << c.a;
  EXPECT_THROW(WrapLongArithmetic(2, 1, 0), vb::VbError);
  // Unlike the addition at the upper end, subtracting below -2147483648 raises an error and does
  // not wrap. A zero divisor raises one too.
  EXPECT_THROW(WrapLongArithmetic(1, -2147483647 - 1, 1), vb::VbError);
}

TEST_F(Defaults, AddressBitsAndTheProceduresWithoutEffect) {
  Cam().CamVers.lngMemoryConfig = 0x1F;
  EXPECT_EQ(ClearAddressBits(0x11), 0x0E);
  EXPECT_EQ(SetAddressBits(0x100), 0x11F);
  // Both bit functions only return the changed word. Unlike SetReadAddress they leave the stored
  // one alone, so the caller has to save the result.
  EXPECT_EQ(Cam().CamVers.lngMemoryConfig, 0x1F);
  EXPECT_EQ(GetValue(-7), -7);
  DoNothing(5);
  DoNothing2();
  EXPECT_EQ(Cam().CamVers.lngMemoryConfig, 0x1F);
}

// Negative statuses mean state 2 and the others state 1. The status is passed through unchanged,
// but the picture is set only when the state flips: five calls leave two entries in the log.
TEST_F(Defaults, TheConnectPictureChangesOnlyWithTheStatus) {
  EXPECT_EQ(SetStatusPending(-1), -1);
  EXPECT_EQ(SetStatusPending(-1), -1);
  EXPECT_EQ(SetStatusPending(-3), -3);
  EXPECT_EQ(Cam().gintConnectionState, 2);
  EXPECT_EQ(SetStatusPending(0), 0);
  EXPECT_EQ(SetStatusPending(5), 5);
  EXPECT_EQ(Cam().gintConnectionState, 1);
  EXPECT_EQ(neighbours->log.calls,
            (std::vector<std::string>{"cmdConnect.Picture(imgConnectedNot)", "cmdConnect.Picture(imgConnected)"}));
}

TEST_F(Defaults, TheFeatureMenusFollowTheFirmwareGates) {
  auto& vers = Cam().CamVers;
  vers.CameraType = 6;
  vers.dblVersion3 = 2.0;
  vers.bolOptionSB = -1;  // standby, not the SD card
  CheckFeatureFlags();
  // The hidden entry is set to False explicitly, not skipped.
  EXPECT_EQ(neighbours->log.calls,
            (std::vector<std::string>{"mnuCameraStandby.Visible(True)", "mnuSave2SDCard.Visible(False)"}));
}

// The first argument counts a step, the second resets the count beforehand. The last visible step
// does both, so the label starts again at 1.
TEST_F(Defaults, TheReconnectProgressCountsIntoTheBarOrTheCountDownLabel) {
  VirtualWaitService waits;
  StepProgress(0, -1);  // reset only
  StepProgress(0, 0);
  EXPECT_EQ(waits.DoEventsCount(), 0);
  neighbours->main.progressVisible = true;
  StepProgress(-1, 0);
  StepProgress(-1, 0);
  neighbours->main.progressVisible = false;
  StepProgress(-1, 0);  // nowhere to show it
  neighbours->main.infoVisible = true;
  StepProgress(-1, -1);
  EXPECT_EQ(neighbours->log.calls,
            (std::vector<std::string>{"pgbReconnect(1)", "pgbReconnect(2)", "lblCountDown( 1)"}));
  // The four counting calls yield to the message loop, including the one with no control to show
  // it. The two calls without a step do not.
  EXPECT_EQ(waits.DoEventsCount(), 4);
  Cam().block.intProgressCount = 32767;
  StepProgress(-1, 0);
  // The counter is a 16-bit Integer that wraps from 32767 to -32768 without an error.
  EXPECT_EQ(Cam().block.intProgressCount, -32768);
}

// The display is switched only when its mode changes: -5 and -6 share one mode, 0 and 3 the other.
// The acquisition state is stored regardless, so it ends at 3 without a further DispStatus call.
TEST_F(Defaults, TheStatusDisplaySwitchesOnceAndKeepsTheFrameNumber) {
  neighbours->main.frameNumberCaption = "frame 12";
  ResetDisplayState(-5);
  ResetDisplayState(-6);  // already "no file"
  ResetDisplayState(0);
  ResetDisplayState(0);   // unchanged state
  ResetDisplayState(3);   // already normal
  EXPECT_EQ(neighbours->log.calls, (std::vector<std::string>{"DispStatus(14)", "DispStatus(1)"}));
  EXPECT_EQ(neighbours->main.frameNumberCaption, "frame 12");
  EXPECT_EQ(Cam().block.lngAcquisitionState, 3);
  EXPECT_EQ(Cam().block.intStatusDisplayMode, 1);
}

}  // namespace
