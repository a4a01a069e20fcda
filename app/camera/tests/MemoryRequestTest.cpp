// The memory request dispatcher's command texts, pauses, values and frame
// addresses, against texts worked out by hand, with a scripted camera in
// place of the serial library and a wait service on a virtual clock.

#include <gtest/gtest.h>

#include <map>

#include "AppState.h"
#include "CamControlServices.h"
#include "CamState.h"
#include "flat/FlatApis.h"
#include "log/LogFlags.h"
#include "memory/MemoryRequest.h"
#include "memory/RecordingLayout.h"
#include "testing/CamFixture.h"
#include "testing/FakeSerialBridge.h"
#include "testing/VirtualWaitService.h"
#include "texts/Formatting.h"

using namespace CamControl;

namespace {

// Answers 0 to whatever it is asked, so that code setting a grabber parameter during these tests
// needs no grabber library.
int32_t SetParamOk(const char*, const char*, int32_t) { return 0; }

// Type 4: 1280 x 1024 pixels of 16 per unit, F = 81920 (0x14000), the
// information field at 81920, S = 163840 (0x28000), M = 134217728; the
// address word after SetReadAddress 0x03FF4F1C.
class MemoryRequests : public CamFixture {
 protected:
  // Each test starts from these values and changes them freely. F comes from 1280 x 1024 / 16 =
  // 81920, and S adds the information field's 81920 to it, so a change to the line length, the
  // line count, the pixels per unit or the field size shifts nearly every expected text below.
  void SetUp() override {
    CamFixture::SetUp();
    auto& cam = Cam();
    auto& vers = cam.CamVers;
    cam.gCommandPort = 3;
    cam.gSerialRef = bridge.reference;
    vers.CameraType = 4;
    vers.lngTypeGroup = 1;
    vers.lngMemorySize = 134217728;
    vers.lngMemoryConfig = 0x1C;
    vers.dblVersion2 = vers.dblVersion3 = vers.dblVersion4 = 1;
    cam.gPixelsPerMemUnit = 16;
    cam.gMemInfoFieldUnits = 81920;
    cam.gMemoryAddressMode = 1;
    App().gaCamPar(kSet, CP_LineLen) = 1280;
    App().gaCamPar(kSet, CP_NumLin) = 1024;
    App().gaCamPar(kSet, CP_FrameRate) = 1000;
    App().gaCamParSetIndex[0][1] = kSet;  // the set in force
    // The virtual clock is coupled both ways: the wait service takes its time from the bridge and
    // writes each move back. Without the second half a pause would leave bridge.nowMs unchanged,
    // and the differences between the sentAt entries would not show it.
    waits.FollowClock([this] { return bridge.nowMs; });
    waits.OnClockMoved([this](int64_t now) { bridge.nowMs = now; });
    // Notes the time of each command and answers it from the replies map. The whole command text
    // is the key, so a command without an entry gets no answer from here.
    bridge.onWrite = [this](const std::string& text) {
      sentAt.push_back(bridge.nowMs);
      auto it = replies.find(text);
      if (it != replies.end()) bridge.Answer(it->second);
    };
    FlatApis::OverrideForTest("HpxGBit", "kgrab_setparam", reinterpret_cast<void*>(&SetParamOk));
  }
  // Takes the replacement out again, so that it does not outlive the test that installed it.
  void TearDown() override {
    FlatApis::OverrideForTest("HpxGBit", "kgrab_setparam", nullptr);
    CamFixture::TearDown();
  }

  // Sends one request and leaves only its own commands in Sent(). Both lists are cleared together,
  // which keeps sentAt[i] the time of Sent()[i]. The two values are this function's own copies, so
  // anything the dispatcher writes back into them is lost; tests that need it use RunWith.
  int32_t Run(int32_t request, int32_t value1 = 0, int32_t value2 = 0) {
    bridge.writes.clear();
    sentAt.clear();
    return DoMemoryRequest(kSet, 3, request, value1, value2);
  }
  // As Run, but the caller's variables go in by reference, because some requests return results
  // through them: a frame address in value2, the frame within a sequence in value1, a reply in the
  // text. Such variables must be set anew before they are used for another request.
  int32_t RunWith(int32_t request, int32_t& value1, int32_t& value2, std::string& text) {
    bridge.writes.clear();
    sentAt.clear();
    return DoMemoryRequest(kSet, 3, request, value1, value2, text);
  }
  // Refers to the live list, which the next Run or RunWith empties, so it has to be checked before
  // another request is made.
  const std::vector<std::string>& Sent() const { return bridge.writes; }

