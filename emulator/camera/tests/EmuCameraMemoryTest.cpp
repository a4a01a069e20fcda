// Recordings of the emulated camera on the virtual clock, with status words
// and frames worked out by hand. Camera type 4 (model "4"): 1280 x 1024
// pixels, 16 pixels per unit, so a frame F = 81920 (0x14000) units; frame 0
// at 81920, the frame area S = 163840 (0x28000); memory M = 134217728
// units; trailer word = 4 x count; 1000 frames per second (":R38" divider
// 24999 of 25 MHz), so frame k of a sequence is complete k ms after its start.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CameraHarness.h"

namespace {

// The address word: lines - 1 = 1023 in bits 16-25, units - 1 = 79 in bits
// 8-15, configuration 0x0C.
constexpr uint32_t kA = 0x03FF4F0C;

// Ring of 10 frames (819200 = 0xC8000 units), trailer 2 (control 8).
void SetUpRing(CameraHarness& cam) {
  cam.Ask(":R103FF4F0C:R300000008:R200028000:R240028000:R2800C8000:R2C0014000");
}

// The ring, each sequence triggering at frame n, started at t = 0 with the
// address word `start`.
void Record(CameraHarness& cam, uint32_t triggerAt, const std::string& start = ":R103FF4F0F") {
  nvi::EmuCameraFaults f;
  f.triggerAtFrame = triggerAt;
  cam.camera->SetFaults(f);
  SetUpRing(cam);
  cam.Ask(start);
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

TEST(EmuCameraMemory, OneSequenceTriggeredAtFrame6WithTrailer2) {
  CameraHarness cam("4");
  SetUpRing(cam);
  EXPECT_EQ(cam.Ask(":z1"), "03FF4F00");  // idle, geometry echoed
  Record(cam, 6);
  cam.At(3500000);
  EXPECT_EQ(cam.Ask(":z1:z4:z6"), "03FF4F01" "00064000" "00000000");  // 3 frames: S + 3F
  cam.At(6500000);
  EXPECT_EQ(cam.Ask(":z1:z4:z6"), "0BFF4F03" "000A0000" "00000000");  // triggered: state 3, bit 27
  cam.At(7500000);
  EXPECT_EQ(cam.Ask(":z6"), "00000004");  // one trailer frame so far
  cam.At(10 * kMs);
  EXPECT_EQ(cam.Ask(":z1:z2:z4:z6"), "0BFF4F00" "00028000" "000C8000" "00000008");  // ended after frame 8
  EXPECT_FALSE(cam.camera->IsRecording());
  EXPECT_EQ(cam.camera->FramesWritten(), 8u);

  // Frame 5 lies at S + 4F = 491520 (0x78000): marker, counter 5, time stamp
  // 5 ms / 51.52 us = 97, the second marker, then the pattern.
  const std::vector<uint8_t> frame = cam.camera->Bytes(0x78000, 4096);
  const std::vector<uint8_t> head = {0x00, 0xFF, 0x00, 0xFF, 0x05, 0x00, 0x00, 0x00, 0x61, 0x00,
                                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xFF};
  EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + 20), head);
  EXPECT_EQ(std::vector<uint8_t>(frame.begin() + 20, frame.begin() + 108), std::vector<uint8_t>(88, 0));
  EXPECT_EQ(frame[108], (108 + 29 * 5) & 0xFF);        // row 0, column 108
  EXPECT_EQ(frame[1280], (3 + 29 * 5) & 0xFF);         // row 1, column 0
  EXPECT_EQ(frame[1280 * 3 + 7], (7 + 9 + 145) & 0xFF);  // row 3, column 7
  EXPECT_EQ(frame[1280 * 2 + 1279], (1279 + 6 + 145) & 0xFF);  // row 2, its last column
  EXPECT_EQ(frame[4095], (255 + 9 + 145) & 0xFF);             // the last byte read, row 3
  // The trigger frame 6 has bit 2 of its flag byte; frame 9 was never written.
  EXPECT_EQ(cam.camera->Bytes(0x8C000, 8)[7], 0x04);
  EXPECT_EQ(cam.camera->Bytes(0xB4000, 8)[4], 8);
  EXPECT_EQ(cam.camera->Bytes(0xC8000, 8), std::vector<uint8_t>(8, 0));

  // Frame 0: the layout of the recording.
  const std::vector<uint8_t> zero = cam.camera->Bytes(81920, 4096);
  EXPECT_EQ(U32(zero, 0), 0xFF00FF00u);
  EXPECT_EQ(U32(zero, 32), 0xC8000u);  // after the last frame written, not wrapped
  EXPECT_EQ(U32(zero, 36), 0u);
  EXPECT_EQ(U32(zero, 96), kA | 3);  // the address word of the recording
  EXPECT_EQ(U32(zero, 100), 0xC8000u);
  EXPECT_EQ(U32(zero, 104), 8u);
}

