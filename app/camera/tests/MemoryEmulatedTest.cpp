// The memory requests against the emulated camera: retries with the
// reconnection of the grabber, the replies of every length, recordings read
// back (triggered, wrapped, in four sequences, recovered by a new host
// state from the camera's information texts), the check of frame 0, and the
// waits for the memory of type 6 and 7 cameras.

#include <gtest/gtest.h>

#include <algorithm>

#include "CamControlServices.h"
#include "defaults/MemoryAddress.h"
#include "display/DisplayHelpers.h"
#include "flat/FlatApis.h"
#include "memory/MemoryPreparation.h"
#include "memory/MemoryRequest.h"
#include "memory/RecordSequences.h"
#include "memory/RecordingLayout.h"
#include "neighbours/Neighbours.h"
#include "requests/RemoteCamera.h"
#include "testing/EmulatedCameraFixture.h"

using namespace CamControl;

namespace {

int32_t SetParamOk(const char*, const char*, int32_t) { return 0; }

const nvi::EmuCameraRow& Row(const std::string& model) { return *nvi::EmuCameraModel::Find(model); }

class Memory : public EmulatedCameraFixture {
 protected:
  void SetUp() override {
    EmulatedCameraFixture::SetUp();
    UseVirtualTime();
    FlatApis::OverrideForTest("HpxGBit", "kgrab_setparam", reinterpret_cast<void*>(&SetParamOk));
    auto& n = *neighbours;
    InstallNeighbours({&services, &n.main, &n.trigger, &n.files, &n.frames, &n.setup, &n.picture, &n.service});
    App().gaCamParSetIndex[0][1] = kSet;
    // The frame read-out: a frame shown is fetched from the camera's memory
    // at its address, a live frame is taken at once.
    n.frames.onReadAndShowFrame = [this](int32_t frame, int16_t command) {
      if (command == FC_SHOW_FRAME) {
        DoMemoryRequest(kSet, PORT_CAMERA_LINK, REQ_FRAME_ADDRESS, frame, 0);
        const std::vector<uint8_t> bytes = camera->VideoFrame(64);
        Cam().CamVers.lngIifFrameCounter = bytes[4] | bytes[5] << 8;
      }
      if (command == FC_LIVE_NEXT && Cam().gLayoutFromNextFrame != 0) Cam().CamVers.lngIifNumLin = 512;
    };
  }
  void TearDown() override {
    FlatApis::OverrideForTest("HpxGBit", "kgrab_setparam", nullptr);
    EmulatedCameraFixture::TearDown();
  }

  // Connects and identifies the model, with a parameter set of the full
  // sensor at 1000 frames per second, and works out the frame capacity.
  void Identified(const nvi::EmuCameraRow& row) {
    Connect(row);
    ASSERT_EQ(RemoteCamera(kSet, PORT_CAMERA_LINK, REQ_IDENTIFY_CAMERA), 0);
    App().gaCamPar(kSet, CP_LineLen) = row.sensorWidth;
    App().gaCamPar(kSet, CP_NumLin) = row.sensorHeight;
    App().gaCamPar(kSet, CP_FrameRate) = 1000;
    Cam().CamVers.lngEndFrameNumber = Run(REQ_CALC_FRAME_CAPACITY);
  }
  void Identified(const std::string& model) { Identified(Row(model)); }

