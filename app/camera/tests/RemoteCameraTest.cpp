// The request dispatcher's common flow, send loop and single-command
// requests, and the identify and name requests, against a scripted camera
// in place of the serial library and a wait service on a virtual clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "AppState.h"
#include "CamState.h"
#include "defaults/RegisterTables.h"
#include "log/LogFlags.h"
#include "requests/RemoteCamera.h"
#include "state/CameraAccessLock.h"
#include "testing/CamFixture.h"
#include "testing/FakeSerialBridge.h"
#include "testing/VirtualWaitService.h"

using namespace CamControl;

namespace {

// Sends requests through the dispatcher to a scripted camera and checks the commands written, the
// status, the boxes and the state left behind. The fixture looks up each written text among the
// prepared replies and answers if it finds one; otherwise the camera stays silent and the reads
// time out. Waits and serial reads share one virtual clock, so time limits can be checked exactly.
// A test prepares state, replies and expected boxes before the call, because the request has
// finished when the call returns. This version text identifies a type 2 camera.
const char* const kType2Version = "V123453000-B1.21-V1.89-F2.70--1.78";

class Dispatcher : public CamFixture {
 protected:
  // The camera counts as identified, type 2, on command port 3, so a test can send requests
  // without identifying it first. The language texts are the ones the box expectations below
  // repeat word for word.
  void SetUp() override {
    CamFixture::SetUp();
    auto& app = App();
    app.gaLangText[0][13] = "Camera";
    app.gaLangText[0][128] = "The camera does not answer.";
    app.gaLangText[0][129] = "Another camera request is running.";
    app.gstrMsgTitle = "Tachyra";
    Cam().gCommandPort = 3;
    Cam().gSerialRef = bridge.reference;
    Cam().CamVers.bolIdentified = -1;
    Cam().CamVers.CameraType = 2;
    // The clock is tied both ways: the waits read the bridge's time, and time spent waiting is
    // written back to it. With one direction missing, sleeps and read time-outs would drift apart
    // and the duration checks would fail.
    waits.FollowClock([this] { return bridge.nowMs; });
    waits.OnClockMoved([this](int64_t now) { bridge.nowMs = now; });
    bridge.onWrite = [this](const std::string& text) {
      // The whole command must match; a text without an entry gets no answer, which is how a test
      // plays a silent camera.
      auto it = replies.find(text);
      if (it != replies.end()) bridge.Answer(it->second);
    };
  }

  // The dispatcher takes the bypass before the argument, while this helper takes the argument
  // first. A bypass of -1 marks a nested call, the default 0 a call from outside.
  int32_t Run(int32_t request, int32_t argument = 0, int16_t bypassBusy = 0) {
    return RemoteCamera(kSet, 3, request, bypassBusy, argument);
  }
  int32_t LockCount() const { return Cam().block.lngLockCount; }
  void ExpectBusyBox() { ExpectBox("Another camera request is running.", 1); }
  void ExpectFailureBox() { ExpectBox("The camera does not answer.", 1); }