// A flat picture with hot pixels and a moved time stamp, on frame 5 of the
// recording above (time stamp 97 counts).
TEST(EmuCameraMemory, FlatPictureWithHotPixelsAndAMovedTimeStamp) {
  CameraHarness cam("4");
  Record(cam, 6);
  cam.At(10 * kMs);
  nvi::EmuPictureKnobs knobs;
  knobs.flat = true;
  knobs.level = 40;
  knobs.hotPixels = {50, 4100, 9000, 5000000};  // one in the information field, one past the frame
  knobs.stampShift = {{5, 3}, {6, -97}};
  cam.camera->SetPicture(knobs);
  const std::vector<uint8_t> frame = cam.camera->Bytes(0x78000, 1280 * 1024);
  EXPECT_EQ(frame[4], 5);
  EXPECT_EQ(U32(frame, 8), 100u);
  EXPECT_EQ(frame[50], 0);
  EXPECT_EQ(frame[108], 40);
  EXPECT_EQ(frame[4100], 255);
  EXPECT_EQ(frame[9000], 255);
  EXPECT_EQ(frame[9001], 40);
  EXPECT_EQ(std::count(frame.begin() + 108, frame.end(), 255), 2);
  EXPECT_EQ(U32(cam.camera->Bytes(0x8C000, 12), 8), 116u - 97u);  // frame 6: 6 ms / 51.52 us = 116
  EXPECT_EQ(U32(cam.camera->Bytes(0xA0000, 12), 8), 135u);        // frame 7 as it was
}

// A wrong image marker on frame 5 of the recording above: only its first
// word changes; the rest of the field and the other frames stay as they were.
TEST(EmuCameraMemory, WrongImageMarkerOnAChosenFrame) {
  CameraHarness cam("4");
  Record(cam, 6);
  cam.At(10 * kMs);
  nvi::EmuPictureKnobs knobs;
  knobs.marker = {{5, 0x12345678u}};
  cam.camera->SetPicture(knobs);
  const std::vector<uint8_t> head = {0x78, 0x56, 0x34, 0x12, 0x05, 0x00, 0x00, 0x00, 0x61, 0x00,
                                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xFF};
  EXPECT_EQ(cam.camera->Bytes(0x78000, 20), head);
  EXPECT_EQ(cam.camera->Bytes(0x8C000, 4), (std::vector<uint8_t>{0x00, 0xFF, 0x00, 0xFF}));  // frame 6
  EXPECT_EQ(cam.camera->Bytes(81920, 4), (std::vector<uint8_t>{0x00, 0xFF, 0x00, 0xFF}));    // frame 0
}

TEST(EmuCameraMemory, WrappedRing) {
  CameraHarness cam("4");
  Record(cam, 25);
  cam.At(12 * kMs);
  EXPECT_EQ(cam.Ask(":z1:z4"), "07FF4F01" "00050000");  // wrapped (bit 26), 12 frames: slot 2
  cam.At(30 * kMs);
  // 27 frames in a ring of 10: the pointer at slot 7, S + 7F = 0xB4000.
  EXPECT_EQ(cam.Ask(":z1:z2:z4:z6"), "0FFF4F00" "00028000" "000B4000" "00000008");
  // Slot 0 holds frame 21, slot 6 frame 27, slot 7 frame 18.
  EXPECT_EQ(cam.camera->Bytes(0x28000, 6)[4], 21);
  EXPECT_EQ(cam.camera->Bytes(0x28000 + 6 * 0x14000, 6)[4], 27);
  EXPECT_EQ(cam.camera->Bytes(0x28000 + 7 * 0x14000, 6)[4], 18);
  EXPECT_EQ(U32(cam.camera->Bytes(81920, 64), 32), 0x800B4000u);  // bit 31: wrapped
}