  static constexpr int16_t kSet = 1;
  FakeSerialBridge bridge;
  VirtualWaitService waits;
  std::map<std::string, std::string> replies;
  std::vector<int64_t> sentAt;
};

using Texts = std::vector<std::string>;

// The address word goes out without bit 4 (0x1C becomes 0x0C) while lngMemoryConfig keeps that
// bit, and lngLastAddress holds what was really sent. The control word is 0 although mode 3 was
// set before. The ":R2" values carry their register in the top two bits: 0x80014000 is F for base
// 128 and 0xC0014000 is F for base 192.
TEST_F(MemoryRequests, LiveSetUpAndItsEnd) {
  Cam().CamVers.lngControlMode = 3;
  EXPECT_EQ(Run(REQ_SETUP_MEMORY), 0);
  EXPECT_EQ(Sent(), (Texts{":R103FF4F0C", ":R300000000", ":R200000000", ":R240000000", ":R280014000",
                           ":R2C0014000"}));
  EXPECT_EQ(Cam().CamVers.lngMemoryConfig, 0x03FF4F1C);
  EXPECT_EQ(Cam().CamVers.lngFrameUnits, 81920);
  EXPECT_EQ(Cam().CamVers.bolMemoryStopPending, -1);
  EXPECT_EQ(Cam().CamVers.lngLastAddress, 0x03FF4F0C);

  // Restarting sends the control word first and then the address word with bit 4 back in it. It
  // also uses up the pending grab by calling GrabFrame, and withdraws the stop that the set-up had
  // left pending.
  Cam().gGrabPending = -1;
  EXPECT_EQ(Run(REQ_RESTART_MEMORY), 0);
  EXPECT_EQ(Sent(), (Texts{":R300000000", ":R103FF4F1C"}));
  EXPECT_EQ(Cam().gGrabPending, 0);
  EXPECT_EQ(neighbours->log.calls.back(), "GrabFrame(3,0)");
  EXPECT_EQ(Cam().CamVers.bolMemoryStopPending, 0);

  // The full set-up writes the same registers as the plain one, but the control word comes before
  // the address word, and a pending grab is cleared as well.
  Cam().gGrabPending = -1;
  EXPECT_EQ(Run(REQ_SETUP_MEMORY_FULL), 0);
  EXPECT_EQ(Sent(), (Texts{":R300000000", ":R103FF4F0C", ":R200000000", ":R240000000", ":R280014000",
                           ":R2C0014000"}));
  EXPECT_EQ(Cam().gGrabPending, 0);
}

// The last address word has bit 0 set on top of the configuration, 0x1C | 1 = 0x1D, and follows
// the control word with mode 3. For type 4 the long pause lies directly after the first address
// word; the base addresses then follow without one.
TEST_F(MemoryRequests, PreparingARecordingPausesByCameraType) {
  EXPECT_EQ(Run(REQ_PREPARE_RECORDING), 0);
  EXPECT_EQ(Sent(), (Texts{":R103FF4F0C", ":R200000000", ":R240000000", ":R280014000", ":R2C0014000",
                           ":R300000003", ":R103FF4F1D"}));
  EXPECT_GE(sentAt[1] - sentAt[0], 500);  // two ticks of 250 ms
  EXPECT_LT(sentAt[2] - sentAt[1], 250);
  EXPECT_EQ(Cam().CamVers.lngControlMode, 3);
  EXPECT_EQ(Run(REQ_STOP_WRITE), 0);  // later control words carry mode 3
  EXPECT_EQ(Sent(), Texts{":R300000003"});

  // Type 7 sends one command more, since a control word of 0 goes ahead of the address word. This
  // moves the pause to the gap between the second and the third command and shortens it to one
  // tick.
  Cam().CamVers.CameraType = 7;
  Cam().CamVers.lngMemoryConfig = 0x0C;
  EXPECT_EQ(Run(REQ_PREPARE_RECORDING), 0);
  ASSERT_EQ(Sent().size(), 8u);
  EXPECT_EQ(Sent()[0], ":R300000000");
  // The expected text is built from the configuration as the request left it, with bit 4 removed,
  // so this line checks the masking and not the completed value itself.
  EXPECT_EQ(Sent()[1], ":R1" + KGRAB::FormatHexPadded3(Cam().CamVers.lngMemoryConfig & ~16, 8));
  EXPECT_GE(sentAt[2] - sentAt[1], 250);  // one tick
  EXPECT_LT(sentAt[2] - sentAt[1], 500);
}

// With service menu entry 13 set nothing reaches the camera, but the control mode and the pending
// stop still follow each request, so later requests find the state they would have found after
// real commands.
TEST_F(MemoryRequests, WithoutSerialCommandsTheFlagsStillChange) {
  App().gaServiceMenuState[13] = -1;
  EXPECT_EQ(Run(REQ_PREPARE_RECORDING), 0);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(Cam().CamVers.lngControlMode, 3);
  EXPECT_EQ(Cam().CamVers.bolMemoryStopPending, -1);
  EXPECT_EQ(Run(REQ_RESTART_MEMORY), 0);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(Cam().CamVers.lngControlMode, 0);
  EXPECT_EQ(Cam().CamVers.bolMemoryStopPending, 0);
}

// With no information field S equals F. (67108864 - 163840) / 163840 is 408.6, cut to 408 frames,
// and 408 x 163840 = 66846720 = 0x3FC0000. The ring is bounded by base 128, sent as 0x80000000 +
// 0x3FC0000.
TEST_F(MemoryRequests, TheRingOfANewRecordingOnType2) {
  auto& cam = Cam();
  auto& vers = cam.CamVers;
  vers.CameraType = 2;
  vers.lngTypeGroup = 0;
  vers.lngMemorySize = 67108864;
  vers.lngMemoryConfig = 0x24;
  cam.gPixelsPerMemUnit = 8;
  cam.gMemInfoFieldUnits = 0;
  cam.gFullFrameUnits = 163840;
  vers.lngControlMode = 3;
  // F = S = 163840 (0x28000); U = (M - S) cut to 408 frames = 0x3FC0000.
  EXPECT_EQ(Run(REQ_SETUP_RING, 0, 408), 0);
  EXPECT_EQ(Sent(), (Texts{":R103FF9F24", ":R300000000", ":i1invalid!invalid!", ":i2invalid!invalid!",
                           ":i3invalid!invalid!", ":R200028000", ":R240028000", ":R283FC0000", ":R2C0028000"}));
  // The pause separates the last information text from the first base address.
  EXPECT_GE(sentAt[5] - sentAt[4], 500);
  // Both strings keep the register values just as sent, with the register bits but without the
  // ":R2" in front.
  EXPECT_EQ(vers.strStatusZ2, "40028000");
  EXPECT_EQ(vers.strBase128, "83FC0000");
  EXPECT_EQ(vers.lngRingFrames, 408);
  EXPECT_EQ(vers.lngFramesPerSequence, 408);
  EXPECT_EQ(vers.lngSequenceCount, 1);
  EXPECT_EQ(vers.lngWriteBaseFrame, 1);
  EXPECT_EQ(vers.lngWriteFrameAct, 1);
}

// A plain start stops with bit 0 clear (0x24), starts with bit 0 set (0x25) and sends the time
// text afterwards. Starting again after a stop sends the time text before the start word.
TEST_F(MemoryRequests, StartingARecordingAndStartingAgainAfterAStop) {
  auto& vers = Cam().CamVers;
  vers.CameraType = 2;
  vers.lngTypeGroup = 0;
  vers.lngMemoryConfig = 0x03FF9F24;
  vers.lngControlMode = 3;
  EXPECT_EQ(Run(REQ_START_RECORD), 0);
  EXPECT_EQ(Sent(), (Texts{":r7000", ":r7002", ":R103FF9F24", ":R103FF9F25", ":i015.12.2024 07:54:00"}));
  EXPECT_EQ(vers.lngControlMode, 0);
  App().gaServiceMenuState[5] = -1;  // no time text while the information field is tested
  Run(REQ_START_RECORD);
  EXPECT_EQ(Sent().size(), 4u);
  App().gaServiceMenuState[5] = 0;

  // Five trailer frames in address mode 1 give 5 x 4 = 20 = 0x14 in the control word. The start
  // word combines 0x03FF9F24 | 3 | 0x90000000 = 0x93FF9F27.
  vers.lngTrailerCount = 5;
  vers.lngAddressControl = static_cast<int32_t>(0x90000000u);
  Cam().gMemoryAddressMode = 1;
  EXPECT_EQ(Run(REQ_START_RECORD_AFTER_STOP), 0);
  // 238 (control 5 x 4 = 20), then the ":r7" pair, the stop of bits 0 and 1,
  // the time, and the start with the sequence code and bits 0 and 1.
  EXPECT_EQ(Sent(), (Texts{":R300000014", ":r7000", ":r7002", ":R103FF9F24", ":i015.12.2024 07:54:00",
                           ":R193FF9F27"}));
  EXPECT_EQ(vers.lngTrailerControl, 20);

  vers.lngTypeGroup = 1;  // type group 1: no time text
  Run(REQ_START_RECORD);
  EXPECT_EQ(Sent().size(), 4u);
}

// Both re-arm requests read the write pointer with ":z4" before they send anything else. The
// address control is merged into the final address word, for example 0x80000000 | 0x03FF4F1C =
// 0x83FF4F1C.
TEST_F(MemoryRequests, ReArmingAfterTheActualWritePointer) {
  auto& vers = Cam().CamVers;
  vers.lngMemoryConfig = 0x03FF4F1C;
  replies[":z4"] = "0008C000";
  vers.lngTrailerCount = 0;
  int32_t v1 = 0, v2 = 0;
  std::string none;
  EXPECT_EQ(RunWith(REQ_REARM_BASE, v1, v2, none), 0);
  EXPECT_EQ(Sent(), (Texts{":z4", ":R280000014", ":R103FF4F1C"}));  // twenty units, not 0
  v2 = 1;
  RunWith(REQ_REARM_BASE, v1, v2, none);
  EXPECT_EQ(Sent().back(), ":R103FF4F1C");
  vers.lngAddressControl = static_cast<int32_t>(0x80000000u);
  v2 = 0;
  RunWith(REQ_REARM_BASE, v1, v2, none);
  EXPECT_EQ(Sent().back(), ":R183FF4F1C");

  // The address control is still 0x80000000 here, yet with a trailer count of 0 the word goes out
  // without it. With three trailer frames it is added along with the re-arm bits: 0x03FF4F1C +
  // 0x08000001 + 0x80000000 = 0x8BFF4F1D.
  Run(REQ_REARM_ADDRESS);
  EXPECT_EQ(Sent(), (Texts{":z4", ":R103FF4F1C"}));
  vers.lngTrailerCount = 3;
  Run(REQ_REARM_ADDRESS);
  EXPECT_EQ(Sent().back(), ":R18BFF4F1D");  // + 0x08000001 without the SB option
  vers.bolOptionSB = -1;
  vers.dblVersion3 = 1.9;  // type 4 firmware with the re-arm feature: + 1
  Run(REQ_REARM_ADDRESS);
  EXPECT_EQ(Sent().back(), ":R183FF4F1D");
}

// The control word is the trailer's control plus the mode, 0x800 + 3 = 0x803, for each of the
// three write requests. REQ_CLEAR_CONTROL sends nothing and leaves both parts in place, as the
// next write shows. REQ_SET_ADDRESS_CONTROL sends the trailer part without the mode.
TEST_F(MemoryRequests, ControlWordsCarryTrailerAndMode) {
  auto& vers = Cam().CamVers;
  vers.lngTrailerControl = 2048;
  vers.lngControlMode = 3;
  EXPECT_EQ(Run(REQ_WRITE_CONTROL1), 0);
  EXPECT_EQ(Sent(), Texts{":R300000803"});
  Run(REQ_WRITE_CONTROL1B);
  EXPECT_EQ(Sent(), Texts{":R300000803"});
  Run(REQ_WRITE_CONTROL3);
  EXPECT_EQ(Sent(), Texts{":R300000803"});
  Run(REQ_CLEAR_CONTROL);
  EXPECT_TRUE(Sent().empty());
  Run(REQ_WRITE_CONTROL3);
  EXPECT_EQ(Sent(), Texts{":R300000803"});
  Run(REQ_SET_ADDRESS_CONTROL);
  EXPECT_EQ(Sent(), (Texts{":R10000001C", ":R300000800"}));
}

// The same trailer count gives different control values: count x F x 8 in mode 0, count x 8 in
// mode 2 and count x 4 in mode 1, where 7 gives 28 = 0x1C. REQ_CALC_CONTROL only stores the value;
// REQ_STOP_WRITE also sends it.
TEST_F(MemoryRequests, TheTrailersControlValueByAddressMode) {
  auto& cam = Cam();
  auto& vers = cam.CamVers;
  cam.gMemoryAddressMode = 0;
  EXPECT_EQ(Run(REQ_CALC_CONTROL, 0, 3), 0);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(vers.lngTrailerControl, 3 * 81920 * 8);
  EXPECT_EQ(vers.lngTrailerCount, 3);
  cam.gMemoryAddressMode = 2;
  Run(REQ_CALC_CONTROL, 0, 3);
  EXPECT_EQ(vers.lngTrailerControl, 24);
  cam.gMemoryAddressMode = 1;
  Run(REQ_STOP_WRITE, 0, 7);
  EXPECT_EQ(Sent(), Texts{":R30000001C"});
  EXPECT_EQ(vers.lngTrailerCount, 7);
}

// A refusal does not show in the return value: REQ_STOP_WRITE still returns 0 and sends the
// control word with the earlier trailer. Only the log entry and the unchanged count tell of it.
TEST_F(MemoryRequests, ATrailerThatWouldReachTheSubRegisterBitsIsRefused) {
  auto& cam = Cam();
  auto& vers = cam.CamVers;
  App().gLogFlags = LOG_ERROR;
  cam.gMemoryAddressMode = 0;  // 81920 x 8 = 655360 units per trailer frame
  Run(REQ_CALC_CONTROL, 0, 1638);
  EXPECT_EQ(vers.lngTrailerControl, 1638 * 655360);  // 1073479680 fits bits 0 to 29
  EXPECT_EQ(Run(REQ_STOP_WRITE, 0, 1639), 0);        // 1074135040 does not
  EXPECT_EQ(Sent(), Texts{":R33FFC0000"});           // the control of 1638 is kept
  EXPECT_EQ(vers.lngTrailerCount, 1638);
  EXPECT_TRUE(Logged("DoMemoryRequest: trailer count 1639 refused"));
  // The wrapped product would look small enough, so the limit has to be tested on a value wider
  // than 32 bits or before multiplying.
  Run(REQ_CALC_CONTROL, 0, 6554);  // 4295229440 wraps to 262144 in 32 bits
  EXPECT_EQ(vers.lngTrailerCount, 1638);
  Run(REQ_CALC_CONTROL, 0, -1);
  EXPECT_EQ(vers.lngTrailerCount, 1638);
}

TEST_F(MemoryRequests, CapacityAndSequenceLayout) {
  auto& cam = Cam();
  auto& vers = cam.CamVers;
  // A memory size of 0 makes the request take the default size and store it for later calls.
  vers.lngMemorySize = 0;
  cam.gDefaultMemoryUnits = 67108864;
  // (67108864 - 163840) / 81920 = 817 frames.
  EXPECT_EQ(Run(REQ_CALC_FRAME_CAPACITY), 817);
  EXPECT_EQ(vers.lngMemorySize, 67108864);
  EXPECT_EQ(vers.lngEndFrameNumber, 817);
  EXPECT_EQ(vers.lngRingFrames, 817);
  vers.lngRingFrames = 5;
  Run(REQ_CALC_FRAME_CAPACITY);
  EXPECT_EQ(vers.lngRingFrames, 5);  // kept once set

  // "Sequence-Count" 0: one sequence, U = (M - S) cut to 817 frames.
  EXPECT_EQ(Run(REQ_CALC_SEQUENCE_LAYOUT), 817 * 81920);
  EXPECT_EQ(vers.lngSequenceCount, 1);
  EXPECT_EQ(vers.lngFramesPerSequence, 817);
  // Four sequences: (M - 4 S) / 4 = 16613376, 202 frames.
  EXPECT_EQ(Run(REQ_CALC_SEQUENCE_LAYOUT, 4), 202 * 81920);
  EXPECT_EQ(vers.lngFramesPerSequence, 202);
  // The capacity depends on the layout calculated before it: 4 sequences x 202 frames = 808, not
  // the 817 of undivided memory.
  EXPECT_EQ(Run(REQ_CALC_FRAME_CAPACITY), 808);  // the sequences' frames
  // The parameter counts only when the request's value1 is 0; the explicit 4 above and 1 below
  // take precedence over it.
  App().gaCamPar(kSet, CP_Sequence_Count) = 2;
  EXPECT_EQ(Run(REQ_CALC_SEQUENCE_LAYOUT), 407 * 81920);  // (M - 2 S) / 2 = 33390592
  // Double speed: the memory counts twice, less S.
  vers.bolDoubleSpeedActive = -1;
  // 2 x 67108864 - 163840 holds 1636 whole frames. Taking off another S, which is two frames here,
  // leaves 1634.
  EXPECT_EQ(Run(REQ_CALC_SEQUENCE_LAYOUT, 1), 1636 * 81920 - 163840);
  EXPECT_EQ(vers.lngFramesPerSequence, 1634);
}

// With 1 in value2 the address is only calculated and returned there; with 0 it is also sent as
// base 64. Frame n lies at S + (n - 1) x F, so frame 3 is at 163840 + 163840 = 0x50000, while
// frame 0 stands for the information field.
TEST_F(MemoryRequests, FrameAddresses) {
  auto& vers = Cam().CamVers;
  App().gFrameAddressOffset = 7;
  vers.lngStatusFrameUnits = 81920;
  int32_t frame = 0, address = 1;
  std::string none;
  EXPECT_EQ(RunWith(REQ_FRAME_ADDRESS, frame, address, none), 0);
  EXPECT_EQ(address, 81920 + 7);  // the information field
  EXPECT_TRUE(Sent().empty());
  App().gFrameAddressOffset = 0;

  // After a live set-up the first frame address stops the memory first.
  Run(REQ_SETUP_MEMORY);
  Run(REQ_FRAME_ADDRESS, 0);
  EXPECT_EQ(Sent(), Texts{":R240014000"});  // frame 0 leaves the stop for the next
  Run(REQ_FRAME_ADDRESS, 3);
  EXPECT_EQ(Sent(), (Texts{":R300000000", ":R240050000"}));  // S + 2F
  Run(REQ_FRAME_ADDRESS, 3);
  EXPECT_EQ(Sent(), Texts{":R240050000"});
  EXPECT_EQ(vers.bolMemoryStopPending, 0);
  // So does the first one after a recording's preparation; its control
  // word keeps the recording's mode 3.
  Run(REQ_PREPARE_RECORDING);
  Run(REQ_FRAME_ADDRESS, 3);
  EXPECT_EQ(Sent(), (Texts{":R300000003", ":R240050000"}));
  Run(REQ_FRAME_ADDRESS, 3);
  EXPECT_EQ(Sent(), Texts{":R240050000"});

  // A wrapped ring of 10 frames written up to frame 7: the oldest first.
  vers.bolWrapAround = -1;
  vers.lngWriteBaseFrame = 1;
  vers.lngRingFrames = 10;
  vers.lngWriteFrameAct = 7;
  // Position 8, just after the last frame written, is the oldest. Frame f is at 7 + f, less 10
  // once that passes the ring's end: frame 3 at position 10, frame 4 at 11 - 10 = 1.
  const int32_t positions[] = {8, 9, 10, 1, 2, 3, 4, 5, 6, 7};
  for (int32_t f = 1; f <= 10; ++f) {
    // Both variables are set anew in each round, so an address left over from the round before
    // cannot pass for a result.
    frame = f;
    address = 1;
    RunWith(REQ_FRAME_ADDRESS, frame, address, none);
    EXPECT_EQ(address, (positions[f - 1] - 1) * 81920 + 163840) << f;
  }
  // The physical order, and the trigger module's address of a sequence.
  App().gaServiceMenuState[10] = -1;
  frame = 3, address = 1;
  RunWith(REQ_FRAME_ADDRESS, frame, address, none);
  EXPECT_EQ(address, 2 * 81920 + 163840);
  App().gaServiceMenuState[10] = 0;
  neighbours->trigger.sequenceCount = 2;
  vers.bolMultiSequence = -1;
  // With several sequences the trigger module's address is returned unchanged; neither the ring
  // position nor S enters into it.
  neighbours->trigger.imageInfoAddress = 0x123450;
  frame = 3, address = 1;
  RunWith(REQ_FRAME_ADDRESS, frame, address, none);
  EXPECT_EQ(address, 0x123450);
}

TEST_F(MemoryRequests, SingleCommandsAndRequestsWithoutCommands) {
  // The values are worked out from the fixture: base 128 for 3 frames is 3 x 81920 = 0x3C000, and
  // base 192 for 1600 pixels is 1600 / 16 = 100 = 0x64, with 0 pixels meaning a whole frame. An
  // empty list means that the request must send nothing.
  const struct {
    int32_t request, value1, value2;
    Texts sent;
  } cases[] = {
      {REQ_SET_BASE_192, 1280, 1024, {":R2C0014000"}},  // 1024 x 1280 / 16
      {REQ_SET_ADDRESS_PAIR, 0, 0, {":R10000001C", ":R10000001D"}},
      {REQ_SET_BASE_64, 0x1234567, 0, {":R241234567"}},
      {REQ_SET_BASE_128, 3, 0, {":R28003C000"}},
      {REQ_SET_BASE_192_VALUE, 0, 1600, {":R2C0000064"}},
      {REQ_SET_BASE_192_VALUE, 0, 0, {":R2C0014000"}},
      {REQ_ABORT_SD_WRITING, 0, 0, {":GW0D28"}},
      {199, 0, 0, {}},
      {232, 0, 0, {}},
      {233, 0, 0, {}},
      {247, 0, 0, {}},
      {REQ_STORE_TIME_TEXT, 0, 0, {}},
      {REQ_CALC_FRAME_INDEX, 5, 0, {}},
  };
  // All cases run on one fixture without a reset, so state changed by one request is seen by those
  // after it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    EXPECT_EQ(Run(c.request, c.value1, c.value2) >= 0, true);
    EXPECT_EQ(Sent(), c.sent);
  }
  // The stored address is the word last sent, 0x03FF4F0C, and not the configuration 0x03FF4F1C
  // with its bit 4.
  Run(REQ_SETUP_MEMORY);
  Run(REQ_SET_ADDRESS_STORED);
  EXPECT_EQ(Sent(), Texts{":R103FF4F0C"});
  int32_t v1 = 0, v2 = 0;
  std::string text = "sun 12:00";
  RunWith(REQ_WRITE_INFO_TEXT0, v1, v2, text);
  EXPECT_EQ(Sent(), Texts{":i0sun 12:00"});
}