  static constexpr int16_t kSet = 0;
  FakeSerialBridge bridge;
  VirtualWaitService waits;
  std::map<std::string, std::string> replies;  // what the camera answers to a command
};

// An unidentified camera gets a refusal before anything is touched: the foreign lock owner 5
// stays, the count stays 0 and nothing is written. Reading the working set and identifying are let
// through, and the identification raises the flag again.
TEST_F(Dispatcher, AnUnknownCameraRunsOnlyIdentifyAndWorkingSetReads) {
  Cam().CamVers.bolIdentified = 0;
  Cam().block.intLockOwner = 5;
  // Port 1 has no COM port here: opening it would show a box.
  EXPECT_EQ(RemoteCamera(kSet, 1, REQ_SET_GAIN), -1);
  EXPECT_TRUE(Logged("RemoteCamera, no action for request =  305, because camera type is unknown"));
  EXPECT_EQ(Cam().block.intLockOwner, 5);
  EXPECT_EQ(LockCount(), 0);
  EXPECT_TRUE(bridge.writes.empty());

  // Taken: no refusal line; a silent camera without version numbers fails
  // the read with -40 and its own message.
  App().gaLangText[0][361] = "The camera settings could not be read.";
  ExpectBox("The camera settings could not be read.", 1);
  EXPECT_EQ(Run(REQ_READ_WORKING_SET), -40);
  EXPECT_FALSE(Logged("no action for request =  300"));
  // An accepted request leaves its owner mark behind even when it fails; the lock itself is
  // released through the count.
  EXPECT_EQ(Cam().block.intLockOwner, LOCK_OWNER_REMOTE_CAMERA);
  replies[":v"] = kType2Version;
  EXPECT_EQ(Run(REQ_IDENTIFY_CAMERA), 0);
  EXPECT_EQ(Cam().CamVers.bolIdentified, -1);
  EXPECT_EQ(LockCount(), 0);
  EXPECT_EQ(Cam().gRequestBusy, 0);
}

// The busy flag belongs to the request that raised it. An outside call is refused with a warning
// box (icon bits 48) and must not clear the flag, and a nested call passes and hands it back still
// at 1.
TEST_F(Dispatcher, ABusyDispatcherRefusesOutsideCallsOnly) {
  Cam().gRequestBusy = 1;
  ExpectBusyBox();
  EXPECT_EQ(Run(REQ_SEND_K, 1), -1);
  EXPECT_EQ(ui.Boxes().back().style & 0xF0u, 48u);
  EXPECT_EQ(LockCount(), 0);
  EXPECT_EQ(Cam().gRequestBusy, 1);
  EXPECT_TRUE(bridge.writes.empty());
  EXPECT_EQ(Run(REQ_SEND_K, 1, -1), 0);  // nested
  EXPECT_EQ(bridge.writes, std::vector<std::string>{":k1"});
  EXPECT_EQ(Cam().gRequestBusy, 1);  // handed back as found
}

// Arguments are cut to the digits of their command: 0x12345678 keeps seven hex digits, 2345678,
// and 0x1A keeps just A. Requests that send nothing, and numbers without an action such as 354 and
// 299, still return 0.
TEST_F(Dispatcher, SingleCommandRequests) {
  struct Case {
    int32_t request, argument;
    std::vector<std::string> sent;
  } cases[] = {
      {REQ_SELECT_PROFILE, 3, {":pr3"}},
      {REQ_SET_POWER_ON_RECORDING, 1, {":x01"}},
      {REQ_SET_R3C, 0, {":R3C0000000"}},
      {REQ_SET_R3C, 0x12345678, {":R3C2345678"}},
      {REQ_SEND_K, 1, {":k1"}},
      {REQ_SEND_L, 0x1A, {":lA"}},
      {REQ_START_SD_WRITING, 0, {":?s"}},
      {REQ_PROFILE_PR30, 0, {":pR30"}},
      {REQ_PROFILE_PF, 0, {}},
      {REQ_CLEAR_LOW_LIGHT, 0, {}},
      {REQ_STORE_IF_CHANGED, 0, {}},
      {354, 0, {}},
      {299, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    bridge.writes.clear();
    // Switched on again before each request, since clearing low light is itself one of the cases
    // and works on the parameter alone, without a command.
    App().gaCamPar(kSet, CP_UseLowLight) = 1;
    EXPECT_EQ(Run(c.request, c.argument), 0);
    EXPECT_EQ(bridge.writes, c.sent);
  }
  EXPECT_EQ(App().gaCamPar(kSet, CP_UseLowLight), 1);
  Run(REQ_CLEAR_LOW_LIGHT);
  EXPECT_EQ(App().gaCamPar(kSet, CP_UseLowLight), 0);
}

TEST_F(Dispatcher, TheProfileSelectionWaits20MsAfterItsCommand) {
  Run(REQ_SELECT_PROFILE, 3);
  // Stops the test here if there was no sleep, because back() on an empty list is undefined.
  ASSERT_FALSE(waits.Sleeps().empty());
  EXPECT_EQ(waits.Sleeps().back(), 20u);
  EXPECT_TRUE(Logged("Sleep( 20)"));
}

// The argument counts the polls after the first, so 2 means three. Each costs a 200 ms wait and a
// 500 ms read, after a first pause of 30 ms: at least 2130 ms in all when the camera is silent.
TEST_F(Dispatcher, StoringPollsTheCameraUntilItAnswers) {
  // Silent: three polls for argument 2, each 200 ms after the last.
  const int64_t start = bridge.nowMs;
  EXPECT_EQ(Run(REQ_STORE_SETTINGS, 2), 0);
  EXPECT_EQ(bridge.writes, (std::vector<std::string>{":pc", ":v", ":v", ":v"}));
  EXPECT_EQ(waits.Sleeps().front(), 30u);
  EXPECT_GE(bridge.nowMs - start, 30 + 3 * (200 + 500));  // a silent ":v" read waits 500 ms
  // This mark is what a later store-if-changed request depends on. It is set although the camera
  // never answered.
  EXPECT_EQ(Cam().block.bolSettingsStored, -1);
  EXPECT_FALSE(waits.TimerEnabled(WaitService::TMR_RX));

  // An answer to the first ":v" ends the polls.
  bridge.writes.clear();
  replies[":v"] = kType2Version;
  EXPECT_EQ(Run(REQ_STORE_SETTINGS, 2), 0);
  EXPECT_EQ(bridge.writes, (std::vector<std::string>{":pc", ":v"}));

  // Request 311 sends ":AN" after the answer; 309 only waits.
  bridge.writes.clear();
  // An argument of 5 would allow more polls, but the first answer ends them.
  Run(REQ_RESET_CAMERA, 5);
  EXPECT_EQ(bridge.writes, (std::vector<std::string>{":c", ":v", ":AN"}));
  bridge.writes.clear();
  const int64_t before = bridge.nowMs;
  Run(REQ_LOAD_FACTORY_SETTINGS, 0);
  EXPECT_EQ(bridge.writes, std::vector<std::string>{":fc"});
  EXPECT_GE(bridge.nowMs - before, 200);
  EXPECT_LT(bridge.nowMs - before, 400);  // one wait, no ":v" read
  bridge.writes.clear();
  Run(REQ_STORE_PROFILE, 0);
  EXPECT_EQ(bridge.writes, (std::vector<std::string>{":pfx", ":v"}));
}

// Without an earlier store the request succeeds and sends nothing. After one it repeats the store
// command and its poll, which the prepared version reply ends at once.
TEST_F(Dispatcher, StoringAgainNeedsAStoreBefore) {
  EXPECT_EQ(Run(REQ_STORE_IF_CHANGED), 0);
  EXPECT_TRUE(bridge.writes.empty());
  replies[":v"] = kType2Version;
  Run(REQ_STORE_SETTINGS, 0);
  bridge.writes.clear();
  EXPECT_EQ(Run(REQ_STORE_IF_CHANGED, 7), 0);
  EXPECT_EQ(bridge.writes, (std::vector<std::string>{":pc", ":v"}));  // with one poll: argument 0
}

TEST_F(Dispatcher, ARequestFromATimerDuringThePollsIsRefused) {
  int32_t inner = 0;
  // The inner call starts from the event pump during the wait after ":pc", the place where a timer
  // of the program could fire. It comes without the bypass, so it is refused and its ":k1" never
  // reaches the camera.
  waits.WhenDoEvents([this] { return !bridge.writes.empty() && bridge.writes.back() == ":pc"; },
                     [&] { inner = RemoteCamera(kSet, 3, REQ_SEND_K, 0, 1); });
  ExpectBusyBox();
  EXPECT_EQ(Run(REQ_STORE_SETTINGS, 2), 0);
  EXPECT_EQ(inner, -1);
  EXPECT_EQ(LockCount(), 0);
  EXPECT_EQ(Cam().gRequestBusy, 0);
  EXPECT_EQ(std::count(bridge.writes.begin(), bridge.writes.end(), ":k1"), 0);
}

// 326 is the image-trigger switch (327) and, on type 7 with the trigger on,
// the trigger line (353); 331 switches the trigger off and on again with two
// 326. Type 2: ":r7" with 2 + 1 for the trigger; type 7: ":GW0A00" + the
// trigger, ":GW0A38" + the line.
TEST_F(Dispatcher, TheImageTriggerSwitchAndItsRetrigger) {
  App().gaCamPar(kSet, CP_Glintra_triggerline_visible) = 1;
  struct Case {
    // A retrigger of an active trigger shows as an off command followed by an on command. On type
    // 7 the trigger line follows only the on half, giving three writes. With the trigger off there
    // is nothing to restart, so nothing is sent.
    int32_t request, type, active;
    std::vector<std::string> sent;
  } cases[] = {
      {REQ_SET_TRIGGER_SOURCE, 2, 1, {":r7003"}},
      {REQ_SET_TRIGGER_SOURCE, 7, 1, {":GW0A0001", ":GW0A3801"}},
      {REQ_SET_TRIGGER_SOURCE, 7, 0, {":GW0A0000"}},
      {REQ_RETRIGGER, 2, 1, {":r7002", ":r7003"}},
      {REQ_RETRIGGER, 7, 1, {":GW0A0000", ":GW0A0001", ":GW0A3801"}},
      {REQ_RETRIGGER, 2, 0, {}},
      {REQ_RETRIGGER, 7, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.request << " type " << c.type << " active " << c.active);
    Cam().CamVers.CameraType = c.type;
    App().gaCamPar(kSet, CP_Glintra_active) = c.active;
    bridge.writes.clear();
    EXPECT_EQ(Run(c.request), 0);
    EXPECT_EQ(bridge.writes, c.sent);
    // The retrigger switches the parameter off for its first half. Were it not restored, the
    // user's setting would be lost after the request.
    EXPECT_EQ(App().gaCamPar(kSet, CP_Glintra_active), c.active);  // back on after 331
    EXPECT_EQ(Cam().gRequestBusy, 0);
    EXPECT_EQ(LockCount(), 0);
  }
  Cam().CamVers.CameraType = 2;
  App().gaCamPar(kSet, CP_Glintra_active) = 1;
  Run(REQ_RETRIGGER);
  EXPECT_EQ(AccessRegisterShadow(1, 7, 0), 3);  // the last ":r7" sent

  // Type 6 has no trigger line request: 326 sends what 327 sends.
  Cam().CamVers.CameraType = 6;
  bridge.writes.clear();
  Run(REQ_SET_MODE);
  // A copy, because the write list is cleared before the second request is compared with it.
  const std::vector<std::string> modeOnly = bridge.writes;
  ASSERT_FALSE(modeOnly.empty());
  bridge.writes.clear();
  Run(REQ_SET_TRIGGER_SOURCE);
  EXPECT_EQ(bridge.writes, modeOnly);

  // The status is the last nested request's: 327 gets -5, 353 then 0.
  Cam().CamVers.CameraType = 7;
  // The prepared results are used up one per write, so the position in the list picks the write
  // that fails. The -5 of an early write is overwritten by the next nested request, while a
  // failure of the last one reaches the caller.
  bridge.writeResults = {-5};
  EXPECT_EQ(Run(REQ_SET_TRIGGER_SOURCE), 0);
  bridge.writeResults = {0, -5};
  EXPECT_EQ(Run(REQ_SET_TRIGGER_SOURCE), -5);
  bridge.writeResults = {-5};  // 331: the first 326's 327
  EXPECT_EQ(Run(REQ_RETRIGGER), 0);
  bridge.writeResults = {0, 0, -5};  // the second 326's 353
  EXPECT_EQ(Run(REQ_RETRIGGER), -5);
}

// A "waitMS" entry becomes a sleep of that many milliseconds, an empty entry is passed over, and
// the rest is written in order. Register commands are also noted in the shadow, with the register
// digit read in either case and the value as hex.
TEST_F(Dispatcher, TheSendLoopPausesSkipsStopsAndKeepsTheShadow) {
  CommandList list;
  for (const char* entry : {":r7082", "waitMS50", "", ":I0", ":rA123", "waitMS1000", ":r9205", ":rf04B", ":rd7"})
    list.Add(entry);
  EXPECT_EQ(SendCommandList(3, list, 301, 0), 0);
  EXPECT_EQ(bridge.writes, (std::vector<std::string>{":r7082", ":I0", ":rA123", ":r9205", ":rf04B", ":rd7"}));
  EXPECT_EQ(waits.Sleeps(), (std::vector<uint32_t>{50, 1000}));
  EXPECT_EQ(AccessRegisterShadow(1, 7, 0), 0x082);
  EXPECT_EQ(AccessRegisterShadow(1, 10, 0), 0x123);
  EXPECT_EQ(AccessRegisterShadow(1, 9, 0), 0x205);
  EXPECT_EQ(AccessRegisterShadow(1, 15, 0), 0x04B);
  EXPECT_EQ(AccessRegisterShadow(1, 13, 0), 7);  // fewer digits
  EXPECT_EQ(AccessRegisterShadow(1, 0, 0), 0);   // ":I0" is no register command

  CommandList six;
  for (const char* entry : {":r1001", ":r3002", ":r4003", ":r5004", ":r6005", ":r7006"}) six.Add(entry);
  bridge.writes.clear();
  // The second write fails with -1 and ends the list, so registers 4 to 7 are neither sent nor
  // noted. Register 3 is noted all the same: the shadow follows what was sent, not what succeeded.
  bridge.writeResults = {0, -1};
  EXPECT_EQ(SendCommandList(3, six, 301, 0), -1);
  EXPECT_EQ(bridge.writes, (std::vector<std::string>{":r1001", ":r3002"}));
  EXPECT_EQ(AccessRegisterShadow(1, 3, 0), 2);  // sent, though it failed
  EXPECT_EQ(AccessRegisterShadow(1, 4, 0), 0);
  bridge.writes.clear();
  bridge.writeResults = {-5};  // only -1 stops the list
  EXPECT_EQ(SendCommandList(3, six, 301, 0), 0);
  EXPECT_EQ(bridge.writes.size(), 6u);
  CommandList full;
  // Empty entries take up room too, so the list is full after CAPACITY of them, and one more
  // raises an error instead of being dropped.
  for (int i = 0; i < CommandList::CAPACITY; ++i) full.Add("");
  EXPECT_THROW(full.Add(":r1000"), vb::VbError);
}

// The single result set here stays in force for every write until it is changed. A -1 brings the
// failure box with the error icon (bits 16), but a camera in standby is expected to be silent and
// gets none.
TEST_F(Dispatcher, AFailedSendShowsTheFailureUnlessInStandby) {
  bridge.writeResult = -1;
  ExpectFailureBox();
  EXPECT_EQ(Run(REQ_SEND_K, 1), -1);
  EXPECT_EQ(ui.Boxes().back().style & 0xF0u, 16u);
  EXPECT_EQ(LockCount(), 0);
  Cam().CamVers.bolStandby = -1;
  EXPECT_EQ(Run(REQ_SEND_K, 1), -1);  // no box
  bridge.writeResult = -2;
  // Standby is taken back first, so the missing box is due to the -2 and not to standby.
  Cam().CamVers.bolStandby = 0;
  EXPECT_EQ(Run(REQ_SEND_K, 1), -2);  // only -1 is shown
}

// The port is read, bit 7 is added and the result written back, which keeps the other bits: 0x41
// becomes 0xC1. Writing 0x80 alone would clear them.
TEST_F(Dispatcher, StandbySetsTheBitOfPortA) {
  replies[":?par"] = "41";
  EXPECT_EQ(Run(REQ_SET_STANDBY), 0);
  EXPECT_EQ(bridge.writes, (std::vector<std::string>{":?par", ":?pawC1"}));

  // Type 7 switches with ":k1" first; three silent tries fail.
  Cam().CamVers.CameraType = 7;
  replies.clear();
  bridge.writes.clear();
  // Two boxes are due in this order: the read error from the step itself, then the general failure
  // from the dispatcher. The first carries an empty title.
  ExpectBox("Error direct reading port a : ><", 1);
  ExpectFailureBox();
  EXPECT_EQ(Run(REQ_SET_STANDBY), -1);
  // Each try on type 7 repeats the ":k1" and not just the read. After three silent tries no value
  // is written, since there is none to add the bit to.
  EXPECT_EQ(bridge.writes, (std::vector<std::string>{":k1", ":?par", ":k1", ":?par", ":k1", ":?par"}));
  EXPECT_EQ(ui.Boxes()[0].title, "");
  EXPECT_TRUE(Logged("Error direct reading port a : ><"));
}

// The ":k1" sent first is a nested request. If it lowered the busy flag on its way out, the timer
// call below would be let in between the port command and its reply, and its own command would
// disturb the exchange. The flag must therefore still be 1 at the read.
TEST_F(Dispatcher, ANestedRequestLeavesTheOuterRequestProtected) {
  Cam().CamVers.CameraType = 7;
  replies[":?par"] = "00";
  // Both start at -9, a value that neither the flag nor the status takes here, so a hook that
  // never ran is noticed.
  int16_t busyAtRead = -9;
  int32_t intruder = -9;
  bridge.onWrite = [&](const std::string& text) {
    if (text != ":?par") return;
    busyAtRead = Cam().gRequestBusy;
    intruder = RemoteCamera(kSet, 3, REQ_SEND_L, 0, 1);  // from a timer, between command and reply
    bridge.Answer("00");
  };
  ExpectBusyBox();
  EXPECT_EQ(Run(REQ_SET_STANDBY), 0);
  EXPECT_EQ(busyAtRead, 1);
  EXPECT_EQ(intruder, -1);
  EXPECT_EQ(bridge.writes, (std::vector<std::string>{":k1", ":?par", ":?paw80"}));
  EXPECT_EQ(Cam().gRequestBusy, 0);
  EXPECT_EQ(LockCount(), 0);
}

// Unlike the polls after a store, the tick of the settings write lets outside requests in. The
// call without the bypass returns 0, no busy box is expected, and its ":k2" comes last.
TEST_F(Dispatcher, DuringTheSettingsWritesTickAnOutsideRequestRuns) {
  replies[":v"] = kType2Version;
  replies[":I0"] = "info text 0     ";
  Cam().gPixelsPerMemUnit = 8;
  int32_t outside = -9;
  waits.WhenDoEvents(
      [this] { return waits.TimerEnabled(WaitService::TMR_RX) && waits.TimerInterval(WaitService::TMR_RX) == 90; },
      [&] { outside = RemoteCamera(kSet, 3, REQ_SEND_K, 0, 2); });
  App().gaCamPar(kSet, CP_LineLen) = 1280;
  App().gaCamPar(kSet, CP_NumLin) = 1024;
  EXPECT_EQ(Run(REQ_WRITE_SETTINGS), 0);
  EXPECT_EQ(outside, 0);
  // The memory first (R3(0), R1 of the address word as it is, here 0,
  // without bits 0, 1 and 4, the four bases with F = 1280 x 1024 / 8 =
  // 0x28000 units), then the identification, ":I0", and the outside
  // request during the tick.
  EXPECT_EQ(bridge.writes, (std::vector<std::string>{":R300000000", ":R100000000", ":R200000000", ":R240000000",
                                                     ":R280028000", ":R2C0028000", ":AN", ":v", ":I0", ":k2"}));
  EXPECT_EQ(Cam().CamVers.bolIdentified, -1);
  // The read address of 1024 lines of 160 units (types 1 to 5: x 256).
  EXPECT_EQ(Cam().CamVers.lngMemoryConfig & 0x03FFFF00, ((1024 - 1) * 256 + 160 - 1) * 256);
}

// The version is answered but ":I0" is not. It is asked once, without further tries, and the timer
// is off again although the request failed.
TEST_F(Dispatcher, ASettingsWriteWithoutInfoTextFails) {
  replies[":v"] = kType2Version;
  Cam().gPixelsPerMemUnit = 8;
  App().gaCamPar(kSet, CP_LineLen) = 640;
  App().gaCamPar(kSet, CP_NumLin) = 480;
  ExpectFailureBox();
  EXPECT_EQ(Run(REQ_WRITE_SETTINGS), -1);
  EXPECT_EQ(std::count(bridge.writes.begin(), bridge.writes.end(), ":I0"), 1);
  EXPECT_FALSE(waits.TimerEnabled(WaitService::TMR_RX));
}

// The identification inside the request replaces the type 2 of the set-up by 7, and the later
// steps follow the new type: no ":I0", but register 1 read back as hex at the end.
TEST_F(Dispatcher, TheSettingsWriteOfType7ReadsRegister1Back) {
  replies[":v"] = "V70001-B1.00-V4.70-F0.70";
  replies[":V"] = "5424000000733000";
  replies[":m1?"] = "4000C008";
  App().gLogFlags = LOG_CAMERA_REQUEST;
  App().gaCamPar(kSet, CP_LineLen) = 1696;
  App().gaCamPar(kSet, CP_NumLin) = 1710;
  EXPECT_EQ(Run(REQ_WRITE_SETTINGS), 0);
  EXPECT_EQ(Cam().CamVers.CameraType, 7);
  EXPECT_EQ(Cam().gaVymarRegisters[1], 0x4000C008);
  EXPECT_EQ(std::count(bridge.writes.begin(), bridge.writes.end(), ":I0"), 0);  // types 6 and 7 have none
  EXPECT_EQ(bridge.writes.back(), ":m1?");
  EXPECT_TRUE(Logged("RemoteCamera (): Breite =  1696 / Höhe =  1710"));

  replies.erase(":m1?");
  App().gLogFlags = LOG_CAMERA;
  // The 5 is a marker: without an answer the stored register keeps its old value and the failure
  // goes to the log.
  Cam().gaVymarRegisters[1] = 5;
  Run(REQ_WRITE_SETTINGS);
  EXPECT_EQ(Cam().gaVymarRegisters[1], 5);
  EXPECT_TRUE(Logged("(200) error receive :m1? response: ><,"));
}

// Port 4 is not the command port of the set-up. The camera is silent, so the failed identification
// reports twice, but the request goes on and reports its own failure as well. Here the timer stays
// on after the return, at 100 ms.
TEST_F(Dispatcher, TheSettingsWriteOnTheFrameGrabberPortWaitsOnceMore) {
  ExpectBox("Error reading the camera's version string: : ><", 1);
  ExpectFailureBox();  // the identification
  ExpectFailureBox();  // the settings write: no ":I0" answer
  EXPECT_EQ(RemoteCamera(kSet, 4, REQ_WRITE_SETTINGS), -1);
  EXPECT_TRUE(waits.TimerEnabled(WaitService::TMR_RX));  // left running
  EXPECT_EQ(waits.TimerInterval(WaitService::TMR_RX), 100);
}

// 70000 does not fit a 16-bit count, so the poll step overflows with run-time error 6. Only that
// step is dropped: the store command has already gone out, no poll follows, and the request still
// returns 0.
TEST_F(Dispatcher, AStepThatFailsIsSkippedAndLogged) {
  App().gLogFlags = LOG_ERROR;
  EXPECT_EQ(Run(REQ_STORE_SETTINGS, 70000), 0);  // not a 16-bit count
  EXPECT_EQ(bridge.writes, std::vector<std::string>{":pc"});
  EXPECT_TRUE(Logged("RemoteCamera, request = 308: step \"answer polls\" skipped after run-time error 6"));
}

// The 50 bytes are ":n", the name in a field of 40, and four 16-bit numbers with the high byte
// first. A factor is sent times 10000, so 1.0 becomes 0x2710.
TEST_F(Dispatcher, TheNameBlockIsWrittenInOneWrite) {
  Cam().CamVers.strCameraName = "north gate";
  Cam().CamVers.gaFrameSourceParams[0] = {0, 0, 1, 1.0, 1.0, 1.0};
  EXPECT_EQ(Run(REQ_WRITE_WORKING_SET), 0);
  ASSERT_EQ(bridge.writes.size(), 1u);
  const std::string& sent = bridge.writes[0];
  ASSERT_EQ(sent.size(), 50u);
  EXPECT_EQ(sent.substr(0, 12), ":nnorth gate");
  // The length 8 is needed because the text begins with a zero byte, at which a plain literal
  // would end.
  EXPECT_EQ(sent.substr(42), std::string("\x00\x01\x27\x10\x27\x10\x27\x10", 8));
}

TEST_F(Dispatcher, ReadingTheNameAndItsFailures) {
  // The answer has the same layout without the two command characters, 48 bytes. The last pair is
  // 0x3039 = 12345, a blue factor of 1.2345.
  std::string block = "camera one" + std::string(30, ' ') + std::string("\x00\x01\x27\x10\x27\x10\x30\x39", 8);
  replies[":N"] = block;
  EXPECT_EQ(Run(REQ_READ_NAME), 0);
  EXPECT_EQ(Cam().CamVers.strCameraNameRead.substr(0, 10), "camera one");
  EXPECT_TRUE(Logged("whitebalance values: 0 1 27 10 27 10 30 39 => red =  1, green =  1, blue =  1.2345"));

  // One byte short gives -3, a status the dispatcher shows no box for.
  replies[":N"] = block.substr(0, 47);
  EXPECT_EQ(Run(REQ_READ_NAME), -3);  // no box
  EXPECT_TRUE(Logged("Wrong camera name string: 63 61 6D"));

  Cam().CamVers.gaFrameSourceParams[0].colorMode = 1;
  // 0xC351 is 50001, so blue would be 5.0001. The block is refused and the factor from the earlier
  // good read stays.
  replies[":N"] = block.substr(0, 46) + "\xC3\x51";  // blue 5.0001
  EXPECT_EQ(Run(REQ_READ_NAME), -1);                 // reported by the request itself: no box
  EXPECT_DOUBLE_EQ(Cam().CamVers.gaFrameSourceParams[0].blueFactor, 1.2345);

  replies.clear();
  bridge.writes.clear();
  ExpectBox("Error reading the camera's name string: : > ==> <", 1);
  ExpectFailureBox();
  EXPECT_EQ(Run(REQ_READ_NAME), -1);
  EXPECT_EQ(bridge.writes, (std::vector<std::string>{":N", ":N", ":N"}));
}

// A version text that is too short counts like silence: both lead to another try, each with its
// own ":AN", up to three. The failure takes back the identified flag of the set-up, and the
// shutter offset is not asked for.
TEST_F(Dispatcher, IdentificationFailsAfterThreeShortOrSilentTries) {
  replies[":v"] = "V1234";
  ExpectBox("Error reading the camera's version string: : ><", 1);
  ExpectFailureBox();
  EXPECT_EQ(Run(REQ_IDENTIFY_CAMERA), -1);
  EXPECT_EQ(std::count(bridge.writes.begin(), bridge.writes.end(), ":v"), 3);
  EXPECT_EQ(std::count(bridge.writes.begin(), bridge.writes.end(), ":AN"), 3);
  EXPECT_EQ(Cam().CamVers.bolIdentified, 0);
  EXPECT_TRUE(Logged("Error reading the camera's version string: : ><"));
  EXPECT_FALSE(std::count(bridge.writes.begin(), bridge.writes.end(), ":L"));

  // A version text from the command line identifies a silent camera.
  replies.clear();
  // The given text stands in when the camera says nothing, so the same silent camera now ends
  // identified as type 2 with no box.
  App().gstrIdentOverride = kType2Version;
  EXPECT_EQ(Run(REQ_IDENTIFY_CAMERA), 0);
  EXPECT_EQ(Cam().CamVers.bolIdentified, -1);
  EXPECT_EQ(Cam().CamVers.CameraType, 2);
  const auto& calls = neighbours->log.calls;
  EXPECT_NE(std::find(calls.begin(), calls.end(), "ShowMIFAddress"), calls.end());
}

// The exact list of writes shows that one try was enough and that type 6 is asked for the extended
// text but not for the shutter offset.
TEST_F(Dispatcher, TheLongVersionFormIsReadToTheSilenceThenTheExtendedText) {
  replies[":v"] = "V60001-B1.00-V4.70-F3.10";
  replies[":V"] = "7500000000733000";
  EXPECT_EQ(Run(REQ_IDENTIFY_CAMERA), 0);
  EXPECT_EQ(Cam().CamVers.CameraType, 6);
  EXPECT_EQ(Cam().CamVers.strSerialNumber, "60001");
  EXPECT_EQ(bridge.writes, (std::vector<std::string>{":AN", ":v", ":V"}));
}

// The answer is hex, so "1F" replaces the 9 by 31. The offset is part of the identification: if it
// stays silent for three tries the whole request fails, although the version was read.
TEST_F(Dispatcher, TheShutterLineOffsetIsReadOnType5AndNewType3) {
  App().gaCamPar(kSet, CP_shutterline_correction_offset) = 9;
  replies[":v"] = "V500060C40-B1.00-V1.10-F1.70--1.00";  // capability 0x0C40: type 5
  replies[":L"] = "1F";
  EXPECT_EQ(Run(REQ_IDENTIFY_CAMERA), 0);
  EXPECT_EQ(Cam().CamVers.CameraType, 5);
  EXPECT_EQ(App().gaCamPar(kSet, CP_shutterline_correction_offset), 31);
  EXPECT_EQ(bridge.writes.back(), ":L");

  replies.erase(":L");
  bridge.writes.clear();
  ExpectBox("Error reading the camera's shutterline correction setting: ><", 1);
  ExpectFailureBox();
  EXPECT_EQ(Run(REQ_IDENTIFY_CAMERA), -1);
  EXPECT_EQ(std::count(bridge.writes.begin(), bridge.writes.end(), ":L"), 3);
  // The failed read sets the offset to 0 and does not keep the 31 from before.
  EXPECT_EQ(App().gaCamPar(kSet, CP_shutterline_correction_offset), 0);
}

}  // namespace
