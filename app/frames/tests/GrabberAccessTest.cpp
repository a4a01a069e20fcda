// The grabber access of the frame read-out against the grabber stand-in:
// the open under the camera lock, the open result's rules, the grab log,
// the close and the picture control, the frame taken into the program with
// its gamma, the information field's texts and the frame-error table.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <numeric>

#include "AppState.h"
#include "Clock.h"
#include "CamState.h"
#include "filters/GammaCorrection.h"
#include "ini/IniFile.h"
#include "log/LogFlags.h"
#include "neighbours/Neighbours.h"
#include "readout/FrameErrors.h"
#include "readout/FrameInformation.h"
#include "readout/FrameReadoutModule.h"
#include "readout/FramesState.h"
#include "readout/GrabberAccess.h"
#include "readout/ReadAndShowFrame.h"
#include "testing/ReadoutFixture.h"
#include "vb/VbDate.h"
#include "vb/VbNumbers.h"

using namespace CamControl;

namespace {

// A second process that holds the camera lock of `mac` until it is killed.
struct LockHolder {
  pid_t pid = -1;
  bool taken = false;
  // The constructor returns only once the child has reported its attempt over the pipe, so `taken`
  // is settled and the lock is held before a test goes on.
  explicit LockHolder(const std::string& mac) {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    pid = ::fork();
    if (pid == 0) {
      // The fork copied the parent's program state into the child; it is reset so that the child
      // asks for the lock as a program of its own.
      ResetAppState();
      char ok = IniFile::CameraMutex(IniFile::CAMERA_LOCK_TAKE, mac) != 0 ? 'y' : 'n';
      (void)!::write(ready[1], &ok, 1);
      // The child must stay here: leaving the loop would let it run on into the test body, and its
      // end would give up the lock. pause() returns after a handled signal, hence the loop.
      for (;;) ::pause();
    }
    char ok = 0;
    EXPECT_EQ(::read(ready[0], &ok, 1), 1);
    taken = ok == 'y';
    ::close(ready[0]), ::close(ready[1]);
  }
  // The child never ends by itself, so it is killed, and then waited for so that no zombie process
  // stays behind in the test run.
  ~LockHolder() {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
};

class GrabberAccess : public ReadoutFixture {
 protected:
  // A test can end with this process still owning a camera lock. It is let go before the base
  // fixture takes its state down, so the next test starts without one.
  void TearDown() override {
    IniFile::CameraMutex(IniFile::CAMERA_LOCK_LET_GO, "");
    ReadoutFixture::TearDown();
  }
};

TEST_F(GrabberAccess, TheOpenIsRefusedWhileAnotherProgramHoldsTheCameraLock) {
  // The process id makes the address, and with it the lock, differ between test processes that run
  // at the same time on one machine.
  const std::string mac = "00-50-C2-AA-" + std::to_string(::getpid());
  // OpenGrabber gets no address as an argument; the one written here is the one it must find
  // locked, and the one its log line names.
  IniFile::WriteCameraMAC(mac);
  LockHolder other(mac);
  ASSERT_TRUE(other.taken);
  App().gLogFlags = LOG_GRAB;
  EXPECT_EQ(OpenGrabber("a.cam;t/0;hpxgb.ini", 0, 100), -500);
  EXPECT_TRUE(grabber.calls.empty()) << "the library is not called";
  EXPECT_EQ(Readout().gKgrabOpenResult, -500);
  EXPECT_TRUE(Logged("NO kgrab_open(a.cam;t/0;hpxgb.ini,...) because camera with MAC-address " + mac +
                     " already in use"));
  EXPECT_FALSE(IsGrabberOpen());
}

TEST_F(GrabberAccess, TheOpenTakesTheLockOrGoesWithoutOneWhenNoCameraIsChosen) {
  App().gLogFlags = LOG_GRAB;
  // No camera address has been written at this point, so the open has nothing to lock and must
  // still reach the library. The second half of the test writes one and expects ownership.
  EXPECT_EQ(OpenGrabber("a;b;c", 2, 100), 0);
  EXPECT_EQ(grabber.calls, std::vector<std::string>{"open(a;b;c,2)"});
  EXPECT_TRUE(Logged("calling now kgrab_open(a;b;c,...)"));
  EXPECT_TRUE(Logged("done now kgrab_open(a;b;c,...), lngRC =  0"));

  const std::string mac = "00-50-C2-BB-" + std::to_string(::getpid());
  IniFile::WriteCameraMAC(mac);
  EXPECT_EQ(OpenGrabber("a;b;c", 0, 101), 0);
  EXPECT_EQ(App().cameraLock.owned, true) << "this program holds the camera's lock";
}

TEST_F(GrabberAccess, AnOpenAfterANewAddressIsNotAnOpenGrabber) {
  // A positive result is no success here: only 0 counts as open. With 1 the caller gets the 1
  // back, and a grab is refused with -2 just as before the first open.
  grabber.openResult = 1;
  App().gLogFlags = LOG_ERROR;
  EXPECT_EQ(module.OpenGrabber("x", 0, 100), 1);
  EXPECT_FALSE(IsGrabberOpen());
  EXPECT_FALSE(GrabberOpenResultOk());
  EXPECT_TRUE(Logged("(100)")) << "a result other than 0 is logged with LOG_ERROR";
  EXPECT_EQ(GrabFrame(GRAB_NOWAIT, 0, 2), -2);

  grabber.openResult = 0;
  EXPECT_EQ(module.OpenGrabber("x", 0, 100), 0);
  EXPECT_TRUE(GrabberOpenResultOk());
}

// Whether grabs may run on an open grabber: the download mode, any log
// flag, or a camera that answered at connection time.
TEST_F(GrabberAccess, GrabsRunOnAnOpenGrabberOnlyWhenTheCameraAnsweredOrALogFlagIsSet) {
  // One connection result other than 0 is enough to refuse grabs, as the rows with identify 1 and
  // with read -2 show. Download mode or a log flag lifts that refusal, but neither helps when the
  // open result itself is 1 or -1.
  struct Case {
    int32_t openResult, identify, read, flags;
    bool download, open;
  } cases[] = {
      {0, 0, 0, 0, false, true},  {0, 1, 0, 0, false, false}, {0, 0, -2, 0, false, false},
      {0, 1, 0, 0, true, true},   {0, 1, 1, LOG_CAMERA, false, true}, {0, 1, 1, FLAG_SERVICE, false, true},
      {1, 0, 0, LOG_GRAB, true, false}, {-1, 0, 0, LOG_GRAB, true, false},
  };
  for (const Case& c : cases) {
    // The open result is set directly instead of through OpenGrabber, so each row tests the rule
    // alone, without lock or library.
    Readout().gKgrabOpenResult = c.openResult;
    Cam().glngConnectIdentifyResult = c.identify;
    Cam().glngConnectReadResult = c.read;
    App().gLogFlags = c.flags;
    neighbours->service.downloadMode = c.download;
    EXPECT_EQ(IsGrabberOpen(), c.open) << c.openResult << " " << c.identify << " " << c.read << " " << c.flags;
  }
}

TEST_F(GrabberAccess, AGrabBeforeTheOpenIsRefusedAndEveryModeIsLoggedByName) {
  App().gLogFlags = LOG_GRAB;
  EXPECT_EQ(GrabFrame(GRAB_NOWAIT, 0, 2), -2);
  EXPECT_TRUE(grabber.calls.empty());
  EXPECT_TRUE(Logged("kgrab_grab(no action, hpxgbit not open; GRAB_NOWAIT...), lngRC = -2"));
  ASSERT_EQ(OpenGrabber("x", 0, 100), 0);
  // A command outside the known modes is answered with -72, and the log gives its number because
  // there is no name for it.
  EXPECT_EQ(GrabFrame(7, 0, 5), -72);
  EXPECT_TRUE(Logged("kgrab_grab(kommando =  7...), lngRC = -72"));
  EXPECT_EQ(GrabFrame(GRAB_GET_STATUS, 0, 5), 0);
  EXPECT_TRUE(Logged("kgrab_grab(GET_STATUS...), lngRC =  0"));
}

TEST_F(GrabberAccess, AFailedGrabOfAnOlderCameraReadsItsWorkingSetIntoTheLog) {
  App().gLogFlags = LOG_ERROR;
  Cam().CamVers.CameraType = 4;
  ASSERT_EQ(OpenGrabber("x", 0, 100), 0);
  grabber.statuses = {-50};
  GrabFrame(GRAB_NOWAIT, 0, 20);
  EXPECT_EQ(GrabFrame(GRAB_GET_STATUS_WAIT, 0, 20), -50);
  EXPECT_TRUE(Logged("kgrab_grab(GET_STATUS_WAIT...), lngRC = -50"));
  EXPECT_TRUE(Logged("(230)")) << "request 230 was sent";
}

// A camera that sends nothing: the grab never ends. The library would wait
// for it without a time-out; the read-out waits yielding, and no buffer is
// taken from a grab that did not end with 0.
TEST_F(GrabberAccess, AGrabThatDoesNotEndIsAwaitedYieldingAndGivenUpAfterTheLimit) {
  ASSERT_EQ(OpenGrabber("x", 0, 100), 0);
  App().gbolLiveLoopActive = vb::VB_TRUE;  // the limit is the live loop's
  // 20 ms keeps the test short; the wait below has to run through the whole limit before it
  // returns -50.
  Readout().grabWaitLimitMs = 20;
  ASSERT_EQ(GrabFrame(GRAB_NOWAIT, 0, 21), 0);
  // Stalled only after the grab was started, so that there is a grab in flight which does not end.
  grabber.stalled = true;
  const int yieldsBefore = waits.DoEventsCount();
  EXPECT_EQ(GrabFrame(GRAB_GET_STATUS_WAIT, 0, 20), -50);
  EXPECT_GT(waits.DoEventsCount(), yieldsBefore) << "the wait let the message loop run";
  // The next grab waits for the one in flight as well, and starts none.
  EXPECT_EQ(GrabFrame(GRAB_NOWAIT, 0, 21), -50);
  EXPECT_EQ(grabber.blockingCalls, 0) << "no call the library would have held";
  EXPECT_EQ(grabber.GrabsStarted(), 1);
  // The camera sends again: the grab in flight ends and is collected.
  grabber.stalled = false;
  EXPECT_EQ(GrabFrame(GRAB_GET_STATUS_WAIT, 0, 20), 0);
  EXPECT_EQ(GrabFrame(GRAB_NOWAIT, 0, 21), 0);
  // Three GRAB_NOWAIT calls were made but two grabs started: the one in the middle returned -50
  // while the first grab was still in flight.
  EXPECT_EQ(grabber.GrabsStarted(), 2);
}

// Stop during a reconnection in live mode: the wait service gives the
// grabber's open and close up (they run on); the open counts as failed, the
// grabber as not open, and no frame is grabbed from it.
TEST_F(GrabberAccess, AnOpenOrCloseGivenUpLeavesTheGrabberNotOpen) {
  struct GivingUp : VirtualWaitService {
    int abandonable = 0;
    // Returning false tells the caller that the call was given up. The function passed in is never
    // run, so what the test sees comes from the caller's handling alone, not from a library
    // result.
    bool RunBlocking(const std::function<void()>&, bool mayGiveUp) override {
      abandonable += mayGiveUp ? 1 : 0;
      return !mayGiveUp;
    }
  };
  {
    GivingUp givingUp;
    EXPECT_EQ(OpenGrabber("x", 0, 100), -1);
    EXPECT_EQ(Readout().gKgrabOpenResult, -1);
    EXPECT_FALSE(IsGrabberOpen());
    EXPECT_EQ(GrabFrame(GRAB_NOWAIT, 0, 21), -2) << "not open";
    EXPECT_EQ(CloseGrabber(0, 0), 0);
    // One for the open and one for the close: the close, too, is offered as a call that may be
    // given up, although the open before it had failed, and it still returns 0.
    EXPECT_EQ(givingUp.abandonable, 2);
  }
  // givingUp is out of scope here, so the fixture's own wait service has to be put back for
  // whatever waits next, the teardown included.
  CamControl::InstallWaitService(&waits);
}

// A camera exchange still runs on its thread (one that Stop gave up, with
// an interface that does not answer): the library's gate is held by it,
// so the grab wait asks the library nothing and only yields, and ends at
// once when asked to; the grab's end is asked for once the exchange ended.
TEST_F(GrabberAccess, WhileACameraExchangeRunsTheGrabWaitAsksTheLibraryNothing) {
  ASSERT_EQ(OpenGrabber("x", 0, 100), 0);
  // The grab wait ends when the action state goes idle or the main window is unloaded. Both must
  // say "running" first, or the change made during the wait would prove nothing.
  App().gActionState = ACTION_LIVE;
  App().gbolfrmMainLoaded = vb::VB_TRUE;
  ASSERT_EQ(GrabFrame(GRAB_NOWAIT, 0, 21), 0);
  waits.callInFlight = true;
  const size_t calls = grabber.calls.size();
  // The third yield from now. With a count of 4 the callback runs in yield 7, and the later check
  // for exactly 7 shows that no further yield followed the stop.
  const int at = waits.DoEventsCount() + 3;
  waits.AtDoEvents(at, [] { App().gActionState = ACTION_IDLE; });
  EXPECT_EQ(GrabFrame(GRAB_GET_STATUS_WAIT, 0, 20), GRAB_STILL_RUNNING) << "the wait ended when asked to";
  EXPECT_EQ(waits.DoEventsCount(), at);
  EXPECT_EQ(grabber.calls.size(), calls) << "no library call while the exchange held it";
  // The grab was left in flight, not dropped, and the question is answered without the library:
  // the number of calls stays the same.
  EXPECT_TRUE(GrabInFlight(0));
  EXPECT_EQ(grabber.calls.size(), calls);
  // With the exchange over, the same grab can be collected; no new GRAB_NOWAIT is needed.
  waits.callInFlight = false;
  EXPECT_EQ(GrabFrame(GRAB_GET_STATUS_WAIT, 0, 20), 0);
}

// Outside the live loop (a recorded frame read back, a reconnection's
// first live frame, the recording's waits) a late grab is waited for
// yielding until the library ends it, however long past the live loop's
// limit: a busy machine's late frame is no failure there.
TEST_F(GrabberAccess, OutsideTheLiveLoopALateGrabIsWaitedForUntilItEnds) {
  ASSERT_EQ(OpenGrabber("x", 0, 100), 0);
  App().gbolLiveLoopActive = vb::VB_FALSE;
  // The limit is 1 ms and the grab is released after 4000 microseconds. If the limit were applied
  // outside the live loop, the wait would fail before the release and endedLate would stay false.
  Readout().grabWaitLimitMs = 1;
  ASSERT_EQ(GrabFrame(GRAB_NOWAIT, 0, 21), 0);
  grabber.stalled = true;
  const uint64_t start = qv::platform::MonotonicMicroseconds();
  // The grab ends in the first yield after four times the limit.
  bool endedLate = false;
  waits.WhenDoEvents([start] { return qv::platform::MonotonicMicroseconds() - start >= 4000; },
                     [this, &endedLate] {
                       endedLate = true;
                       grabber.stalled = false;
                     });
  EXPECT_EQ(GrabFrame(GRAB_GET_STATUS_WAIT, 0, 20), 0);
  EXPECT_TRUE(endedLate);
  EXPECT_EQ(grabber.blockingCalls, 0) << "yielding all the while";
  EXPECT_EQ(GrabFrame(GRAB_NOWAIT, 0, 21), 0);
  EXPECT_EQ(grabber.GrabsStarted(), 2);
}

// Stop (or the window closing) while a frame is awaited ends the wait at
// once, with the grab still in flight and no failure.
TEST_F(GrabberAccess, TheLoopAskedToEndEndsTheGrabWaitAtOnce) {
  struct Case {
    const char* what;
    std::function<void()> stop;
  };
  const Case cases[] = {{"stop", [] { App().gActionState = ACTION_IDLE; }},
                        {"exit", [] { App().gbolfrmMainLoaded = vb::VB_FALSE; }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(OpenGrabber("x", 0, 100), 0);
    // The long limit keeps a time-out from being taken for the stop: what ends the wait is the
    // change made in the third yield.
    Readout().grabWaitLimitMs = 5000;
    // Set anew in each round, because the stop of the round before has changed one of the two.
    App().gActionState = ACTION_LIVE;
    App().gbolfrmMainLoaded = vb::VB_TRUE;
    ASSERT_EQ(GrabFrame(GRAB_NOWAIT, 0, 21), 0);
    grabber.stalled = true;
    const int at = waits.DoEventsCount() + 3;
    waits.AtDoEvents(at, c.stop);
    EXPECT_EQ(GrabFrame(GRAB_GET_STATUS_WAIT, 0, 20), GRAB_STILL_RUNNING);
    EXPECT_EQ(waits.DoEventsCount(), at) << "ended in the yield that stopped it";
    EXPECT_EQ(grabber.blockingCalls, 0);
    // The grab is still in flight after a stopped wait. The stall is lifted and the grabber closed
    // so that the next round opens and grabs afresh.
    grabber.stalled = false;
    CloseGrabber(0, 0);
  }
}

TEST_F(GrabberAccess, TheCloseLetsThePictureForgetTheGrabbersBuffersFirst) {
  ASSERT_EQ(OpenGrabber("x", 0, 100), 0);
  auto& picture = neighbours->picture;
  // Markers only: any value other than 0 would do, since the close has to bring both back to 0.
  picture.source = 1234;
  Readout().gLiveBufferPtr = 99;
  size_t resetsBeforeClose = 0;
  // The hook runs while the library is being called, so it records how many resets had been logged
  // by the time of the close. A count taken after CloseGrabber could not tell the order. The rfind
  // at position 0 tests for the prefix "close(".
  grabber.onCall = [&](const std::string& call) {
    if (call.rfind("close(", 0) == 0) {
      resetsBeforeClose = std::count(neighbours->log.calls.begin(), neighbours->log.calls.end(), "ResetImagePointers");
    }
  };
  App().gLogFlags = LOG_GRAB;
  EXPECT_EQ(CloseGrabber(0, 0), 0);
  EXPECT_EQ(resetsBeforeClose, 1u);
  EXPECT_EQ(picture.source, 0);
  EXPECT_EQ(Readout().gKgrabOpenResult, -1);
  EXPECT_EQ(Readout().gLiveBufferPtr, 0) << "the last live frame is not shown again from freed memory";
  EXPECT_TRUE(Logged("calling kgrab_close(...)"));
  EXPECT_TRUE(Logged("done kgrab_close(...), lngRC =  0"));
}

// Gamma 2.0 from Filter's rule round(255 (i / 255)^(1 / g)).
TEST_F(GrabberAccess, GammaTablesFollowTheRoundedPowerRule) {
  // Traced for gamma 2.0: index 64 gives 255 * sqrt(64 / 255) = 127.75, so 128, and index 1 gives
  // 15.97, so 16. Gamma 0.5 squares instead: index 128 gives 64.25, so 64. The ends 0 and 255 stay
  // where they are.
  struct Case {
    double gamma;
    int index, value;
  } cases[] = {{2.0, 64, 128}, {2.0, 128, 181}, {2.0, 1, 16}, {0.5, 128, 64}, {0.5, 16, 1}, {2.0, 0, 0}, {2.0, 255, 255}};
  for (const Case& c : cases) {
    // BuildGammaTable takes the gamma by reference and may correct it, so it gets a copy in a
    // variable instead of the constant case.
    double g = c.gamma;
    modGammaCorrection::BuildGammaTable(g, 1);
    EXPECT_EQ(Readout().gaGammaTable[1][static_cast<size_t>(c.index)], c.value) << c.gamma << " " << c.index;
  }
  // A gamma of 0 or below has no usable exponent. It is replaced by 1.0 in the caller's variable,
  // and the table becomes the identity, leaving pixels as they are.
  for (double bad : {0.0, -3.0}) {
    double g = bad;
    modGammaCorrection::BuildGammaTable(g, 2);
    EXPECT_EQ(g, 1.0);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(Readout().gaGammaTable[2][static_cast<size_t>(i)], i);
  }
}

TEST_F(GrabberAccess, OtherModulesReachTheGammaOfEachSourceThroughTheNeighbour) {
  module.BuildGammaTable(2.0, FRAME_SOURCE_RAW_FILE);
  EXPECT_EQ(Readout().gaGammaTable[FRAME_SOURCE_RAW_FILE][64], 128);
  EXPECT_EQ(module.Gamma(FRAME_SOURCE_RAW_FILE), 2.0);
  // The corrected value is what is stored: a table built with 0 reads back as gamma 1.0, whereas a
  // source for which nothing was built still reads 0.0.
  module.BuildGammaTable(0, FRAME_SOURCE_SD_CARD);
  EXPECT_EQ(module.Gamma(FRAME_SOURCE_SD_CARD), 1.0);
  EXPECT_EQ(module.Gamma(FRAME_SOURCE_BITMAP_FILES), 0.0) << "a source starts with gamma 0";
  module.SetGammaEnabled(FRAME_SOURCE_RAW_FILE, true);
  EXPECT_EQ(Readout().gaGammaEnabled[FRAME_SOURCE_RAW_FILE], -1);
  EXPECT_TRUE(module.GammaEnabled(FRAME_SOURCE_RAW_FILE));
  // Setting source 7 has no effect, and reading it gives the neutral 1.0, not the 3.0 passed in.
  module.SetGamma(7, 3.0);
  EXPECT_EQ(module.Gamma(7), 1.0);
}

TEST_F(GrabberAccess, GammaCorrectsThePixelsOfTheFrameAndOfTheGrabbersBufferButNotItsInformationField) {
  ASSERT_EQ(OpenGrabber("x", 0, 100), 0);
  Cam().glngLineLen = 64;
  Cam().glngNumLin = 4;
  grabber.frameSize = 256;
  grabber.source = [](uint32_t size) { return Counting(size); };
  double g = 2.0;
  modGammaCorrection::BuildGammaTable(g, FRAME_SOURCE_CAMERA);
  Readout().gaGammaEnabled[FRAME_SOURCE_CAMERA] = -1;
  GrabFrame(GRAB_NOWAIT, 0, 20);
  GrabFrame(GRAB_GET_STATUS_WAIT, 0, 20);
  const intptr_t buffer = GetGrabBuffer(0, 0, 0);
  ASSERT_NE(buffer, 0);
  const auto* half = reinterpret_cast<const uint8_t*>(buffer);
  const auto& copy = Readout().gaFrameBytes;
  // The information field is the first 108 bytes. Its counters and times would be falsified by a
  // gamma, so both the grabber's half and the program's copy must keep them.
  for (int i = 0; i < 108; ++i) {
    ASSERT_EQ(half[i], i);
    ASSERT_EQ(copy[static_cast<size_t>(i)], i);
  }
  EXPECT_EQ(half[128], 181);
  EXPECT_EQ(copy[128], 181);
  // Byte 108 is the first pixel after the field and already corrected: with gamma 2.0 it becomes
  // 166. This pins the border from the other side.
  EXPECT_EQ(half[108], Readout().gaGammaTable[0][108]);

  // Off: the frame is taken as it came.
  Readout().gaGammaEnabled[FRAME_SOURCE_CAMERA] = 0;
  // The correction was written into the grabber's buffer itself, so a fresh frame is needed to see
  // uncorrected pixels.
  GrabFrame(GRAB_NOWAIT, 0, 20);
  GrabFrame(GRAB_GET_STATUS_WAIT, 0, 20);
  const auto* next = reinterpret_cast<const uint8_t*>(GetGrabBuffer(0, 0, 0));
  EXPECT_EQ(next[128], 128);
}

TEST_F(GrabberAccess, TheFrameArrayGrowsOnlyAndThePictureForgetsItFirst) {
  EnsureFrameBufferSize(16, 8);
  const uint8_t* first = Readout().gaFrameBytes.data();
  EXPECT_EQ(Readout().frameBytesCapacity, 128);
  // The first allocation may have logged calls of its own; the log is emptied so that it shows
  // only what the next sizes cause.
  neighbours->log.calls.clear();
  EnsureFrameBufferSize(16, 8);
  // 8 * 8 = 64 bytes fit into the 128 already there, so the capacity is kept and not reduced.
  EnsureFrameBufferSize(8, 8);
  EXPECT_EQ(Readout().gaFrameBytes.data(), first) << "no new array for a size that fits";
  EXPECT_TRUE(neighbours->log.calls.empty());
  // 32 * 8 = 256 exceeds 128 and forces a new array. The picture may still point into the old one,
  // so its pointers are reset before the array is replaced and it is refreshed afterwards.
  EnsureFrameBufferSize(32, 8);
  EXPECT_EQ(Readout().frameBytesCapacity, 256);
  EXPECT_EQ(neighbours->log.calls, (std::vector<std::string>{"ResetImagePointers", "Refresh"}));
}

TEST_F(GrabberAccess, ACopyToTheCallersBufferTakesTheCountAndAReconnectGivesNoBuffer) {
  ASSERT_EQ(OpenGrabber("x", 0, 100), 0);
  grabber.source = [](uint32_t size) { return Counting(size); };
  EXPECT_EQ(GetGrabBuffer(0, 0, 0), 0) << "no finished half yet";
  GrabFrame(GRAB_NOWAIT, 0, 20);
  GrabFrame(GRAB_GET_STATUS_WAIT, 0, 20);
  // The fill value marks bytes that were not written: with a count of 10, bytes 0 to 9 are copied
  // and byte 10 must still read 0xEE.
  std::vector<uint8_t> mine(20, 0xEE);
  const intptr_t half = GetGrabBuffer(0, reinterpret_cast<intptr_t>(mine.data()), 10);
  ASSERT_NE(half, 0);
  EXPECT_EQ(mine[9], 9);
  EXPECT_EQ(mine[10], 0xEE);

  // The reconnection is flagged while the library is being asked for the buffer. Only a check made
  // after that call can notice it and return 0 in place of the address.
  grabber.onCall = [&](const std::string& call) {
    if (call == "getbufptr") module.SetGrabberReconnected(true);
  };
  EXPECT_EQ(GetGrabBuffer(0, 0, 0), 0);
}

TEST_F(GrabberAccess, TheIrigTimeIsReadFromItsBcdBytes) {
  Cam().glngLineLen = 128;
  Cam().glngNumLin = 1;
  std::vector<uint8_t> frame(128, 0);
  // Each nibble is one decimal digit. From offset 27 on, 0x20 and 0x59 give day 259, and 0x13,
  // 0x45 and 0x30 give 13:45:30; the fractions stand before them at offsets 25 and 26.
  const uint8_t irig[] = {0x20, 0x59, 0x13, 0x45, 0x30};
  std::copy(std::begin(irig), std::end(irig), frame.begin() + 27);
  const auto address = reinterpret_cast<intptr_t>(frame.data());
  EXPECT_EQ(IIFIrigTimeText(address, false), "259 13:45:30");
  frame[25] = 0x12;
  frame[26] = 0x34;
  EXPECT_EQ(IIFIrigTimeText(address, true), "259 13:45:30.1234");
  // The camera's own flag is enough to add the fractions, even when the caller passes false.
  Cam().CamVers.bolIrigSubSeconds = -1;
  EXPECT_EQ(IIFIrigTimeText(address, false), "259 13:45:30.1234") << "the camera delivers fractions";
  frame[29] = 0xA3;
  EXPECT_EQ(IIFIrigTimeText(address, false), "259 93:45:30.1234") << "a nibble above 9 prints as 9";
}

TEST_F(GrabberAccess, TheInformationFieldIsDumpedInGroupsAndItsWordsGoToTheLabels) {
  Cam().glngLineLen = 128;
  Cam().glngNumLin = 1;
  std::vector<uint8_t> frame(128);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i);
  const auto address = reinterpret_cast<intptr_t>(frame.data());
  // The dump covers 32 + 64 + 12 = 108 bytes, although the frame has 128: one run up to 1F, then
  // groups of four, with a double bar before byte 0x60.
  EXPECT_EQ(IIFToHexText(address, 1),
            "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F  | "
            "20 21 22 23  | 24 25 26 27  | 28 29 2A 2B  | 2C 2D 2E 2F  | 30 31 32 33  | 34 35 36 37  | "
            "38 39 3A 3B  | 3C 3D 3E 3F  | 40 41 42 43  | 44 45 46 47  | 48 49 4A 4B  | 4C 4D 4E 4F  | "
            "50 51 52 53  | 54 55 56 57  | 58 59 5A 5B  | 5C 5D 5E 5F  |  ||  |60 61 62 63  | 64 65 66 67  | "
            "68 69 6A 6B  | ");
  auto& main = neighbours->main;
  EXPECT_EQ(main.iifLabels[0], "") << "label switch 1 leaves the labels";
  IIFToHexText(address, 0);
  // The labels show 32-bit words with the lowest byte first in memory: bytes 60 61 62 63 read as
  // 63626160. Labels 0 to 2 come from the last twelve bytes of the field, label 3 from offset 32.
  EXPECT_EQ(main.iifLabels[0], "63626160");
  EXPECT_EQ(main.iifLabels[1], "67666564");
  EXPECT_EQ(main.iifLabels[2], "6B6A6968");
  EXPECT_EQ(main.iifLabels[3], "23222120");
}

TEST_F(GrabberAccess, ATimeStampIsItsUnsignedCounterTimesTheTimerBasis) {
  Cam().glngLineLen = 128;
  Cam().glngNumLin = 1;
  Cam().gdblTimerBasis = 2.5;
  std::vector<uint8_t> frame(128, 0);
  // Lowest byte first this is 0x80000010, or 2147483664. The top bit is set on purpose: read as
  // signed it would give a negative time, while `raw` does keep the signed form.
  frame[8] = 0x10, frame[9] = 0x00, frame[10] = 0x00, frame[11] = 0x80;
  int32_t raw = 0;
  EXPECT_DOUBLE_EQ(GetIIFTime(reinterpret_cast<intptr_t>(frame.data()), raw), 2147483664.0 * 2.5);
  EXPECT_EQ(raw, static_cast<int32_t>(0x80000010u));
  // A frame smaller than the field reads the missing bytes as 0.
  Cam().glngLineLen = 4;
  // 4 * 2 = 8 bytes end just before the counter at offset 8. The vector still holds the old bytes
  // there, so a result of 0 shows that the frame's size is respected.
  Cam().glngNumLin = 2;
  EXPECT_DOUBLE_EQ(GetIIFTime(reinterpret_cast<intptr_t>(frame.data()), raw), 0.0);
}

TEST_F(GrabberAccess, TheFrameErrorTableCountsUpToTenCodesInTheirOrder) {
  HandleFrameErrorCounts(FRAME_ERROR_COUNT, -50);
  HandleFrameErrorCounts(FRAME_ERROR_COUNT, -50);
  HandleFrameErrorCounts(FRAME_ERROR_COUNT, -50);
  EXPECT_EQ(HandleFrameErrorCounts(FRAME_ERROR_COUNT, -204), "-50 (* 3);  -204 (* 1);  ");
  // Two codes are in the table already, so -1008 takes the tenth and last place and -1009 finds
  // none.
  for (int32_t code = 1; code <= 9; ++code) HandleFrameErrorCounts(FRAME_ERROR_COUNT, -1000 - code);
  const std::string ten = HandleFrameErrorCounts(FRAME_ERROR_TEXT, 0);
  EXPECT_EQ(ten.find("-1009"), std::string::npos) << "an eleventh code is not kept";
  EXPECT_NE(ten.find("-1008 (* 1);  "), std::string::npos);
  // An unknown command returns an empty text, as the clearing does.
  EXPECT_EQ(HandleFrameErrorCounts(7, 0), "");
  EXPECT_EQ(HandleFrameErrorCounts(FRAME_ERROR_CLEAR, 0), "");
  EXPECT_EQ(HandleFrameErrorCounts(FRAME_ERROR_COUNT, 12), " 12 (* 1);  ") << "counted from 1 after emptying";
}

TEST_F(GrabberAccess, ResetFrameInfoClearsTheMarkerErrorsAndHidesTheirLabel) {
  Readout().gMarkerErrorCount = 4;
  ResetFrameInfo();
  EXPECT_EQ(Readout().gMarkerErrorCount, 0);
  EXPECT_EQ(neighbours->log.calls,
            (std::vector<std::string>{"ResetImageInfoChecks", "lblTestAusgaben.Visible(0)"}));
}

TEST_F(GrabberAccess, TheShownFrameAndTheCameraOnlyValue) {
  // The setter hands back the pointer it was given, so it can be used within an expression.
  EXPECT_EQ(module.SetShownFramePtr(77), 77);
  EXPECT_EQ(GetShownFramePtr(), 77);
  EXPECT_TRUE(OnlyForCameraSource(true));
  // With a source other than the camera, the value passed in is replaced by false.
  Cam().CamVers.gFrameSource = FRAME_SOURCE_RAW_FILE;
  EXPECT_FALSE(OnlyForCameraSource(true));
}

TEST_F(GrabberAccess, TheImageTriggerAreaTakesTheColourOfTheLastFramesFlag) {
  App().glngGlintraRoiId = 5;
  // Selects parameter set 1, the set in which the next line switches the trigger area on.
  App().gaCamParSetIndex[0][1] = 1;
  App().gaCamPar(1, CP_Glintra_active) = 1;
  // Flag -1 leads to colour 255 and flag 0 to 65280, which is 0xFF00: red and green where the
  // lowest byte is red.
  Readout().gTriggerAreaFlag = -1;
  SetGlintraAreaColour();
  Readout().gTriggerAreaFlag = 0;
  SetGlintraAreaColour();
  // While the adjustment runs the colour is left alone, so the third call adds nothing to the two
  // log entries expected below.
  neighbours->trigger.adjustmentRunning = true;
  SetGlintraAreaColour();
  EXPECT_EQ(neighbours->log.calls, (std::vector<std::string>{"SetRoiColor(5,255)", "SetRoiColor(5,65280)"}));
}

}  // namespace