TEST_F(MemoryRequests, TheTextSlotOfAParameterSet) {
  int32_t v1 = 0, v2 = 0;
  std::string text = "12.03.2024 10:00:00";
  EXPECT_EQ(RunWith(REQ_STORE_TIME_TEXT, v1, v2, text), 0);
  // The blank makes the text non-empty, which is how a caller asks for the stored text to be
  // returned.
  std::string read = " ";
  EXPECT_EQ(RunWith(REQ_READ_INFO_TEXT, v1, v2, read), 0);
  EXPECT_EQ(read, "12.03.2024 10:00:00");
  EXPECT_TRUE(Sent().empty());
  std::string empty;
  RunWith(REQ_READ_INFO_TEXT, v1, v2, empty);
  EXPECT_EQ(empty, "");  // an empty text receives nothing
}

// A write pointer of 0x8C000 = 573440 gives (573440 - 163840) / 81920 = 5. ":z2" with exactly S is
// frame 1, and ":z6" with 0x14 = 20 is divided by the 4 of address mode 1, giving 5. ":z3" returns
// 0 and delivers its reply only as text.
TEST_F(MemoryRequests, RepliesOfTheRightLengthAreParsed) {
  auto& vers = Cam().CamVers;
  vers.lngMemoryConfig = 0x03FF4F1C;
  replies[":z1"] = "0BFF4F03";
  EXPECT_EQ(Run(REQ_READ_STATUS_Z1), 2);
  replies[":z4"] = "0008C000";
  int32_t frameInSequence = 0, v2 = 0;
  std::string reply = " ";
  EXPECT_EQ(RunWith(REQ_READ_STATUS_Z4, frameInSequence, v2, reply), 5);
  EXPECT_EQ(frameInSequence, 5);
  EXPECT_EQ(reply, "0008C000");
  replies[":z2"] = "00028000";
  EXPECT_EQ(Run(REQ_READ_STATUS_Z2), 1);
  replies[":z6"] = "00000014";
  EXPECT_EQ(Run(REQ_READ_STATUS_Z6), 5);
  replies[":z3"] = "00014000";
  std::string z3 = " ";
  EXPECT_EQ(RunWith(REQ_READ_STATUS_Z3, frameInSequence, v2, z3), 0);
  EXPECT_EQ(z3, "00014000");
  replies[":md?"] = "0000ABCD";
  // A memory word takes two commands: the first names its address in eight hex digits, the second
  // fetches the content.
  int32_t word = 1;
  std::string md = " ";
  RunWith(REQ_READ_MEMORY_WORD, word, v2, md);
  EXPECT_EQ(Sent(), (Texts{":md00000001", ":md?"}));
  EXPECT_EQ(md, "0000ABCD");
  // This reply is two characters long, so the required length depends on the request and is not 8
  // throughout.
  replies[":GR07B8"] = "01";
  std::string sd = " ";
  EXPECT_EQ(RunWith(REQ_READ_SD_STATUS, word, v2, sd), 0);
  EXPECT_EQ(sd, "01");
}

