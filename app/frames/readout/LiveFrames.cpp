/*
 * Runs the live picture with one grab kept ahead. LiveStart prepares the camera, discards one
 * frame and leaves a second grab in flight; LiveNext collects that grab, starts the next one and
 * only then reads and shows what it collected. The steps share gGrabPending, gLiveBufferPtr and
 * gPrefetchFrame, so LiveStart has to run before LiveNext. LiveStop does not collect the grab in
 * flight: gGrabPending stays set and the next LiveStart collects it. With FLAG_NOT_FAST_LIVE set,
 * further memory requests surround the grabs.
 */
#include "AppState.h"
#include "CamState.h"
#include "channel/WaitService.h"
#include "conversions/Timestamp.h"
#include "defaults/StatusIndicators.h"
#include "filters/Xhair.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"
#include "memory/MemoryPreparation.h"
#include "memory/MemoryRequest.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/Neighbours.h"
#include "neighbours/SetupDialogs.h"
#include "neighbours/TriggerDialog.h"
#include "readout/FrameInformation.h"
#include "readout/FramesState.h"
#include "readout/GrabberAccess.h"
#include "readout/ReadoutSteps.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace CamControl {

namespace {

// Call sites of the live grabs, printed as the log lines' counter.
constexpr int32_t kSiteStartCollect = 10;
constexpr int32_t kSiteStartGrab = 11;
constexpr int32_t kSiteNextCollect = 20;
constexpr int32_t kSiteNextGrab = 21;
constexpr int32_t kMaxAttempts = 3;
// The one status that sends LiveNext round its loop again.
constexpr int32_t kPackagesLost = -204;
constexpr int32_t kLiveFrameTimedOut = -50;
constexpr int32_t kMaxWritePolls = 1001;
constexpr int32_t kMaxTimeTextTries = 4;
constexpr int32_t kColumnPassDone = 4;
constexpr int16_t kItemShowIif = 4;
constexpr int16_t kItemTestIifBytes = 5;
constexpr int32_t kLogCounterFrame = 7;

bool NotFastLive() { return (App().gLogFlags & FLAG_NOT_FAST_LIVE) != 0; }
bool ServiceItem(int16_t item) { return App().gaServiceMenuState[static_cast<size_t>(item)] != 0; }
int16_t Port() { return Cam().gCommandPort; }
int32_t Device() { return App().gDeviceNumber; }

int32_t Request(int16_t setBase, int32_t request) { return DoMemoryRequest(setBase, Port(), request); }

// Step 6: what the live loop reads of the frame's information field.
void TakeFrameInputs(int16_t setBase, intptr_t buffer) {
  auto& frames = Readout();
  const auto iif = ReadIif(buffer);
  frames.gLastFrameBuffer = buffer;
  // Example: 0x94 sets the area flag (bit 2), gives 9 as the digital inputs (upper four bits) and
  // a high sync level (bit 7).
  const uint8_t flags = iif[7];
  if (App().gaCamPar(setBase, CP_IRIG_B_enabled) != 0) App().gstrIrigTimeText = IIFIrigTimeText(buffer, false);
  frames.gTriggerAreaFlag = vb::ToVbBool((flags & 0x04) != 0);
  frames.gDigitalInputs = flags / 16;
  const bool syncHigh = (flags & 0x80) != 0;
  // Edge 0 counts a high level, edge 1 a low one; with another value, or with the external trigger
  // disabled, the flag stays false.
  const int16_t edge = App().gSyncInEdge;
  frames.gSyncInputFlag =
      vb::ToVbBool(App().gExtTriggerDisabled == 0 && ((syncHigh && edge == 0) || (!syncHigh && edge == 1)));
  frames.gAnalogInput = iif[15];
}

// Step 7: the live frame's time stamp tells the camera when its counter
// started; the frame is not shown. The last request's result.
int32_t StoreLiveStartTime(int16_t setBase, intptr_t buffer) {
  auto& cam = Cam();
  if (cam.CamVers.bolLayoutFromLiveFrame != 0) SkipQuietly([&] { Trigger().HandleImageInfoOfFrame(buffer); });
  // Cleared before the request, so that a failed request does not hold back the following frames
  // as well.
  cam.gLayoutFromNextFrame = vb::VB_FALSE;
  int32_t raw = 0;
  // A stamp of 2500000 gives 2.5 s; passed on as -2.5, it turns the present time into the
  // counter's start.
  const double seconds = GetIIFTime(buffer, raw) / 1000000.0;
  int32_t result = 0;
  if (ServiceItem(kItemTestIifBytes)) return result;
  // Ends at the first result that is not negative; after four failures the last error is returned.
  for (int32_t attempt = 0; attempt < kMaxTimeTextTries; ++attempt) {
    double date = 0;
    std::string text = FormatTimestamp(TS_NOW_TEXT, "", date, -seconds);
    int32_t value1 = 0, value2 = 0;
    result = DoMemoryRequest(setBase, Port(), REQ_STORE_TIME_TEXT, value1, value2, text);
    if (result >= 0) break;
  }
  return result;
}

}  // namespace

