// One test for each fault the emulated camera can be told to inject, most
// of them given as the programs' --fault texts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CameraHarness.h"

namespace {

struct FaultCase {
  const char* model;
  const char* fault;
  std::string ask;
  std::string want;
};

TEST(EmuCameraFaults, RepliesChangedByTheFaultTexts) {
  const std::string v2 = "V123453000-B1.21-V1.89-F2.70--1.78";
  const FaultCase kCases[] = {
      {"2", "silent", ":v:z1", ""},
      {"2", "short=v:5", ":v:T", "V1234" "38.50 C"},
      {"2", "short=:3", ":v:T", "V12" "38."},  // every reply
      {"4", "replace=z4:0000Z000", ":z4:z2", "0000Z000" "00000000"},
      {"2", "extra=T:X", ":T", "38.50 CX"},
      {"2", "z1-ack", ":z1:z2", "00000000\x06" "00000000"},
      {"2", "echo", ":r6031:v", ":r6031" ":v" + v2},
      {"2", "echo-wrong", ":v", ":V" + v2},
      {"7500", "me-busy=2", ":me?:me?:me?", "00000038" "00000038" "00000000"},
      {"4", "z2-high", ":z2", "08000000"},
      {"4", "z4-high", ":z4", "08000000"},
      {"2", "info=2:0000000100000002", ":I2", "0000000100000002"},
  };
  for (const FaultCase& c : kCases) {
    SCOPED_TRACE(c.fault);
    CameraHarness cam(c.model);
    std::string error;
    ASSERT_TRUE(cam.camera->ApplyFault(c.fault, &error)) << error;
    EXPECT_EQ(cam.Ask(c.ask), c.want);
  }
  // A silent camera still takes and traces its commands.
  CameraHarness cam("2");
  cam.camera->ApplyFault("silent");
  cam.Ask(":r6031:v");
  EXPECT_EQ(cam.camera->Settings().reg[6], 0x031);
  EXPECT_EQ(cam.camera->Trace().size(), 2u);
  std::string error;
  EXPECT_FALSE(cam.camera->ApplyFault("loud", &error));
  EXPECT_NE(error.find("unknown fault"), std::string::npos);
}

TEST(EmuCameraFaults, DeafForAWhile) {
  CameraHarness cam("2");
  ASSERT_TRUE(cam.camera->ApplyFault("deaf=300"));
  cam.At(299 * kMs);
  EXPECT_EQ(cam.Ask(":v"), "");
  cam.At(300 * kMs);
  EXPECT_EQ(cam.Ask(":v").size(), 34u);
}

TEST(EmuCameraFaults, ResetAfterSomeBytesOfAReply) {
  CameraHarness cam("4");
  nvi::EmuCameraFaults f;
  f.triggerAtFrame = 2;
  cam.camera->SetFaults(f);
  cam.Ask(":r6031:i1ABCDEFGHIJKLMNOP:R300000000:R200028000:R2800C8000:R2C0014000:R103FF4F0F");
  ASSERT_TRUE(cam.camera->ApplyFault("reset-after=4"));
  cam.At(1 * kMs);
  EXPECT_EQ(cam.Ask(":v"), "V400");
  // Deaf for the busy time, then with its power-up settings and its memory.
  EXPECT_EQ(cam.Ask(":v"), "");
  cam.At(602 * kMs);
  EXPECT_EQ(cam.camera->Settings().reg[6], 0x021);
  EXPECT_EQ(cam.Ask(":I1:z4"), "ABCDEFGHIJKLMNOP" "00050000");  // 2 frames recorded
  EXPECT_EQ(cam.Ask(":v").size(), 34u);  // once only
}

TEST(EmuCameraFaults, FirstByteDelayAndGap) {
  CameraHarness cam("2");
  ASSERT_TRUE(cam.camera->ApplyFault("first-delay=100"));
  ASSERT_TRUE(cam.camera->ApplyFault("gap=7:600"));
  cam.camera->Receive(std::string(":v"));
  const std::vector<std::pair<int64_t, uint8_t>> due = cam.camera->TakeScheduled();
  ASSERT_EQ(due.size(), 34u);
  for (size_t i = 0; i < due.size(); ++i) EXPECT_EQ(due[i].first, (i < 7 ? 100 : 700) * kMs) << i;
  // The next reply does not overtake the last byte of this one.
  cam.camera->Receive(std::string(":T"));
  EXPECT_EQ(cam.camera->NextDue(), 700 * kMs);
}

TEST(EmuCameraFaults, Frame0CounterChangesBetweenReads) {
  for (bool changes : {false, true}) {
    CameraHarness cam("4");
    if (changes) {
      ASSERT_TRUE(cam.camera->ApplyFault("frame0-counter"));
    }
    cam.Ask(":R240014000");  // read address: frame 0
    const std::vector<uint8_t> first = cam.camera->VideoFrame(16);
    const std::vector<uint8_t> second = cam.camera->VideoFrame(16);
    EXPECT_EQ(first[4], 0);
    EXPECT_EQ(second[4], changes ? 1 : 0);
  }
}

TEST(EmuCameraFaults, RecordingRunningAtConnect) {
  CameraHarness cam("4");
  ASSERT_TRUE(cam.camera->ApplyFault("recording-at-connect"));
  cam.At(3 * kMs);
  // One sequence over the memory from S = 0x28000; 3 frames written.
  EXPECT_EQ(cam.Ask(":z1:z2:z4"), "03FF4F01" "00028000" "00064000");
  EXPECT_TRUE(cam.camera->IsRecording());
}

// An ":R1" without the running bit stops a recording, but not on a camera
// that keeps writing: its write pointer goes on moving.
TEST(EmuCameraFaults, KeepWritingAfterTheRunningBitFalls) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    CameraHarness cam("4");
    ASSERT_TRUE(cam.camera->ApplyFault("recording-at-connect"));
    if (keep) {
      ASSERT_TRUE(cam.camera->ApplyFault("keep-writing"));
    }
    cam.At(3 * kMs);
    cam.Ask(":R103FF4F00");
    EXPECT_EQ(cam.camera->IsRecording(), keep);
    const std::string before = cam.Ask(":z4");
    cam.At(6 * kMs);
    EXPECT_EQ(cam.Ask(":z4") != before, keep) << before;
  }
}

TEST(EmuCameraFaults, TriggerAtFrameByText) {
  CameraHarness cam("4");
  ASSERT_TRUE(cam.camera->ApplyFault("trigger-at=3"));
  cam.Ask(":R300000008:R200028000:R2800C8000:R2C0014000:R103FF4F0F");
  cam.At(10 * kMs);
  EXPECT_EQ(cam.Ask(":z4:z6"), "0008C000" "00000008");  // 3 + 2 frames: S + 5F
}

}  // namespace