  int32_t Run(int32_t request, int32_t value1 = 0, int32_t value2 = 0) {
    return DoMemoryRequest(kSet, PORT_CAMERA_LINK, request, value1, value2);
  }
  int32_t RunText(int32_t request, std::string& text, int32_t value1 = 0) {
    int32_t value2 = 0;
    return DoMemoryRequest(kSet, PORT_CAMERA_LINK, request, value1, value2, text);
  }
  // A recording as the recording loop starts it: the sequences, the ring,
  // the trailer and the start; each sequence triggers at its frame
  // `triggerAt`; then `ms` of camera time pass.
  void Record(int16_t sequences, int32_t trailer, uint32_t triggerAt, int64_t ms) {
    nvi::EmuCameraFaults faults = camera->Faults();
    faults.triggerAtFrame = triggerAt;
    camera->SetFaults(faults);
    App().gaCamPar(kSet, CP_Sequence_Count) = sequences;
    InitRecordSequences(sequences);
    Run(REQ_SETUP_RING, 0, Cam().CamVers.lngEndFrameNumber);
    Cam().CamVers.lngTrailerCount = trailer;
    Run(REQ_START_RECORD_AFTER_STOP);
    clock->Advance(ms * nvi::kNsPerMs);
  }
  int Reconnects() const {
    int count = 0;
    for (const auto& call : neighbours->log.calls) count += call.rfind("OpenGrabber(", 0) == 0 ? 1 : 0;
    return count;
  }
  int Sent(const std::string& command) {
    const auto trace = camera->Trace();
    return static_cast<int>(std::count_if(trace.begin(), trace.end(), [&](const auto& e) { return e.command == command; }));
  }
  // The flag byte of the frame at `frame`'s address: bit 2 on the trigger
  // frame.
  uint8_t FlagByte(int32_t frame) {
    int32_t f = frame, address = 1;
    std::string none;
    DoMemoryRequest(kSet, PORT_CAMERA_LINK, REQ_FRAME_ADDRESS, f, address, none);
    return camera->Bytes(static_cast<uint32_t>(address), 8)[7];
  }

