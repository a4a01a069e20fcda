// The recording layout against the emulated camera: a recording of four
// sequences, read from frame 0's information field, then every frame read
// back at the address the layout gives it.

#include <gtest/gtest.h>

#include "TriggerModule.h"
#include "TriggerState.h"
#include "flat/FlatApis.h"
#include "layout/RecordingLayout.h"
#include "neighbours/Neighbours.h"
#include "requests/RemoteCamera.h"
#include "testing/EmulatedCameraFixture.h"

namespace {

int32_t SetParamOk(const char*, const char*, int32_t) { return 0; }

class RecordingLayoutEmulated : public CamControl::EmulatedCameraFixture {
 protected:
  void SetUp() override {
    EmulatedCameraFixture::SetUp();
    UseVirtualTime();
    ResetTriggerState();
    FlatApis::OverrideForTest("HpxGBit", "kgrab_setparam", reinterpret_cast<void*>(&SetParamOk));
    auto& n = *neighbours;
    InstallNeighbours({&n.camera, &n.main, &module, &n.files, &n.frames, &n.setup, &n.picture, &n.service});
    App().gaCamParSetIndex[0][1] = kSet;
  }
  void TearDown() override {
    FlatApis::OverrideForTest("HpxGBit", "kgrab_setparam", nullptr);
    ResetTriggerState();
    EmulatedCameraFixture::TearDown();
  }

  static constexpr int16_t kSet = 1;
  TriggerModule module;
};

TEST_F(RecordingLayoutEmulated, FourSequencesReadBackFrameByFrame) {
  // A type 6 camera with an information field: 256 x 64 pixels of 16 per
  // unit; rings of 12 frames; each sequence triggered at its frame 20 and 3
  // frames after it, so that every ring has wrapped: 23 frames written, the
  // oldest kept is the 12th.
  Connect("7500");
  ASSERT_EQ(CamControl::RemoteCamera(kSet, CamControl::PORT_CAMERA_LINK, REQ_IDENTIFY_CAMERA), 0);
  auto& cam = Cam();
  ASSERT_EQ(cam.CamVers.bolLastFrameFlag, -1);
  cam.glngLineLen = 256;
  cam.glngNumLin = 64;
  camera->StartScriptedRecording(
      {.lineLength = 256, .lines = 64, .sequences = 4, .ringFrames = 12, .trailer = 3, .triggerAtFrame = 20});
  clock->Advance(10000 * nvi::kNsPerMs);
  ASSERT_FALSE(camera->IsRecording());

  const std::vector<uint8_t> frame0 = camera->Bytes(static_cast<uint32_t>(cam.gMemInfoFieldUnits), 108);
  ASSERT_EQ(module.HandleImageInfoRead(frame0.data(), frame0.size()), 48);
  const ImageInfo& info = Trig().gudtImageInfo;
  ASSERT_EQ(info.lngRecSeqCount, 4);
  EXPECT_EQ(info.lngRecFrameSize, 256 * 64 / 16);
  EXPECT_EQ(info.lngRecFramesAfterTrigger, 3);
  EXPECT_EQ(info.lngRecFramesInSeqMax, 12);
  for (int k = 0; k < 4; ++k) {
    const SequenceLayout& seq = info.audtSeq[static_cast<size_t>(k)];
    EXPECT_EQ(seq.lngFrames, 12) << k;
    EXPECT_EQ(seq.bolWrapped, -1) << k;
    EXPECT_EQ(seq.lngWritePos, 23 % 12) << k;
    EXPECT_EQ(seq.lngFirstFrame, 1 + 12 * k) << k;
    EXPECT_EQ(seq.lngTriggerFrame, 1 + 12 * k + 8) << k;  // the ring's 9th frame: written frame 20
  }
  EXPECT_EQ(Cam().CamVers.lngRefFrame, 9);

  int32_t lastCounter = -1, lastSequence = -1;
  int triggers = 0;
  for (int32_t frame = 1; frame <= 48; ++frame) {
    int32_t f = frame, sequence = -1, value = 0;
    const int32_t address = module.HandleImageInfo(trigger::IMAGE_INFO_ADDRESS, f, sequence, value);
    const std::vector<uint8_t> bytes = camera->Bytes(static_cast<uint32_t>(address), 108);
    ASSERT_EQ(bytes[1], 0xFF) << "no frame at the address of frame " << frame;
    const int32_t counter = bytes[4] | bytes[5] << 8;
    EXPECT_EQ(sequence, (frame - 1) / 12);
    if (sequence == lastSequence) EXPECT_EQ(counter, lastCounter + 1) << "frame " << frame;
    lastCounter = counter;
    lastSequence = sequence;
    const bool flagged = (bytes[7] & 4) != 0;
    EXPECT_EQ(flagged, frame == info.audtSeq[static_cast<size_t>(sequence)].lngTriggerFrame) << "frame " << frame;
    triggers += flagged ? 1 : 0;
  }
  EXPECT_EQ(triggers, 4);
}

}  // namespace