int32_t LiveStart(int16_t setBase) {
  auto& frames = Readout();
  auto& cam = Cam();
  frames.gFpsFrameCount = 0;
  frames.gbolLiveRestart = vb::VB_FALSE;
  Request(setBase, NotFastLive() ? REQ_SETUP_MEMORY : REQ_PREPARE_RECORDING);
  frames.gLiveBufferPtr = 0;
  // A grab left by an earlier run is collected first and its result ignored. The flag is cleared
  // before the wait, during which the message loop can run.
  if (cam.gGrabPending != 0) {
    cam.gGrabPending = vb::VB_FALSE;
    GrabFrame(GRAB_GET_STATUS_WAIT, Device(), kSiteStartCollect);
  }
  if (NotFastLive()) Request(setBase, REQ_SET_ADDRESS_PAIR);
  // The first grab after the set-up is collected and thrown away; the
  // second stays in flight.
  GrabFrame(GRAB_NOWAIT, Device(), kSiteStartGrab);
  int32_t result = GrabFrame(GRAB_GET_STATUS_WAIT, Device(), kSiteStartCollect);
  // A failed start outweighs the collected result: -204 followed by 0 returns -204, followed by -2
  // it returns -2.
  const int32_t started = GrabFrame(GRAB_NOWAIT, Device(), kSiteStartGrab);
  if (started != 0) result = started;
  // Asked to stop while the grab ran: no failure, the loop ends.
  if (result == GRAB_STILL_RUNNING) result = 0;
  cam.gGrabPending = vb::VB_TRUE;
  frames.gPrefetchFrame = 0;
  if (NotFastLive()) Request(setBase, REQ_WRITE_CONTROL1);
  return result;
}

int32_t LiveStop(int16_t setBase) {
  // The restart request alone decides the result; the status read after it is not looked at.
  const int32_t result = Request(setBase, REQ_RESTART_MEMORY);
  ReadMemoryStatus(vb::VB_TRUE);
  return result;
}