  static constexpr int16_t kSet = 1;
  CamControlServices services;
};

TEST_F(Memory, AShortReplyIsTriedFourTimesWithThreeReconnections) {
  Identified("4");
  nvi::EmuCameraFaults faults;
  faults.replies.push_back({nvi::EmuReplyFault::SHORT, "z1", 5, "", -1});
  camera->SetFaults(faults);
  EXPECT_EQ(Run(REQ_READ_STATUS_Z1), -2);
  EXPECT_EQ(Sent("z1"), 4);
  EXPECT_EQ(Reconnects(), 3);
  EXPECT_TRUE(Logged("(220) error receive, retry number: 1, tx: >:z1<, 5 chars rx: >"));
}

TEST_F(Memory, InStandbyTheFirstFailureEndsTheRequest) {
  Identified("4");
  nvi::EmuCameraFaults faults;
  faults.silent = true;
  camera->SetFaults(faults);
  Cam().CamVers.bolStandby = -1;
  EXPECT_EQ(Run(REQ_READ_STATUS_Z1), -1);
  EXPECT_EQ(Sent("z1"), 1);
  EXPECT_EQ(Reconnects(), 0);
}

TEST_F(Memory, APointerBeyondTheMemoryIsRetriedAndANonHexStatusGivesZero) {
  Identified("4");
  nvi::EmuCameraFaults faults;
  faults.replies.push_back({nvi::EmuReplyFault::REPLACE, "z4", 0, "08000000", 1});  // = M
  camera->SetFaults(faults);
  EXPECT_EQ(Run(REQ_READ_STATUS_Z4), 0);  // the second answer: the write base, frame 0
  EXPECT_EQ(Sent("z4"), 2);
  EXPECT_EQ(Reconnects(), 1);

  faults = {};
  faults.replies.push_back({nvi::EmuReplyFault::REPLACE, "z1", 0, "GGGGGGGG", -1});
  camera->SetFaults(faults);
  EXPECT_EQ(Run(REQ_READ_STATUS_Z1), 0);
  EXPECT_EQ(Sent("z1"), 1);
}

TEST_F(Memory, TheInformationTextReadFailsOnceToInvalid) {
  Identified("3");
  std::string text = " ";
  EXPECT_EQ(RunText(REQ_READ_INFO_TEXT, text, 2), 0);
  EXPECT_EQ(text, std::string(16, ' '));  // blanks at power-up
  nvi::EmuCameraFaults faults;
  faults.silent = true;
  camera->SetFaults(faults);
  text = " ";
  EXPECT_EQ(RunText(REQ_READ_INFO_TEXT, text, 2), 0);
  EXPECT_EQ(text, "invalid!invalid!");
  EXPECT_EQ(Sent("I2"), 2);
  EXPECT_EQ(Reconnects(), 0);
}

TEST_F(Memory, TablesAndWorkingSetsOfTheirLengths) {
  Identified("4");
  std::string text = " ";
  EXPECT_EQ(RunText(REQ_READ_COLUMN_TABLE, text), 0);
  EXPECT_EQ(text.size(), 2560u);
  nvi::EmuCameraFaults faults;
  faults.replies.push_back({nvi::EmuReplyFault::SHORT, "Dfr01", 10, "", -1});
  camera->SetFaults(faults);
  text = " ";
  EXPECT_EQ(RunText(REQ_READ_EXCHANGE_PARAMS, text), 0);  // any length
  EXPECT_EQ(text, "0102030405");
  text = " ";
  EXPECT_EQ(RunText(REQ_READ_WORKING_SET_RAW, text), 0);
  EXPECT_EQ(text.size(), 265u);  // type 4 at 1.17

  const struct {
    const char* version;
    size_t length;
  } raw[] = {{"V400040800-B1.40-V1.14-F2.40--1.00", 161},
             {"V400040800-B1.40-V1.15-F2.40--1.00", 170},
             {"V400040800-B1.40-V1.16-F2.40--1.00", 170},
             {"V400040800-B1.40-V1.17-F2.40--1.00", 265}};
  for (const auto& c : raw) {
    SCOPED_TRACE(c.version);
    Disconnect();
    ResetCamState();
    Identified(nvi::EmuCameraModel::WithVersions(Row("4"), c.version, ""));
    text = " ";
    EXPECT_EQ(RunText(REQ_READ_WORKING_SET_RAW, text), 0);
    EXPECT_EQ(text.size(), c.length);
  }
  Disconnect();
  ResetCamState();
  Identified("2");
  text = " ";
  EXPECT_EQ(RunText(REQ_READ_COLUMN_TABLE, text), 0);
  EXPECT_EQ(text.size(), 2048u);
  text = " ";
  RunText(REQ_READ_WORKING_SET_RAW, text);
  EXPECT_EQ(text.size(), 128u);
}

TEST_F(Memory, ATriggeredRecordingReadBack) {
  // Type 3: 512 x 512 pixels of 8 per unit, F = 32768, S = F (no
  // information field), M = 64 MiB / 8 = 8388608: 255 frames. Trigger at
  // frame 10, 3 frames after it: frames 1 to 13.
  Identified("3");
  auto& vers = Cam().CamVers;
  ASSERT_EQ(vers.lngEndFrameNumber, 255);
  Record(1, 3, 10, 20);
  EXPECT_EQ(Run(REQ_READ_RECORD_ALL), 512);  // the lines of the frame taken for the time stamp
  EXPECT_EQ(vers.lngWriteFrameAct, 13);
  EXPECT_EQ(vers.lngWriteBaseFrame, 1);
  EXPECT_EQ(vers.bolWrapAround, 0);
  EXPECT_EQ(vers.bolTriggered, -1);
  EXPECT_EQ(vers.lngStatusFrameUnits, 32768);
  EXPECT_EQ(vers.lngTrailerCount, 3);
  // Written - trailer + 1 = 11: the frame after the one the camera flagged.
  EXPECT_EQ(vers.lngRefFrame, 11);
  EXPECT_EQ(FlagByte(10) & 4, 4);
  EXPECT_EQ(FlagByte(11) & 4, 0);
  EXPECT_EQ(vers.strStatusZ4, "00070000");  // S + 13F
  EXPECT_EQ(vers.strStatusZ6, "000C0000");  // 3 x F x 8
  EXPECT_EQ(KGRAB::CutRangeFrom(0), 1);
  EXPECT_EQ(KGRAB::CutRangeTo(0), 13);
  // Request 223 kept the state in the information texts.
  EXPECT_EQ(camera->InfoText(1), vers.strStatusZ1 + "000C0000");
  EXPECT_EQ(camera->InfoText(2), "00008000" "00070000");
  EXPECT_EQ(camera->InfoText(3).substr(8), "invalid!");
  EXPECT_TRUE(Logged("set lngRefFrame =  11, lngWriteFrameCountAct =  13, lngTrailerFrame =  3"));
}

// A camera of types 1 to 3 with 64 MiB, one byte per pixel, holds 51 full
// frames of 1280 x 1024 (1.25 MiB each, 163840 units of 8 pixels). The
// frame area starts after S, one full frame of the type's largest image (no
// information field), so (M - S) div F frames are laid out: 50 behind the
// 1280 x 1024 frame of types 1 and 2, 51 behind the 512 x 512 one of type 3
// (32768 + 51 x 163840 = 8388608). The last of them ends inside the memory.
TEST_F(Memory, TheMemoryOfTypes1To3HoldsItsBytesOverTheFramesBytes) {
  struct Case {
    const char* model;
    int32_t start, frames;
  } cases[] = {{"1", 163840, 50}, {"2", 163840, 50}, {"3", 32768, 51}};
  constexpr int32_t kMemory = 67108864 / 8;
  constexpr int32_t kFrame = 1280 * 1024 / 8;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    Disconnect();
    ResetCamState();
    Identified(c.model);
    auto& vers = Cam().CamVers;
    EXPECT_EQ(vers.lngMemorySize, kMemory);
    EXPECT_EQ(vers.lngMemorySize / kFrame, 51);
    App().gaCamPar(kSet, CP_LineLen) = 1280;
    App().gaCamPar(kSet, CP_NumLin) = 1024;
    EXPECT_EQ(Run(REQ_CALC_SEQUENCE_LAYOUT, 1), c.frames * kFrame);
    EXPECT_EQ(vers.lngFramesPerSequence, c.frames);
    EXPECT_EQ(Run(REQ_CALC_FRAME_CAPACITY), c.frames);
    vers.lngStatusFrameUnits = kFrame;  // a recording of these frames, as its status word tells
    int32_t last = c.frames, address = 1;
    std::string none;
    DoMemoryRequest(kSet, PORT_CAMERA_LINK, REQ_FRAME_ADDRESS, last, address, none);
    EXPECT_EQ(address, c.start + (c.frames - 1) * kFrame);
    EXPECT_LE(address + kFrame, kMemory) << "the last frame lies inside the memory";
    EXPECT_EQ(Row(c.model).memoryUnits, uint32_t{kMemory}) << "the emulated camera's memory";
  }
}