TEST(EmuCameraMemory, FourSequences) {
  CameraHarness cam("4");
  // Sequence code 0x9 (4 sequences); each ring starts at S + k x M / 4
  // (M / 4 = 33554432 = 0x2000000) and takes 8 frames (8 ms).
  Record(cam, 6, ":R193FF4F0F");
  cam.At(13 * kMs);
  EXPECT_EQ(cam.camera->CurrentSequence(), 1);
  EXPECT_EQ(cam.Ask(":z1:z4"), "03FF4F01" "0208C000");  // S + 0x2000000 + 5F
  cam.At(40 * kMs);
  EXPECT_EQ(cam.Ask(":z1:z2:z4:z6"), "0BFF4F00" "00028000" "060C8000" "00000008");  // S + 3 x 0x2000000 + 8F
  const std::vector<uint8_t> zero = cam.camera->Bytes(81920, 128);
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(U32(zero, 32 + 4 * k), 0xC8000u + k * 0x2000000u) << k;
  EXPECT_EQ(U32(zero, 48), 0u);
  EXPECT_EQ(U32(zero, 96), 0x93FF4F0Fu);
  // Frame 1 of sequence 2 has the counter 17 (16 frames before it), written
  // at 17 ms: time stamp 17 ms / 51.52 us = 329 (0x149).
  const std::vector<uint8_t> frame = cam.camera->Bytes(0x28000 + 2 * 0x2000000, 12);
  EXPECT_EQ(frame[4], 17);
  EXPECT_EQ(U32(frame, 8), 329u);
}

TEST(EmuCameraMemory, AScriptedRecordingAsAHostWouldSetItUp) {
  CameraHarness cam("4");
  nvi::EmuRecordingScript script;
  script.ringFrames = 10;
  script.trailer = 2;
  script.triggerAtFrame = 6;
  cam.camera->StartScriptedRecording(script);
  // The ring of the tests above, started with bit 0 and configuration 0x0C.
  EXPECT_EQ(cam.camera->BaseWord(0), 0x28000u);
  EXPECT_EQ(cam.camera->BaseWord(2), 0x800C8000u);
  EXPECT_EQ(cam.camera->BaseWord(3), 0xC0014000u);
  EXPECT_EQ(cam.camera->ControlWord(), 8u);
  EXPECT_EQ(cam.camera->MemoryAddressWord(), kA | 1);
  cam.At(10 * kMs);
  EXPECT_EQ(cam.Ask(":z1:z4:z6"), "0BFF4F00" "000C8000" "00000008");  // 6 + 2 frames: S + 8F

  // Four sequences of half-width frames (F = 0xA000) over the memory's
  // quarters, each 2 + 3 frames long.
  script = {};
  script.lineLength = 640;
  script.sequences = 4;
  script.trailer = 3;
  script.triggerAtFrame = 2;
  cam.camera->StartScriptedRecording(script);
  EXPECT_EQ(cam.camera->MemoryAddressWord(), 0x93FF270Du);
  EXPECT_EQ(cam.camera->BaseWord(2) & 0x3FFFFFFFu, (0x2000000u - 0x28000u) / 0xA000u * 0xA000u);
  cam.At(cam.clock->Now() + 25 * kMs);
  EXPECT_EQ(cam.camera->CurrentSequence(), 3);
  EXPECT_FALSE(cam.camera->IsRecording());
  EXPECT_EQ(cam.Ask(":z4:z6"), "0605A000" "0000000C");  // S + 3 x 0x2000000 + 5F; 4 x 3
}

TEST(EmuCameraMemory, ControlWritesWithSubRegisterBitsAreFlagged) {
  CameraHarness cam("4");
  cam.Ask(":R300000008:R340001000");
  const auto trace = cam.camera->Trace();
  ASSERT_EQ(trace.size(), 2u);
  EXPECT_EQ(trace[0].flags, 0u);
  EXPECT_EQ(trace[1].flags, nvi::kTraceSubRegister);
  EXPECT_EQ(cam.camera->ControlWord(), 8u);
}

TEST(EmuCameraMemory, ExternalTriggerStopAndGeometryCheck) {
  CameraHarness cam("4");
  Record(cam, 0);
  cam.At(4200000);
  cam.camera->Trigger();  // during frame 5: it is the trigger frame
  cam.At(20 * kMs);
  EXPECT_EQ(cam.Ask(":z4:z6"), "000B4000" "00000008");  // 7 frames
  // Stopped by hand before its end: no trigger, 3 frames.
  SetUpRing(cam);
  cam.Ask(":R103FF4F0F");
  cam.At(23500000);
  cam.Ask(":R103FF4F0C");
  cam.At(40 * kMs);
  EXPECT_EQ(cam.Ask(":z1:z4:z6"), "03FF4F00" "00064000" "00000000");
  // A start whose geometry (lines x units) is not the frame size of base 3.
  cam.camera->ClearTrace();
  cam.Ask(":R2C0014001:R103FF4F0F");
  EXPECT_EQ(cam.camera->Trace().back().flags, nvi::kTraceGeometry);
  // Type 7 reads bits 8-14 and 15-25: 1709 << 15 | 105 << 8 = 0x356E900 is
  // 1710 lines of 106 units, 181260 (0x2C40C) units as base 3 says; the same
  // window coded with lines in bits 16-25 is not.
  CameraHarness seven("5424");
  seven.Ask(":R2C002C40C:R280058818:R10356E90D");
  EXPECT_EQ(seven.camera->Trace().back().flags, 0u);
  seven.Ask(":R10356E90C:R102AD690D");
  EXPECT_EQ(seven.camera->Trace().back().flags, nvi::kTraceGeometry);
}