// One first attempt and three retries make four message boxes and four ":z1" commands. The grabber
// is reopened only between attempts, hence three times, and the request ends with -2.
TEST_F(MemoryRequests, AWrongLengthIsShownInServiceModeAndRetried) {
  App().gLogFlags = FLAG_SERVICE | LOG_CAMERA;
  replies[":z1"] = "0BFF4F0";
  ExpectBox("wrong number of received characters:  7, neccessary:  8", 1);
  ExpectBox("wrong number of received characters:  7, neccessary:  8", 1);
  ExpectBox("wrong number of received characters:  7, neccessary:  8", 1);
  ExpectBox("wrong number of received characters:  7, neccessary:  8", 1);
  EXPECT_EQ(Run(REQ_READ_STATUS_Z1), -2);
  EXPECT_EQ(std::count(Sent().begin(), Sent().end(), ":z1"), 4);
  EXPECT_TRUE(Logged("(220) error receive, retry number: 3, tx: >:z1<, 7 chars rx: >0BFF4F0<"));
  int opens = 0;
  for (const auto& call : neighbours->log.calls) opens += call.rfind("OpenGrabber(", 0) == 0 ? 1 : 0;
  EXPECT_EQ(opens, 3);
}

// A camera that this connection has not yet given an address word holds its
// own (here 0, as after power-up): its status is read for the state alone,
// once, without a reconnection. From the first ":R1" on, a status whose
// address bits are not ours is a failed exchange again: retried three times
// with the grabber reopened in between.
TEST_F(MemoryRequests, OnlyAnAddressWordTheCameraWasGivenIsHeldAgainstItsStatus) {
  // Counts over the whole test, because Run clears the sent commands but not the neighbours' call
  // log. The 3 expected further down belongs to a single request only because the count was still
  // 0 before it.
  auto opens = [this] {
    int count = 0;
    for (const auto& call : neighbours->log.calls) count += call.rfind("OpenGrabber(", 0) == 0 ? 1 : 0;
    return count;
  };
  Cam().CamVers.lngMemoryConfig = 0x03FF4F1C;
  replies[":z1"] = "00000001";
  EXPECT_EQ(Run(REQ_READ_STATUS_Z1), 1);
  EXPECT_EQ(Sent(), Texts{":z1"});
  EXPECT_EQ(opens(), 0);
  replies[":z1"] = "00000003";
  EXPECT_EQ(Run(REQ_READ_STATUS_Z1), 2);

  Run(REQ_SET_ADDRESS_CONTROL);  // R1(A & ~3), R3(0)
  ASSERT_EQ(Sent(), (Texts{":R103FF4F1C", ":R300000000"}));
  EXPECT_EQ(Run(REQ_READ_STATUS_Z1), -2);
  EXPECT_EQ(std::count(Sent().begin(), Sent().end(), ":z1"), 4);
  EXPECT_EQ(opens(), 3);
  // The reply's upper bits now agree with the address word sent; its low byte, 0x01 against 0x1C,
  // carries the state and does not count as a difference.
  replies[":z1"] = "03FF4F01";
  EXPECT_EQ(Run(REQ_READ_STATUS_Z1), 1);
}

