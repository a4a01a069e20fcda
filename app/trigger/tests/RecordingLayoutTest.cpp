// The recording layout: the two decoders, a hand-built information field
// read into the layout and every frame's address, the checks against the
// camera's geometry and their texts, the fallbacks, the reset and the
// reference times.

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "AppState.h"
#include "CamState.h"
#include "TriggerModule.h"
#include "TriggerState.h"
#include "layout/LayoutDecoders.h"
#include "layout/RecordingLayout.h"
#include "neighbours/Neighbours.h"
#include "testing/CamFixture.h"

namespace {

using namespace trigger;

void Put(std::vector<uint8_t>& field, size_t at, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) field[at++] = b;
}

class RecordingLayoutTest : public CamFixture {
 protected:
  void SetUp() override {
    CamFixture::SetUp();
    ResetTriggerState();
    // Type 2, 8 pixels per memory unit, 80 x 10 pixels; the information
    // field at 1000, so that frames begin at 2000; 4000 units of memory.
    auto& cam = Cam();
    cam.CamVers.CameraType = 2;
    cam.gPixelsPerMemUnit = 8;
    cam.glngLineLen = 80;
    cam.glngNumLin = 10;
    cam.gMemInfoFieldUnits = 1000;
    cam.CamVers.lngMemorySize = 4000;
    cam.CamVers.bolLastFrameFlag = -1;
    cam.block.lngImageWidth = 1280;
    cam.block.lngImageHeight = 1024;
    // Word 0x80090900: 2 sequences of 10 x 10 units; a ring of 1000 units;
    // post-trigger 1600 (coding 0: 1600 \ 8 \ 100 = 2 frames); sequence 1
    // wrapped at 2300, sequence 2 written up to 4500.
    Put(field, 32, {0xFC, 0x08, 0x00, 0x80});
    Put(field, 36, {0x94, 0x11, 0x00, 0x00});
    Put(field, 96, {0x00, 0x09, 0x09, 0x80});
    Put(field, 100, {0xE8, 0x03, 0x00, 0x00});
    Put(field, 104, {0x40, 0x06, 0x00, 0x00});
  }
  void TearDown() override {
    ResetTriggerState();
    CamFixture::TearDown();
  }