TEST_F(Memory, WithoutATriggerTheReferenceIsFrame1AndTheLastFrameFlagKeepsIt) {
  Identified("3");
  auto& vers = Cam().CamVers;
  Record(1, 3, 0, 20);
  Run(REQ_SET_ADDRESS_CONTROL);  // stopped by hand
  vers.lngRefFrame = 9;
  Run(REQ_READ_RECORD_STATE);
  EXPECT_EQ(vers.bolTriggered, 0);
  EXPECT_EQ(vers.lngTrailerCount, 0);
  EXPECT_EQ(vers.lngRefFrame, 1);

  Record(1, 3, 10, 20);
  vers.bolLastFrameFlag = -1;
  vers.lngRefFrame = 9;
  Run(REQ_READ_RECORD_STATE);
  EXPECT_EQ(vers.lngRefFrame, 9);
}

TEST_F(Memory, AWrappedRecording) {
  // 2503 frames in a ring of 255: the pointer at slot 208, the oldest frame
  // 2249 there; the trigger frame 2500 lies in slot 204, 252nd in the ring's
  // order. Reference 255 - 3 + 1 = 253: frame 2501 in slot 205.
  Identified("3");
  auto& vers = Cam().CamVers;
  Record(1, 3, 2500, 2600);
  EXPECT_EQ(Run(REQ_READ_RECORD_STATE), 2);
  EXPECT_EQ(vers.bolWrapAround, -1);
  EXPECT_EQ(vers.lngWriteFrameAct, 208);
  EXPECT_EQ(vers.lngRingFrames, 255);
  EXPECT_EQ(vers.lngRefFrame, 253);
  EXPECT_EQ(FlagByte(252) & 4, 4);
  EXPECT_EQ(FlagByte(253) & 4, 0);
  EXPECT_EQ(FlagByte(251) & 4, 0);
  EXPECT_EQ(KGRAB::CutRangeTo(0), 255);
}