int32_t LiveNext(int16_t setBase, FrameArgs& args) {
  auto& frames = Readout();
  auto& cam = Cam();
  const auto frameNumber = static_cast<int32_t>(args.frame);
  int32_t status = 0;
  for (int32_t attempt = 1; attempt <= kMaxAttempts; ++attempt) {
    // 1: the dead-pixel tool's column pass is done: nothing is read.
    if (frames.gDetectArmed != 0 && frames.gColumnDetectStage == kColumnPassDone) {
      KGRAB::SleepLogged(100);
      Waits().DoEvents();
      return 0;
    }
    // 2, 3: the frame the camera wrote.
    bool collect = true;
    bool inFlight = false;
    status = 0;
    if (NotFastLive()) {
      int32_t polled = 0;
      // Answer 1 means ask again, up to 1001 times, with the message loop served between polls.
      // Only a final 0 leads to collecting; otherwise status stays 0 and gLiveBufferPtr keeps its
      // earlier value.
      for (int32_t polls = 0; polls < kMaxWritePolls; ++polls) {
        polled = Request(setBase, REQ_READ_STATUS_Z1);
        Waits().DoEvents();
        if (polled != 1) break;
      }
      collect = polled == 0;
    }
    if (collect) {
      status = GrabFrame(GRAB_GET_STATUS_WAIT, Device(), kSiteNextCollect);
      // Asked to stop while the frame was awaited: nothing is collected, and
      // the status counts as 0 (no failure); the grab stays in flight.
      const bool stopped = status == GRAB_STILL_RUNNING;
      if (stopped) status = 0;
      // The time-out code alone does not tell whether the grab has ended, so the grabber is asked;
      // a grab still running must not be followed by another start.
      inFlight = stopped || (status == kLiveFrameTimedOut && GrabInFlight(Device()));
      // Events are handled before the buffer is taken, and a busy camera set-up holds the loop
      // here, ahead of the next grab.
      Waits().DoEvents();
      while (Setup().CameraSetupBusy()) Waits().DoEvents();
      if (status != 0 || stopped) {
        // With 0 here the frame steps below are passed over and nothing new is shown.
        frames.gLiveBufferPtr = 0;
      } else if (frames.gSkipNextLive != 0) {
        // Works once, and only a frame collected without error uses it up; a failed grab leaves
        // the request standing.
        frames.gSkipNextLive = vb::VB_FALSE;
        frames.gLiveBufferPtr = 0;
      } else {
        frames.gLiveBufferPtr = GetGrabBuffer(Device(), 0, 0);
      }
    }
    // 4: the next grab; a grab given up on is still in flight and stands
    // for it.
    if (NotFastLive()) Request(setBase, REQ_SET_ADDRESS_PAIR);
    if (!inFlight) GrabFrame(GRAB_NOWAIT, Device(), kSiteNextGrab);
    cam.gGrabPending = vb::VB_TRUE;
    frames.gPrefetchFrame = 0;
    if (NotFastLive()) Request(setBase, REQ_WRITE_CONTROL1);
    // 5 to 9: the frame.
    const intptr_t buffer = frames.gLiveBufferPtr;
    // The reconnect flag is tested besides the pointer, because an address from before a reconnect
    // must not be read.
    if (buffer != 0 && frames.gbolGrabberReconnected == 0) {
      TakeFrameInputs(setBase, buffer);
      if (cam.gLayoutFromNextFrame != 0 && status == 0) {
        const int32_t stored = StoreLiveStartTime(setBase, buffer);
        // The request's result goes to the status display only; the caller gets 0. A pending live
        // restart suppresses the display.
        if (frames.gbolLiveRestart == 0) SetStatusPending(stored);
        return 0;
      }
      const int32_t flags = App().gLogFlags;
      if ((flags & (LOG_GRAB | LOG_DEBUG)) != 0) {
        const auto iif = ReadIif(buffer);
        // Low byte first: 0x34 in byte 4 and 0x12 in byte 5 give 0x1234.
        const auto counter = static_cast<int32_t>(iif[4] | iif[5] << 8);
        KGRAB::WriteLogEntry("live read,  IIF framecounter: " + vb::Hex32(counter) +
                                 ",  IIF timestamp: " + vb::Hex32(static_cast<int32_t>(IifWord(iif, 8))),
                             flags & LOG_GRAB, kLogCounterFrame, App().gstrLogFile, 0);
      }
      if (frames.gbolXHair != 0) SkipQuietly([&] { Xhair::ShowXhair(buffer); });
      std::string dump;
      if (ServiceItem(kItemShowIif)) dump = IIFToHexText(buffer, 1);
      // Goes back through the dispatcher, with the buffer's address in the place of a frame
      // number, and ends in ShowBuffer.
      ReadAndShowFrame(buffer, FC_SHOW_BUFFER, "", dump);
      CheckImageMarker(setBase, buffer, frameNumber);
      CheckPatternMarker(buffer, frameNumber);
    }
    // After lost packages the next round collects the grab started above; the third loss is
    // returned as -204.
    if (status != kPackagesLost) break;
  }
  if (frames.gbolLiveRestart == 0) SetStatusPending(status);
  return status;
}

}  // namespace CamControl
