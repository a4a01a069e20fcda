// The memory status replies, the geometry of status words, the sequence
// codes, the sequence layout with the trigger dialog's range, and the two
// predicates, against values worked out by hand.

#include <gtest/gtest.h>

#include "AppState.h"
#include "CamState.h"
#include "log/LogFlags.h"
#include "memory/RecordSequences.h"
#include "memory/RecordingPredicates.h"
#include "memory/StatusReplies.h"
#include "testing/CamFixture.h"
#include "vb/VbError.h"

#include <algorithm>

using namespace CamControl;

namespace {

class StatusReplies : public CamFixture {
 protected:
  void SetUp() override {
    CamFixture::SetUp();
    App().gLogFlags = LOG_CAMERA;
    Cam().CamVers.CameraType = 4;
    Cam().CamVers.lngMemorySize = 134217728;
  }
};

TEST_F(StatusReplies, TheStatusWordAgainstTheAddressWord) {
  const int32_t address = 168965120;  // 0x0A123400
  EXPECT_EQ(ParseStatusZ1("0A123401", address), 1);
  EXPECT_EQ(ParseStatusZ1("0A123403", address), 2);
  EXPECT_EQ(ParseStatusZ1("0A123402", address), 0);
  EXPECT_EQ(ParseStatusZ1("0A123400", address), 0);
  EXPECT_EQ(ParseStatusZ1("0E1234C1", address), 1);  // bits 26-27 and 6-7 do not count
  EXPECT_EQ(ParseStatusZ1("0A123501", address), -1);
  EXPECT_TRUE(Logged("(887) error: wrong :R1 detected, value = A123501"));
  EXPECT_EQ(ParseStatusZ1("0A123501", 15), 0);  // an address word of 15 or less never fails
  EXPECT_EQ(ParseStatusZ1("0A123501", 16), -1);
  EXPECT_THROW(ParseStatusZ1("0A12340Z", address), vb::VbError);
}

TEST_F(StatusReplies, WrapAndTriggerFlags) {
  EXPECT_EQ(StatusWrapFlag("04000000"), -1);
  EXPECT_EQ(StatusTriggerFlag("04000000"), 0);
  EXPECT_EQ(StatusWrapFlag("08000000"), 0);
  EXPECT_EQ(StatusTriggerFlag("08000000"), -1);
  EXPECT_EQ(StatusWrapFlag("0C000000"), -1);
  EXPECT_EQ(StatusTriggerFlag("0c000000"), -1);
  EXPECT_THROW(StatusWrapFlag(" "), vb::VbError);
}

TEST_F(StatusReplies, TheWriteBaseBetweenAreaStartAndMemorySize) {
  // F = 81920, S = 163840, M = 134217728.
  EXPECT_EQ(ParseStatusZ2("00028000", 81920, 163840, 134217728), 1);  // exactly S
  EXPECT_EQ(ParseStatusZ2("00027FFF", 81920, 163840, 134217728), 0);  // one below
  EXPECT_EQ(ParseStatusZ2("0003C000", 81920, 163840, 134217728), 2);
  EXPECT_EQ(ParseStatusZ2("08000000", 81920, 163840, 134217728), -1);  // = M
  EXPECT_TRUE(Logged("(888) error: wrong pointer detected, value = 8000000, 08000000"));
  EXPECT_EQ(ParseStatusZ2("F0000000", 81920, 163840, 134217728), 0);  // negative: below S
}

TEST_F(StatusReplies, TheActualWritePointerOverTheSequences) {
  auto& vers = Cam().CamVers;
  vers.lngFramesPerSequence = 400;
  int32_t inSequence = -1;
  // One sequence: S + 5F (0x8C000) is five frames written; a pointer up to
  // a quarter frame short counts as there.
  EXPECT_EQ(ParseStatusZ4("0008C000", 81920, 163840, 134217728, inSequence), 5);
  EXPECT_EQ(inSequence, 5);
  EXPECT_EQ(ParseStatusZ4("00087000", 81920, 163840, 134217728, inSequence), 5);  // a quarter frame short
  EXPECT_EQ(ParseStatusZ4("00086FFF", 81920, 163840, 134217728, inSequence), 4);
  EXPECT_EQ(ParseStatusZ4("00027FFF", 81920, 163840, 134217728, inSequence), 0);
  EXPECT_EQ(ParseStatusZ4("08000000", 81920, 163840, 134217728, inSequence), -1);
  // Four sequences of a quarter of the memory each (0x2000000): sequence 2,
  // frame 3.
  neighbours->trigger.sequenceCount = 4;
  EXPECT_EQ(ParseStatusZ4("0406C000", 81920, 163840, 134217728, inSequence), 2 * 400 + 3);
  EXPECT_EQ(inSequence, 3);
  // No frames per sequence yet: the end frame number stands in.
  vers.lngFramesPerSequence = 0;
  vers.lngEndFrameNumber = 1000;
  EXPECT_EQ(ParseStatusZ4("0406C000", 81920, 163840, 134217728, inSequence), 2003);
  // A pointer within a quarter frame of the memory's end goes back to S.
  neighbours->trigger.sequenceCount = 1;
  EXPECT_EQ(ParseStatusZ4("07FFFFFF", 81920, 163840, 134217728, inSequence), 0);
}

TEST_F(StatusReplies, TheTrailerInTheThreeCodings) {
  Cam().gMemoryAddressMode = 2;
  EXPECT_EQ(ParseStatusZ6("E0000000", 81920), 469762048);  // not negative
  EXPECT_EQ(ParseStatusZ6("00000018", 81920), 3);
  EXPECT_EQ(ParseStatusZ6("0000001F", 81920), 3);
  Cam().gMemoryAddressMode = 1;
  EXPECT_EQ(ParseStatusZ6("0000000C", 81920), 3);
  Cam().gMemoryAddressMode = 0;
  EXPECT_EQ(ParseStatusZ6("001E0000", 81920), 3);  // 3 x 81920 x 8
  EXPECT_EQ(ParseStatusZ6("001E0000", 0), 0);      // the failing step is skipped
  EXPECT_EQ(ParseStatusZ6("zz", 81920), 0);
}

TEST_F(StatusReplies, TheGeometryOfAStatusWordInBothLayouts) {
  int32_t units = 0, lines = 0;
  int16_t wrap = 9;
  // Old layout: units - 1 = 79 (bits 8-15), lines - 1 = 1023 (bits 16-25).
  EXPECT_EQ(CalcMemoryValue(0x07FF4F00, units, lines, wrap), 80 * 1024);
  EXPECT_EQ(units, 80);
  EXPECT_EQ(lines, 1024);
  EXPECT_EQ(wrap, 0);  // the old layout has no wrap bit
  Cam().CamVers.bolDoubleSpeedActive = -1;
  EXPECT_EQ(CalcMemoryValue(0x03FF4F00, units, lines, wrap), 80 * 2048);
  Cam().CamVers.bolDoubleSpeedActive = 0;
  // New layout (type 7): units - 1 = 105 (bits 8-14), lines - 1 = 1709 (15-25).
  Cam().CamVers.CameraType = 7;
  EXPECT_EQ(CalcMemoryValue(static_cast<int32_t>(0x04000000u | 1709u << 15 | 105u << 8), units, lines, wrap),
            106 * 1710);
  EXPECT_EQ(wrap, 1);
  // Type 6 takes the new layout from firmware 2.94 (edition 0).
  Cam().CamVers.CameraType = 6;
  Cam().CamVers.lngSubKind = 0;
  Cam().CamVers.dblVersion3 = 2.93;
  EXPECT_EQ(CalcMemoryValue(static_cast<int32_t>(1023u << 16 | 79u << 8), units, lines, wrap), 80 * 1024);
  Cam().CamVers.dblVersion3 = 2.94;
  EXPECT_EQ(CalcMemoryValue(static_cast<int32_t>(1023u << 15 | 79u << 8), units, lines, wrap), 80 * 1024);
}

TEST_F(StatusReplies, SequenceCodesInTheTopBitsOfTheAddressControl) {
  const struct {
    int16_t count;
    uint32_t code;
  } cases[] = {{2, 0x80000000u}, {4, 0x90000000u}, {8, 0xA0000000u}, {16, 0xB0000000u}, {32, 0xC0000000u},
               {1, 0},           {3, 0},           {0, 0},           {64, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    Cam().CamVers.lngAddressControl = 0x7FFFFFF5;
    EXPECT_EQ(static_cast<uint32_t>(SequenceCountCode(c.count)), c.code);
    EXPECT_EQ(static_cast<uint32_t>(SetSequenceFlags(c.count)), c.code);
    EXPECT_EQ(static_cast<uint32_t>(Cam().CamVers.lngAddressControl), 0x0FFFFFF5u | c.code);
  }
}

TEST_F(StatusReplies, TheTwoPredicates) {
  auto& vers = Cam().CamVers;
  EXPECT_EQ(IsAbortRequested(), 0);
  EXPECT_EQ(IsRecordingBusy(), 0);
  vers.bolStandby = -1;
  EXPECT_EQ(IsAbortRequested(), -1);
  vers.bolStandby = 0;
  vers.bolAutoSaveToSd = -1;
  EXPECT_EQ(IsAbortRequested(), -1);
  EXPECT_EQ(IsRecordingBusy(), -1);
}

TEST_F(StatusReplies, TheTriggerDialogsFramesBeforeRange) {
  auto& vers = Cam().CamVers;
  auto& dialog = neighbours->trigger;
  vers.lngFramesPerSequence = 500;
  vers.lngFramesBeforeTrailer = 123;
  dialog.framesBeforeChanged = true;
  CalcRingLayout();
  EXPECT_EQ(dialog.FramesBeforeMax(), 498);
  EXPECT_EQ(dialog.FramesBeforeValue(), 123);
  EXPECT_EQ(dialog.framesBeforeText, "123");
  EXPECT_EQ(dialog.MaxLabel(), "498");
  EXPECT_EQ(dialog.MinLabel(), "0");
  EXPECT_EQ(vers.lngFramesBeforeMin, 0);
  EXPECT_EQ(vers.lngFramesBeforeLimit, 500);
  EXPECT_FALSE(dialog.IsLoaded());  // loaded for it and unloaded again
  const auto& calls = neighbours->log.calls;
  EXPECT_NE(std::find(calls.begin(), calls.end(), "frmTrigger.Load"), calls.end());

  // A layout of 3 frames leaves the maximum; no change keeps the value.
  dialog.Load();
  dialog.framesBeforeChanged = false;
  vers.lngFramesPerSequence = 3;
  CalcRingLayout();
  EXPECT_EQ(dialog.FramesBeforeMax(), 498);
  EXPECT_EQ(dialog.FramesBeforeValue(), 123);
  EXPECT_TRUE(dialog.IsLoaded());
}

}  // namespace