TEST(EmuCameraMemory, RingOfOneFrameIsLive) {
  CameraHarness cam("4");
  // As a live set-up writes it: write base 0, ring and frame one frame.
  cam.Ask(":R200000000:R240000000:R280014000:R2C0014000:R300000003:R103FF4F0D");
  EXPECT_EQ(cam.camera->VideoFrame(8)[4], 1);
  cam.At(5 * kMs);
  const std::vector<uint8_t> second = cam.camera->VideoFrame(16);
  EXPECT_EQ(second[4], 2);
  EXPECT_EQ(U32(second, 8), 97u);  // now: 5 ms
  // Writing stopped, nothing recorded at the read address: no frame goes out.
  cam.Ask(":R300000000:R103FF4F0C");
  EXPECT_TRUE(cam.camera->VideoFrame(8).empty());
}

// A camera as it powers up sends nothing: no live ring is written and no
// frame is recorded at its read address. Left writing live by an earlier
// host, it sends live frames of its sensor's width: the information field,
// then byte o of line y at column x = x + 3 y + 29 x the frame counter.
TEST(EmuCameraMemory, AnIdleCameraSendsNoFrameOneLeftLiveItsPattern) {
  CameraHarness cam("7500");
  EXPECT_TRUE(cam.camera->VideoFrame(640 * 480).empty());
  ASSERT_TRUE(cam.camera->ApplyFault("live-at-connect"));
  for (int n = 0; n < 2; ++n) {
    const std::vector<uint8_t> frame = cam.camera->VideoFrame(640 * 480);
    ASSERT_EQ(frame.size(), 640u * 480u);
    EXPECT_EQ(U32(frame, 0), 0xFF00FF00u);
    const uint32_t counter = frame[4] | frame[5] << 8;
    EXPECT_EQ(counter, n + 1u);
    for (const auto& [x, y] : {std::pair{200, 0}, {0, 1}, {1279, 1}, {5, 239}}) {
      EXPECT_EQ(frame[y * 1280 + x], (x + 3 * y + 29 * counter) & 0xFF) << x << ", " << y;
    }
  }
  // 1024 lines (1023 in bits 15-25), 80 units a line (79 in bits 8-14), writing.
  EXPECT_EQ(cam.Ask(":z1"), "01FFCF01");
}

// A read-out the host starts (read base, then control word 1) sends the
// memory at the read address even where nothing was recorded: its zeros, at
// once, as often as the interface grabs, and not the nothing of an idle camera.
TEST(EmuCameraMemory, AReadOutOfMemoryNeverRecordedSendsItsZeros) {
  CameraHarness cam("7500");
  cam.Ask(":R240028000");
  EXPECT_TRUE(cam.camera->VideoFrame(64).empty());  // a base alone starts nothing
  cam.Ask(":R300000001");
  for (int n = 0; n < 2; ++n) {
    const std::vector<uint8_t> frame = cam.camera->VideoFrame(64);
    ASSERT_EQ(frame.size(), 64u);
    EXPECT_EQ(std::count(frame.begin(), frame.end(), 0), 64);
  }
}

}  // namespace

// Byte 16 of the information field of types 6 and 7 carries the gain the
// frames are taken with, 32 per unit of the factor above 1: type 6 by its
// bands of register values (3451 is 3.0, 1536 is 1.5, 4096 is 4.0, 1024 is
// 1.0), type 7 by 1024 per unit (1536 is 1.5, 2047 nearly 2.0).
TEST(EmuCameraMemory, TheInformationFieldCarriesTheGainOfTheFrames) {
  struct Case {
    const char* model;
    const char* command;
    uint8_t byte16;
  } cases[] = {{"7500", ":Q0D7B", 64}, {"7500", ":Q0600", 16}, {"7500", ":Q1000", 96},
               {"7500", ":Q0400", 0},  {"5424", ":Q0600", 16}, {"5424", ":Q07FF", 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + c.command);
    CameraHarness cam(c.model);
    cam.Ask(c.command);
    ASSERT_TRUE(cam.camera->ApplyFault("live-at-connect"));
    const std::vector<uint8_t> frame = cam.camera->VideoFrame(640 * 480);
    ASSERT_GT(frame.size(), 16u);
    EXPECT_EQ(frame[16], c.byte16);
  }
}