TEST_F(Memory, FourSequences) {
  // Each sequence's ring is (M - 4 S) / 4 = 63 frames at S + k x M / 4;
  // triggered at frame 6 with 3 frames after it: 9 frames each.
  Identified("3");
  auto& vers = Cam().CamVers;
  neighbours->trigger.sequenceCount = 4;
  neighbours->trigger.imageInfoFrames = 32;
  Record(4, 3, 6, 40);
  EXPECT_EQ(vers.lngFramesPerSequence, 63);
  EXPECT_EQ(vers.lngSequenceCount, 4);
  EXPECT_EQ(camera->CurrentSequence(), 3);
  EXPECT_EQ(Run(REQ_READ_RECORD_STATE), 2);
  EXPECT_EQ(vers.strStatusZ4, "00650000");  // S + 3 x 0x200000 + 9F
  EXPECT_EQ(vers.lngWriteFrameAct, 3 * 63 + 9);
  EXPECT_EQ(vers.lngTrailerCount, 3);
  EXPECT_EQ(vers.lngRefFrame, 3 * 63 + 9 - 3 + 1);
  EXPECT_EQ(vers.lngWriteFrameCountAct, 32);  // the trigger module's count
}

TEST_F(Memory, ANewHostStateRecoversTheLayoutFromTheInformationTexts) {
  Identified("3");
  Record(1, 3, 10, 20);
  Run(REQ_READ_RECORD_ALL);
  // The program starts again with a parameter set of half of the
  // frame, and sets up live mode: the write base is gone.
  ResetCamState();
  Cam().gCommandPort = PORT_CAMERA_LINK;
  Cam().gSerialRef = nullptr;
  InitCameraLinkSerial(PORT_CAMERA_LINK);
  ASSERT_EQ(RemoteCamera(kSet, PORT_CAMERA_LINK, REQ_IDENTIFY_CAMERA), 0);
  App().gaCamPar(kSet, CP_LineLen) = 256;
  App().gaCamPar(kSet, CP_NumLin) = 512;
  auto& vers = Cam().CamVers;
  vers.lngEndFrameNumber = Run(REQ_CALC_FRAME_CAPACITY);
  Run(REQ_SETUP_MEMORY_FULL);
  EXPECT_EQ(Run(REQ_READ_RECORD_STATE), 3);
  EXPECT_EQ(vers.lngStatusFrameUnits, 32768);  // the recording's frame, not the set's
  EXPECT_EQ(vers.lngRingFrames, 255);
  EXPECT_EQ(vers.lngWriteFrameAct, 13);
  EXPECT_EQ(vers.bolTriggered, -1);
  EXPECT_EQ(vers.lngRefFrame, 11);

  // A status word that is no hexadecimal number is a fault of the call: the
  // texts are not used after it, and the set's frame size stays.
  nvi::EmuCameraFaults faults;
  faults.replies.push_back({nvi::EmuReplyFault::REPLACE, "z1", 0, "GGGGGGGG", 1});
  camera->SetFaults(faults);
  Run(REQ_SETUP_MEMORY_FULL);
  EXPECT_EQ(Run(REQ_READ_RECORD_STATE), 3);
  EXPECT_EQ(vers.strStatusZ1, "GGGGGGGG");
  EXPECT_EQ(vers.lngStatusFrameUnits, 32768);  // left as it was
  EXPECT_EQ(vers.lngRingFrames, vers.lngEndFrameNumber);
  EXPECT_EQ(vers.lngRingFrames, 510);  // (M - S) / 16384 of the set, not the recording's 255
  EXPECT_NE(vers.lngWriteFrameAct, 13);
  EXPECT_TRUE(Logged("DoMemoryRequest, request = 222: step \"status word\" skipped after run-time error"));
}