  int32_t Read(const std::vector<uint8_t>& bytes) {
    int32_t frame = 0, sequence = 0, value = 0;
    return HandleImageInfo(IMAGE_INFO_READ, frame, sequence, value, bytes);
  }
  int32_t Mode(int16_t mode, int32_t frame, int32_t& sequence, int32_t value = 0) {
    return HandleImageInfo(mode, frame, sequence, value);
  }
  int32_t Address(int32_t frame) {
    int32_t sequence = -1;
    return Mode(IMAGE_INFO_ADDRESS, frame, sequence);
  }
  const ImageInfo& Info() const { return Trig().gudtImageInfo; }
  const SequenceLayout& Seq(int k) const { return Trig().gudtImageInfo.audtSeq[static_cast<size_t>(k)]; }
  int LogCount(const std::string& text) const {
    int n = 0;
    for (const auto& line : LogTexts()) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

  std::vector<uint8_t> field = std::vector<uint8_t>(108, 0);
};

TEST_F(RecordingLayoutTest, TheSequenceCountAndFramesAfterTheTriggerDecode) {
  const std::pair<uint32_t, int32_t> counts[] = {
      {0x70000000u, 1}, {0x00000000u, 1}, {0x80000000u, 2}, {0x90000000u, 4}, {0xA0000000u, 8},
      {0xB0000000u, 16}, {0xC0000000u, 16}, {0xD0000000u, 1}, {0xE0000000u, 1}, {0xF0090900u, 1}};
  for (const auto& [word, count] : counts)
    EXPECT_EQ(DecodeSequenceCount(static_cast<int32_t>(word)), count) << std::hex << word;
  struct Case {
    uint32_t value;
    int32_t size;
    int32_t coding;
    int32_t frames;
  } cases[] = {{0x80000100u, 16, 0, 16777218}, {0x80000100u, 16, 1, 268435520}, {0x80000100u, 16, 2, 268435488},
               {8000, 100, 0, 10},            {8000, 100, 1, 2000},           {8000, 100, 2, 1000},
               {8000, 0, 1, 0},               {8000, -3, 0, 0}};
  for (const Case& c : cases) {
    Cam().gMemoryAddressMode = c.coding;
    EXPECT_EQ(DecodeFramesAfterTrigger(static_cast<int32_t>(c.value), c.size), c.frames)
        << std::hex << c.value << std::dec << " / " << c.size << " coding " << c.coding;
  }
}

TEST_F(RecordingLayoutTest, AHandBuiltFieldGivesTheLayoutAndEveryFramesAddress) {
  App().gLogFlags = 0x200;
  EXPECT_EQ(Read(field), 15);
  const ImageInfo& info = Info();
  EXPECT_EQ(info.lngMemControl, static_cast<int32_t>(0x80090900u));
  EXPECT_EQ(info.lngRingSize, 1000);
  EXPECT_EQ(info.lngPostTriggerValue, 1600);
  EXPECT_EQ(info.lngRecLineLen, 10);
  EXPECT_EQ(info.lngRecNumLin, 10);
  EXPECT_EQ(info.lngRecFrameSize, 100);
  EXPECT_EQ(info.lngRecSeqCount, 2);
  EXPECT_EQ(info.lngRecFramesAfterTrigger, 2);
  EXPECT_EQ(info.lngRecFramesInSeqMax, 10);
  EXPECT_EQ(info.lngRecMemorySize, 4000);
  EXPECT_EQ(Seq(0).lngStart, 2000);
  EXPECT_EQ(Seq(0).lngEnd, 2300);
  EXPECT_EQ(Seq(0).lngFrames, 10);
  EXPECT_EQ(Seq(0).lngWritePos, 3);
  EXPECT_EQ(Seq(0).bolWrapped, -1);
  EXPECT_EQ(Seq(0).lngFramesBeforeTrigger, 7);
  EXPECT_EQ(Seq(0).lngTriggerFrame, 8);
  EXPECT_EQ(Seq(1).lngStart, 4000);
  EXPECT_EQ(Seq(1).lngFirstFrame, 11);
  EXPECT_EQ(Seq(1).lngFrames, 5);
  EXPECT_EQ(Seq(1).bolWrapped, 0);
  EXPECT_EQ(Seq(1).lngTriggerFrame, 13);
  EXPECT_EQ(Seq(1).bolRefTimePending, -1);
  const auto& vers = Cam().CamVers;
  EXPECT_EQ(vers.lngRefFrame, 8);
  EXPECT_EQ(vers.lngStatusFrameUnits, 100);
  EXPECT_EQ(vers.lngRecFrameCount, 15);
  EXPECT_EQ(vers.lngTakeWidth, 80);
  EXPECT_EQ(vers.lngTakeHeight, 10);
  EXPECT_EQ(vers.lngIifLineLen, 10);
  EXPECT_EQ(vers.lngTakeLeft, -1);
  EXPECT_EQ(vers.lngTakeFrameRate, 0);
  // The main window's sequence bar is built for the two sequences.
  EXPECT_EQ(neighbours->main.LastFrameLabel(), "15");
  EXPECT_EQ(neighbours->main.ControlProperty("cmdSequnce", 1, MainWindow::ControlProp::Visible), 1);
  EXPECT_EQ(neighbours->main.ControlProperty("cmdSequnce", 2, MainWindow::ControlProp::Visible), 0);
  // Slot 3 holds the oldest frame of the wrapped ring.
  const std::pair<int32_t, int32_t> addresses[] = {{1, 2300},  {7, 2900},  {8, 2000},
                                                   {10, 2200}, {11, 4000}, {15, 4400}};
  for (const auto& [frame, address] : addresses) EXPECT_EQ(Address(frame), address) << frame;
  int32_t sequence = -1;
  EXPECT_EQ(Mode(IMAGE_INFO_ADDRESS, 11, sequence), 4000);
  EXPECT_EQ(sequence, 1);
  EXPECT_EQ(LogCount("lngPhysAdr"), 0);
  // Beyond the recording: ring arithmetic, logged while &H201 has a bit.
  EXPECT_EQ(Mode(IMAGE_INFO_ADDRESS, 16, sequence), 4500);
  EXPECT_EQ(sequence, 1);
  EXPECT_TRUE(Logged("lngRingNumber / lngFramNr / .lngRecFramesInSeqMax / .lngRecFrameSize / lngBeginFrameMemory / "
                     "lngPhysAdr:  1 /  16 /  10 / 64 / 7D0 / 1194"));
  // Each ring holds frames (r - 1) * 10 + 1 to r * 10: its last frame (20)
  // stays in it, the next one (21) begins the third ring at 2 * 2000 + 2000.
  struct Beyond {
    int32_t frame;
    int32_t address;
    int32_t sequence;
  } beyond[] = {{16, 4500, 1}, {20, 4900, 1}, {21, 6000, 2}, {30, 6900, 2}};
  for (const Beyond& b : beyond) {
    sequence = -1;
    EXPECT_EQ(Mode(IMAGE_INFO_ADDRESS, b.frame, sequence), b.address) << b.frame;
    EXPECT_EQ(sequence, b.sequence) << b.frame;
  }
  // The count, and each frame's sequence.
  EXPECT_EQ(Mode(IMAGE_INFO_COUNT, 0, sequence), 15);
  Cam().CamVers.bolLastFrameFlag = 0;
  Cam().CamVers.lngCapacityFrames = 39;
  EXPECT_EQ(Mode(IMAGE_INFO_COUNT, 0, sequence), 39);
  for (const auto& [frame, expected] : std::vector<std::pair<int32_t, int32_t>>{{-4, 0}, {10, 0}, {11, 1}, {99, 1}}) {
    sequence = -1;
    EXPECT_EQ(Mode(IMAGE_INFO_SEQUENCE, frame, sequence), 0);
    EXPECT_EQ(sequence, expected) << frame;
  }
  // Through the neighbour, as camera control and the frame read-out call it.
  TriggerModule module;
  EXPECT_EQ(module.GetSequenceCount(), 2);
  Cam().CamVers.bolLastFrameFlag = -1;
  EXPECT_EQ(module.HandleImageInfoRead(field.data(), field.size()), 15);
  int32_t frame = 7, value = 0;
  EXPECT_EQ(module.HandleImageInfo(IMAGE_INFO_ADDRESS, frame, sequence, value), 2900);
  EXPECT_EQ(module.HandleImageInfoOfFrame(reinterpret_cast<intptr_t>(field.data())), 15);
  EXPECT_EQ(module.HandleImageInfoOfFrame(0), 15);  // no frame: the layout stays
  Cam().gudtIIFCheck.lngErrorCount = 4;
  Cam().gudtIIFCheck.strPointerError = "x";
  module.ResetImageInfoChecks();
  EXPECT_EQ(Cam().gudtIIFCheck.lngErrorCount, 0);
  EXPECT_EQ(Cam().gudtIIFCheck.strPointerError, "");
}

TEST_F(RecordingLayoutTest, AGeometryMismatchGivesMinus42WithALayoutOfTheCamerasGeometry) {
  Cam().glngLineLen = 88;
  EXPECT_EQ(Read(field), -42);
  EXPECT_EQ(Info().lngRecLineLen, 11);
  EXPECT_EQ(Info().lngRecFrameSize, 110);
  EXPECT_EQ(Info().lngRecSeqCount, 2);
  EXPECT_EQ(Info().lngRecFramesInSeqMax, 9);
  const auto& check = Cam().gudtIIFCheck;
  const std::string text = "\r\n error: wrong :R1 in IFF, value = 80090900 linelen in IIF/Cameraparameter:  80/88; ";
  EXPECT_EQ(check.strLineLenError, text);
  EXPECT_EQ(check.lngLineLenErrors, 1);
  EXPECT_EQ(check.lngErrorCount, 1);
  EXPECT_EQ(check.bolError, -1);
  EXPECT_EQ(check.lngReadsWithErrors, 1);
  EXPECT_TRUE(Logged(" error: wrong :R1 in IFF, value = 80090900 linelen in IIF/Cameraparameter:  80/88; "));
  // The line count the same way; both texts on one read.
  Cam().glngNumLin = 12;
  EXPECT_EQ(Read(field), -42);
  EXPECT_EQ(Info().lngRecNumLin, 12);
  EXPECT_EQ(Info().lngRecFrameSize, 132);
  EXPECT_EQ(check.strNumLinError,
            "\r\n error: wrong :R1 in IFF, value = 80090900 numlin in IIF/Cameraparameter:  10/12; ");
  EXPECT_EQ(check.lngLineLenErrors, 2);
  EXPECT_EQ(check.lngNumLinErrors, 1);
  EXPECT_EQ(check.lngErrorCount, 3);
  EXPECT_EQ(check.lngReadsWithErrors, 2);
  EXPECT_EQ(Cam().CamVers.lngIifNumLin, 12);
  // No pixels per memory unit: the line length stays the field's, the call
  // goes on.
  Cam().gPixelsPerMemUnit = 0;
  Cam().glngNumLin = 10;
  EXPECT_EQ(Read(field), -42);
  EXPECT_EQ(Info().lngRecLineLen, 10);
  EXPECT_EQ(Info().lngRecFrameSize, 100);
  EXPECT_EQ(Info().lngRecSeqCount, 2);
}

// What the endurance form reads through the neighbour: the errors of the
// current recording and its mark until the checks are reset (a recording
// begins), the total over all recordings until the form resets it.
TEST_F(RecordingLayoutTest, TheWrongFieldsOfTheCurrentRecordingAndOfAllRecordings) {
  TriggerModule module;
  Cam().glngLineLen = 88;
  EXPECT_EQ(Read(field), -42);
  Put(field, 36, {0, 0, 0, 0});
  EXPECT_EQ(Read(field), -42);  // the line length again and a zero pointer
  TriggerDialog::IifErrorCounts counts = module.IifErrors();
  EXPECT_EQ(counts.iifErrors, 3);
  EXPECT_EQ(counts.wrongIifs, 3);
  EXPECT_TRUE(counts.seen);
  EXPECT_EQ(counts.texts[0], "\r\n error: wrong :R1 in IFF, value = 80090900 linelen in IIF/Cameraparameter:  80/88; ");
  EXPECT_EQ(counts.texts[1], "");
  EXPECT_EQ(counts.texts[2].rfind("\r\n error: lastwritepointer = 0 in IFF seq # 2\r\n", 0), 0u);
  module.ResetImageInfoChecks();
  counts = module.IifErrors();
  EXPECT_EQ(counts.iifErrors, 0);
  EXPECT_FALSE(counts.seen);
  EXPECT_EQ(counts.texts[0], "");
  EXPECT_EQ(counts.wrongIifs, 3);
  EXPECT_EQ(Read(field), -42);
  EXPECT_EQ(module.IifErrors().iifErrors, 2);
  EXPECT_EQ(module.IifErrors().wrongIifs, 5);
  module.ResetWrongIifs();
  EXPECT_EQ(module.IifErrors().wrongIifs, 0);
  EXPECT_EQ(module.IifErrors().iifErrors, 2);
}

TEST_F(RecordingLayoutTest, AZeroPointerKeepsTheSequencesBeforeItAndTheDumpGoesWithTheFirstTextOnly) {
  Put(field, 36, {0, 0, 0, 0});
  EXPECT_EQ(Read(field), 10);
  EXPECT_EQ(Info().lngRecSeqCount, 2);
  EXPECT_EQ(Seq(0).lngFrames, 10);
  EXPECT_EQ(Seq(1).lngFrames, 0);
  EXPECT_EQ(Seq(1).lngEnd, 0);
  EXPECT_EQ(Seq(1).lngFirstFrame, 11);
  const auto& check = Cam().gudtIIFCheck;
  EXPECT_EQ(check.strPointerError, "\r\n error: lastwritepointer = 0 in IFF seq # 2\r\n IIF-values = <IIF>\r\n");
  EXPECT_EQ(check.lngPointerErrors, 1);
  EXPECT_TRUE(Logged(" error: lastwritepointer = 0 in IFF seq # 2"));
  // Four sequences, the last two never written: two texts, one dump.
  Put(field, 96, {0x00, 0x09, 0x09, 0x90});
  Put(field, 36, {0xB8, 0x0B, 0x00, 0x00});  // 3000, in ring 2 (start 3000): empty as well
  neighbours->log.calls.clear();
  EXPECT_EQ(Read(field), 10);
  EXPECT_EQ(Info().lngRecSeqCount, 4);
  EXPECT_EQ(check.lngPointerErrors, 3);
  EXPECT_EQ(check.strPointerError, "\r\n error: lastwritepointer = 0 in IFF seq # 4\r\n\r\n");
  EXPECT_EQ(std::count(neighbours->log.calls.begin(), neighbours->log.calls.end(), "IIFToHexText(1)"), 1);
  EXPECT_EQ(Seq(3).lngFirstFrame, 11);
}

TEST_F(RecordingLayoutTest, WithoutFramesAfterTheTriggerTheRecordingIsOneRing) {
  Cam().CamVers.lngCapacityFrames = 37;
  Put(field, 104, {0, 0, 0, 0});
  // A pointer at the ring's start: the ring is full.
  Put(field, 32, {0xD0, 0x07, 0x00, 0x00});
  EXPECT_EQ(Read(field), 10);
  EXPECT_EQ(Info().lngRecSeqCount, 1);
  EXPECT_EQ(Seq(0).lngFrames, 10);
  EXPECT_EQ(Seq(0).lngWritePos, 10);
  EXPECT_EQ(Seq(0).lngTriggerFrame, 1);
  // Elsewhere: the frames written.
  Put(field, 32, {0x8A, 0x08, 0x00, 0x80});  // 0x88A = 2186: 1 frame (1.86 cut)
  EXPECT_EQ(Read(field), 1);
  EXPECT_EQ(Seq(0).lngEnd, 2186);
  EXPECT_EQ(Seq(0).bolWrapped, 0);
}

TEST_F(RecordingLayoutTest, RingsOutOfOrderFallBackToOneSequenceOverTheCamerasSettings) {
  auto& vers = Cam().CamVers;
  vers.lngCapacityFrames = 20;
  vers.lngStatusFrameUnits = 100;
  vers.lngTrailerCount = 4;
  vers.lngRefFrame = 6;
  vers.bolWrapAround = -1;
  // Sequence 1 written past its ring (20.96 frames, cut to 10), sequence 2
  // ending below it.
  Put(field, 32, {0x00, 0x10, 0x00, 0x00});  // 4096
  Put(field, 36, {0xDC, 0x0F, 0x00, 0x00});  // 4060
  EXPECT_EQ(Read(field), 20);
  const auto& check = Cam().gudtIIFCheck;
  EXPECT_EQ(check.strPointerError,
            " error: wrong pointer in IFF, resulting frame count = 21 (max. 10) in seq # 1\r\n IIF-values = <IIF>\r\n");
  EXPECT_TRUE(Logged(" error: wrong pointer in IFF, resulting frame count = 21 (max. 10) in seq # 1"));
  EXPECT_EQ(Info().lngRecSeqCount, 1);
  EXPECT_EQ(Info().lngRecFramesAfterTrigger, 4);
  EXPECT_EQ(Seq(0).lngStart, 2000);
  EXPECT_EQ(Seq(0).lngEnd, 4000);
  EXPECT_EQ(Seq(0).lngTriggerFrame, 6);
  EXPECT_EQ(Seq(0).bolWrapped, -1);
  EXPECT_EQ(vers.lngRefFrame, 6);
}

TEST_F(RecordingLayoutTest, FieldsWithoutALayoutAndCamerasWithoutOne) {
  auto& vers = Cam().CamVers;
  vers.lngEndFrameNumber = 33;
  vers.lngFrameUnits = 64;
  vers.lngCapacityFrames = 25;
  vers.lngStatusFrameUnits = 100;
  // A frame size of 1 or less (a control word of 0 is 1 x 1 unit, as the
  // camera's geometry is here): no usable layout, the camera's frame count.
  Cam().glngLineLen = 8;
  Cam().glngNumLin = 1;
  std::vector<uint8_t> blank(108, 0);
  EXPECT_EQ(Read(blank), 33);
  EXPECT_EQ(Info().lngRecFrameCount, 33);
  EXPECT_EQ(Info().lngRecFrameSize, 64);
  EXPECT_EQ(Info().lngRecSeqCount, 1);
  EXPECT_EQ(Seq(0).lngEnd, 2000);
  // The blank field of a camera that has not recorded since power-up, with
  // the camera at 80 x 10: no geometry in its control word is no mismatch.
  Cam().glngLineLen = 80;
  Cam().glngNumLin = 10;
  EXPECT_EQ(Read(blank), 33);
  EXPECT_EQ(Info().lngRecFrameSize, 64);
  EXPECT_EQ(Info().lngRecSeqCount, 1);
  EXPECT_EQ(Seq(0).lngFrames, 0);
  EXPECT_EQ(LogCount("wrong :R1 in IFF"), 0);
  EXPECT_EQ(Cam().gudtIIFCheck.lngErrorCount, 0);
  // No field at hand, or a short one: the layout stays.
  ASSERT_EQ(Read(field), 15);
  EXPECT_EQ(Read({}), 15);
  EXPECT_EQ(Read(std::vector<uint8_t>(field.begin(), field.begin() + 107)), 15);
  EXPECT_TRUE(Logged("information field of 107 bytes, 108 needed"));
  EXPECT_EQ(Info().lngRecSeqCount, 2);
  // A camera that keeps no layout: one sequence over its settings.
  vers.bolLastFrameFlag = 0;
  EXPECT_EQ(Read(field), 25);
  EXPECT_EQ(Info().lngRecSeqCount, 1);
  EXPECT_EQ(Seq(0).lngEnd, 2000 + 25 * 100);
}

TEST_F(RecordingLayoutTest, TheTakeValuesOfTypes6And7AndTheTimeCode) {
  auto& vers = Cam().CamVers;
  Put(field, 16, {40, 0xA0, 0x86, 0x01, 0x10, 0x00, 0x20, 0x00});  // 40; 100000 frames/s; left 16, top 32
  Put(field, 28, {0x13});
  vers.CameraType = 6;
  vers.dblVersion2 = 4.7;
  Read(field);
  EXPECT_EQ(vers.intTakeInfo16, 4);  // 40 / 16 + 2 = 4.5, half to even
  EXPECT_EQ(vers.lngTakeFrameRate, 100000);
  EXPECT_EQ(vers.lngTakeLeft, 16);
  EXPECT_EQ(vers.lngTakeTop, 32);
  EXPECT_EQ(vers.bolIrigB, 0);
  vers.dblVersion2 = 4.69;
  vers.bolCheckTimeCode = -1;
  Read(field);
  EXPECT_EQ(vers.lngTakeLeft, -1);
  EXPECT_EQ(vers.lngTakeTop, -1);
  EXPECT_EQ(vers.bolIrigB, -1);
  vers.CameraType = 2;
  Put(field, 28, {0});
  Read(field);
  EXPECT_EQ(vers.lngTakeFrameRate, 0);
  EXPECT_EQ(vers.intTakeInfo16, 0);
  EXPECT_EQ(vers.bolIrigB, 0);
  // A take wider than the image, or less than its offset, counts 0.
  Cam().block.lngImageWidth = 64;
  Cam().block.lngImageHeight = 1;
  Read(field);
  EXPECT_EQ(vers.lngTakeWidth, 0);
  EXPECT_EQ(vers.lngTakeHeight, 0);
}

TEST_F(RecordingLayoutTest, FramesOutsideTheirRingStayInsideIt) {
  ASSERT_EQ(Read(field), 15);
  // Frame 0 (or below) is the first frame, not the frame before the ring.
  EXPECT_EQ(Address(0), 2300);
  EXPECT_EQ(Address(-7), 2300);
  // A wrapped ring whose write position lies beyond it.
  Trig().gudtImageInfo.audtSeq[0].lngWritePos = 12;
  for (int32_t frame = 1; frame <= 10; ++frame) {
    const int32_t address = Address(frame);
    EXPECT_EQ(address, 2000 + ((12 + frame - 1) % 10) * 100) << frame;
  }
  // No sequences: ring arithmetic has nothing to divide by, the address
  // stays 0 and nothing breaks.
  Trig().gudtImageInfo.lngRecSeqCount = 0;
  Trig().gudtImageInfo.lngRecFrameCount = 0;
  EXPECT_EQ(Address(3), 0);
}

TEST_F(RecordingLayoutTest, TheResetLimitsTheSequencesAndTheReferenceTimesWaitForTheirRead) {
  Cam().CamVers.lngFramesPerSequence = 77;
  int32_t sequences = 20;
  EXPECT_EQ(Mode(IMAGE_INFO_RESET, 0, sequences, 128), 0);
  EXPECT_EQ(Info().lngRecSeqCount, 16);
  EXPECT_EQ(Info().lngRecFramesInSeqMax, 77);
  EXPECT_EQ(Info().lngRecFrameSize, 128);
  sequences = 0;
  Mode(IMAGE_INFO_RESET, 0, sequences, 0);
  EXPECT_EQ(Info().lngRecSeqCount, 1);
  EXPECT_EQ(Info().lngRecFrameSize, 128);
  EXPECT_EQ(GetSequenceCount(), 1);

  ASSERT_EQ(Read(field), 15);
  int32_t frame = 12, sequence = -1, triggerFrame = 0;
  double time = 5;
  EXPECT_EQ(AccessSequenceRefTime(0, frame, sequence, triggerFrame, time), -1);
  EXPECT_EQ(sequence, 1);
  EXPECT_EQ(triggerFrame, 13);
  EXPECT_EQ(time, 0);
  double stored = 1234.5;
  EXPECT_EQ(AccessSequenceRefTime(1, frame, sequence, triggerFrame, stored), 0);
  EXPECT_EQ(AccessSequenceRefTime(0, frame, sequence, triggerFrame, time), 0);
  EXPECT_EQ(time, 1234.5);
  frame = 3;
  EXPECT_EQ(AccessSequenceRefTime(0, frame, sequence, triggerFrame, time), -1);
  EXPECT_EQ(sequence, 0);
  EXPECT_EQ(triggerFrame, 8);
  // A sequence index outside the layout changes nothing.
  sequence = 16;
  EXPECT_EQ(AccessSequenceRefTime(1, frame, sequence, triggerFrame, stored), 0);
  EXPECT_EQ(AccessSequenceRefTime(7, frame, sequence, triggerFrame, stored), 0);
  // The reset clears the pending flags without a read.
  sequences = 2;
  Mode(IMAGE_INFO_RESET, 0, sequences, 0);
  EXPECT_EQ(AccessSequenceRefTime(0, frame, sequence, triggerFrame, time), 0);
}

}  // namespace