// The write pointer is read first, and ":z1" is asked only if at least one frame has been written.
// The result is 1 for a status ending in 01 and 0 for one ending in 02.
TEST_F(MemoryRequests, TheStatusOfARunningRecording) {
  Cam().CamVers.lngMemoryConfig = 0x03FF4F1C;
  replies[":z4"] = "00000000";  // below S: frame 0
  replies[":z1"] = "03FF4F01";
  EXPECT_EQ(ReadCameraStatusWord(), 0);
  EXPECT_EQ(Sent(), Texts{":z4"});
  replies[":z4"] = "0008C000";
  // ReadCameraStatusWord is called directly and not through Run, so the earlier commands have to
  // be cleared by hand.
  bridge.writes.clear();
  EXPECT_EQ(ReadCameraStatusWord(), 1);
  EXPECT_EQ(bridge.writes, (Texts{":z4", ":z1"}));
  replies[":z1"] = "03FF4F02";
  EXPECT_EQ(ReadCameraStatusWord(), 0);
}

// Four sequences set the sequence code 0x90000000 in the address control, and the short
// configuration 0x1C is completed to the full address word. In the area array the left edge takes
// the first place and the release condition the last; parameters not set here arrive as 0.
TEST_F(MemoryRequests, ApplyingARecordingLayout) {
  App().gaCamPar(kSet, CP_Sequence_Count) = 4;
  App().gaCamPar(kSet, CP_Glintra_left) = 16;
  App().gaCamPar(kSet, CP_Glintra_release_condition_number) = 9;
  ApplyRecordingLayout(kSet);
  EXPECT_EQ(static_cast<uint32_t>(Cam().CamVers.lngAddressControl), 0x90000000u);
  EXPECT_EQ(Cam().CamVers.lngSequenceCount, 4);
  EXPECT_EQ(Cam().CamVers.lngMemoryConfig, 0x03FF4F1C);
  EXPECT_EQ(Cam().gGlintraArea, (std::array<int32_t, 6>{16, 0, 0, 0, 0, 9}));
}

}  // namespace