TEST_F(Memory, StaleOrInvalidatedTextsAreNotUsed) {
  Identified("3");
  auto& vers = Cam().CamVers;
  Record(1, 3, 10, 20);
  Run(REQ_READ_RECORD_ALL);  // texts of a recording of 13 frames
  // A second recording is read back while the texts still hold the first.
  Record(1, 3, 20, 40);
  std::string text = " ";
  RunText(REQ_READ_INFO_TEXT, text, 2);
  EXPECT_EQ(text, "invalid!invalid!");  // the ring set-up marked them
  camera->SetInfoText(1, "03FF3F0300000018");
  camera->SetInfoText(2, "0000800000068000");
  EXPECT_EQ(Run(REQ_READ_RECORD_STATE), 2);  // right pointers: the texts are not looked at
  EXPECT_EQ(vers.lngWriteFrameAct, 23);
  EXPECT_EQ(vers.lngRefFrame, 21);
  // With the write base gone, texts marked invalid are not used either.
  camera->SetInfoText(2, "invalid!invalid!");
  Run(REQ_SETUP_MEMORY_FULL);
  EXPECT_EQ(Run(REQ_READ_RECORD_STATE), 3);
  EXPECT_EQ(vers.lngWriteFrameAct, 23);
}

TEST_F(Memory, AWrongWriteBaseIsReadTwiceAndShownInServiceMode) {
  Identified("3");
  Record(1, 3, 10, 20);
  App().gLogFlags |= FLAG_SERVICE;
  App().gstrMsgTitle = "Tachyra";
  SendString(PORT_CAMERA_LINK, ":R200010000", 0);  // S + F: frame 2
  ExpectBox("Wrong writebase pointer detected (frame number =  2, adresse = 00010000 Hex$ )", 1);
  EXPECT_EQ(Run(REQ_READ_RECORD_STATE), 3);
  EXPECT_EQ(Cam().CamVers.lngWriteBaseFrame, 1);
  EXPECT_EQ(Sent("z2"), 2);
  EXPECT_TRUE(Logged("Error: wrong write base adresse detected:  2, 00010000"));
}

TEST_F(Memory, AFrame0WithAChangingCounterReconnects) {
  Identified("4");  // frame 0 at 81920
  nvi::EmuCameraFaults faults;
  faults.frame0CounterChanges = true;
  camera->SetFaults(faults);
  Record(1, 2, 6, 20);
  neighbours->log.calls.clear();
  EXPECT_EQ(Run(REQ_READ_RECORD_STATE), 2);
  EXPECT_TRUE(Logged("error twice reading frame 0:  framecounter in IIF is different: 0/1 ==> reopen hpxgbit"));
  EXPECT_EQ(Reconnects(), 1);
  const auto& calls = neighbours->log.calls;
  EXPECT_NE(std::find(calls.begin(), calls.end(), "HandleSequenceBar(0,1)"), calls.end());

  // The same camera without the fault: one check, no reconnection.
  camera->SetFaults({});
  neighbours->log.calls.clear();
  Run(REQ_READ_RECORD_STATE);
  EXPECT_EQ(Reconnects(), 0);
}

TEST_F(Memory, WithoutVersionNumbersNothingIsRead) {
  Identified("4");
  Cam().CamVers.dblVersion3 = 0;
  const nvi::EmuCameraMark mark = camera->Mark();
  EXPECT_EQ(Run(REQ_READ_RECORD_STATE), 0);
  EXPECT_TRUE(camera->Since(mark).empty());
}

TEST_F(Memory, NewerCamerasTakeTheTimeStampFromTheirMemoryWords) {
  Identified("5424");
  App().gLogFlags |= LOG_DEBUG;
  clock->Advance(1000 * nvi::kNsPerMs);
  Run(REQ_READ_RECORD_STATE);
  EXPECT_EQ(Sent("md"), 2);
  EXPECT_EQ(Sent("md?"), 2);
  EXPECT_TRUE(Logged("IIF timestamp via :md? 0"));
  std::string text = " ";
  RunText(REQ_READ_INFO_TEXT, text, 0);
  EXPECT_EQ(text.size(), 19u);  // dd.mm.yyyy hh:mm:ss
  const auto& calls = neighbours->log.calls;
  EXPECT_EQ(std::find(calls.begin(), calls.end(), "ReadAndShowFrame(0,3)"), calls.end());  // no live frame
}

TEST_F(Memory, TheMemoryOfType6IsWaitedFor) {
  Identified("7500");
  nvi::EmuCameraFaults faults;
  faults.meBusyPolls = 3;
  camera->SetFaults(faults);
  const size_t before = waits->Sleeps().size();
  ReadMemoryStatus(-1);
  EXPECT_EQ(std::vector<uint32_t>(waits->Sleeps().begin() + before, waits->Sleeps().end()),
            (std::vector<uint32_t>{200, 200, 200, 250}));
  EXPECT_EQ(Sent("me?"), 4);
  ReadMemoryStatus(0);  // no polls; 1100 / 1000 rounds to 1
  EXPECT_EQ(waits->Sleeps().back(), 1u);
  EXPECT_EQ(Sent("me?"), 4);
}

TEST_F(Memory, AStatusWordOnlyAfterAWritePointer) {
  Identified("4");
  const nvi::EmuCameraMark mark = camera->Mark();
  EXPECT_EQ(ReadCameraStatusWord(), 0);  // the pointer at the write base: frame 0
  EXPECT_EQ(nvi::EmuCamera::Texts(camera->Since(mark)), std::vector<std::string>{":z4"});
  // A recording left running over the whole memory, seen with the frame
  // geometry the connection sets up.
  camera->StartRecordingAtConnect();
  clock->Advance(5 * nvi::kNsPerMs);
  EXPECT_EQ(ReadCameraStatusWord(), 0);  // the address words differ, but the host's has no geometry
  SetReadAddress(1024, 1280);
  EXPECT_EQ(ReadCameraStatusWord(), 1);
}

TEST_F(Memory, TheTrailerCountOfTheRecordingMode) {
  Identified("4");
  auto& vers = Cam().CamVers;
  vers.lngTrailerCount = 5;
  App().gintRecordingMode = 0;
  ApplyTrailerCount(0, -1);
  EXPECT_EQ(vers.lngTrailerCount, 0);
  EXPECT_EQ(vers.lngTrailerControl, 0);
  vers.lngTrailerCount = 5;
  App().gintRecordingMode = 1;
  const nvi::EmuCameraMark mark = camera->Mark();
  ApplyTrailerCount(-1, -1);
  EXPECT_EQ(nvi::EmuCamera::Texts(camera->Since(mark)), std::vector<std::string>{":R300000014"});
  EXPECT_EQ(camera->ControlWord(), 20u);
}

TEST_F(Memory, TheMemoryAroundASettingsChangeInLiveMode) {
  Identified("4");
  nvi::EmuCameraMark mark = camera->Mark();
  EXPECT_EQ(PrepareRecordMemory(0, kSet), 0);  // not live: nothing
  EXPECT_TRUE(camera->Since(mark).empty());
  App().gActionState = ACTION_LIVE;
  App().liveFlag = -1;
  EXPECT_EQ(PrepareRecordMemory(0, kSet), 0);
  EXPECT_EQ(nvi::EmuCamera::Texts(camera->Since(mark)).front(), ":R300000000");
  EXPECT_EQ(waits->Sleeps().back(), 250u);
  mark = camera->Mark();
  EXPECT_EQ(PrepareRecordMemory(1, kSet), 0);
  EXPECT_EQ(nvi::EmuCamera::Texts(camera->Since(mark)).back(), ":R103FF4F0D");
  EXPECT_EQ(App().liveFlag, 0);
}

TEST_F(Memory, NoMemoryRequestWritesASubRegisterOfTheControlWord) {
  Identified("4");
  Cam().gMemoryAddressMode = 0;  // a trailer frame is 655360 units of control
  Cam().CamVers.lngTrailerCount = 4000;
  Run(REQ_STOP_WRITE, 0, 4000);
  Record(1, 4000, 0, 1);
  for (const auto& e : camera->Trace()) EXPECT_EQ(e.flags & nvi::kTraceSubRegister, 0u) << e.text;
}

}  // namespace
