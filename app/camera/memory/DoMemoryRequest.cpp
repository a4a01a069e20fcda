/*
 * Carries one memory request from its arguments to its result. The frame sizes are worked out
 * first, then the request table fills the call with commands and an expected reply length, and the
 * exchange sends them, reads and parses. The shared MemoryCall ties these stages together, and
 * run-time faults inside its guarded steps are logged without ending the call. Building a request
 * may run further requests, which finish their own exchange before the outer list is sent.
 */
#include "memory/MemoryRequest.h"
#include "requests/RequestObserver.h"

#include "AppState.h"
#include "CamState.h"
#include "channel/SerialTransport.h"
#include "channel/WaitService.h"
#include "commands/MemoryCommands.h"
#include "exit/ExitPath.h"
#include "forms/MessageBox.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"
#include "memory/MemoryCall.h"
#include "memory/RecordingPredicates.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/Neighbours.h"
#include "state/CameraAccessLock.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace CamControl {

namespace {

constexpr int32_t kErrorReceiveMask = LOG_CAMERA | LOG_DEBUG | LOG_ERROR;  // 0xA01

// F and S of the call's parameter set.
void Prepare(MemoryCall& call) {
  auto& cam = Cam();
  const int32_t unit = cam.gPixelsPerMemUnit;
  RunMemoryStep(call, "frame size", [&] {
    if (unit == 0) throw vb::VbError(vb::VB_ERR_DIVISION_BY_ZERO, "no memory unit");
    const int64_t pixels = static_cast<int64_t>(vb::CLng(App().gaCamPar(call.set, CP_LineLen))) *
                           vb::CLng(App().gaCamPar(call.set, CP_NumLin));
    // Rounds up, so that a partly filled unit counts: 1000 pixels with 512 per unit give (1000 +
    // 511) / 512 = 2.
    call.frameUnits = vb::CheckedLong((pixels + unit - 1) / unit);
    cam.CamVers.lngFrameUnits = call.frameUnits;
  });
  RunMemoryStep(call, "frame area", [&] {
    // S comes from the camera's field size when that is known. Otherwise a fallback is worked out
    // once and kept in gFullFrameUnits; with 512 pixels per unit it is 2560.
    if (cam.gMemInfoFieldUnits > 0) {
      call.startUnits = vb::CheckedLong(2 * static_cast<int64_t>(cam.gMemInfoFieldUnits));
    } else {
      if (cam.gFullFrameUnits <= 0) {
        if (unit == 0) throw vb::VbError(vb::VB_ERR_DIVISION_BY_ZERO, "no memory unit");
        cam.gFullFrameUnits = vb::CLng(1310720.0 / unit);
      }
      call.startUnits = cam.gFullFrameUnits;
    }
  });
}

// One 250 ms tick of tmrSerial, letting the message loop run.
void PauseOneTick() {
  auto& cam = Cam();
  // Cleared before the timer starts, as the loop below ends only when the flag is set. Other
  // handlers of the interface can run during this wait.
  cam.gSerialTimerFired = 0;
  Waits().SetTimer(WaitService::TMR_SERIAL, 250, true);
  while (cam.gSerialTimerFired == 0) Waits().DoEvents();
  Waits().SetTimer(WaitService::TMR_SERIAL, 250, false);
}

// Sends the list; the first non-zero send result ends it.
void SendList(MemoryCall& call) {
  // An empty list leaves the result the request table calculated, which is how requests without
  // commands return their value.
  if (call.list.count < 1) return;
  call.result = 0;
  for (int16_t i = 0; i < call.list.count; ++i) {
    const std::string& entry = call.list.entries[static_cast<size_t>(i)];
    if (entry.empty()) {
      PauseOneTick();
      continue;
    }
    const int32_t sent = SendString(call.port, entry, call.request);
    call.lastSent = entry;
    if (sent != 0) {
      call.result = sent;
      call.sendFailed = true;
      return;
    }
    // ParseMemoryReply compares the ":z1" answer with our address word only after this has been
    // set or while the configuration is at most 15.
    if (entry.rfind(":R1", 0) == 0) Cam().gbolAddressWordSent = true;
  }
}

std::string Number(int32_t value) { return vb::Str(value); }

// Steps 2 to 10 of an exchange: the list, the reply, the parse, and the
// retries with a reconnection between.
void Exchange(MemoryCall& call) {
  auto& app = App();
  for (int32_t attempts = 0;;) {
    call.sendFailed = false;
    SendList(call);
    // Without an expected reply there is no retry: the result is the send status, or the table's
    // value for an empty list.
    if (call.replyLength < 1) return;
    call.result = -1;
    int32_t count = call.replyLength, code = 0;
    std::string reply = ReadSerial(call.port, READ_COUNT, count, code, call.request);
    if (!call.sendFailed) {
      // This request accepts a reply of any length, so the expected length follows the received
      // one and only the read code can still fail it.
      if (call.request == REQ_READ_EXCHANGE_PARAMS) call.replyLength = count;
      if (code != 0 || count != call.replyLength) {
        if (count > 0 && (app.gLogFlags & FLAG_SERVICE) != 0) {
          KGRAB::ShowMsgBox(
              "wrong number of received characters: " + Number(count) + ", neccessary: " + Number(call.replyLength), 0,
              "");
          Waits().DoEvents();
        }
      } else {
        if (!call.text->empty()) *call.text = reply;
        call.result = 0;
        // A fault in the parser leaves the 0 set above, so the exchange then counts as successful
        // and is not repeated.
        RunMemoryStep(call, "parse", [&] { call.result = ParseMemoryReply(call, reply, count); });
        if (call.result >= 0) return;
      }
    }
    // An information text that cannot be read is not worth a reconnection: the caller gets the
    // marker text and success.
    if (call.request == REQ_READ_INFO_TEXT) {
      if (!call.text->empty()) *call.text = "invalid!invalid!";
      call.result = 0;
      return;
    }
    // The loop that waits for the answer was asked to end (Stop, the window
    // closed): no retry, and no reconnection behind an exchange given up.
    if (ExchangeAbandonAsked()) return;
    // Failures one to three lead to a reconnection, the fourth ends with -2, so the list goes out
    // at most four times.
    if (++attempts >= 4) {
      call.result = -2;
      return;
    }
    if ((app.gLogFlags & kErrorReceiveMask) != 0) {
      KGRAB::WriteLogEntry("error receive, retry number:" + Number(attempts) + ", tx: >" + call.lastSent + "<," +
                               Number(count) + " chars rx: >" + reply + "<",
                           -1, call.request, app.gstrLogFile, 0);
    }
    // Leaves with the negative result of the failed attempt.
    if (IsAbortRequested() != 0) return;
    int32_t lateCount = call.replyLength, lateCode = 0;
    // Takes in characters that arrive late, before the reconnection; neither the text nor the code
    // is used.
    ReadSerial(call.port, READ_COUNT, lateCount, lateCode, call.request);
    int32_t reconnected = 0;
    // If the step itself faults, reconnected stays 0 and the next attempt goes ahead.
    RunMemoryStep(call, "reconnect", [&] { reconnected = KGRAB::ReconnectGrabber(app.gDeviceNumber); });
    if (reconnected != 0) {
      call.result = reconnected;
      return;
    }
  }
}

}  // namespace

void LogSkippedMemoryStep(const MemoryCall& call, const std::string& step, int32_t number, const char* what) {
  KGRAB::WriteLogEntry("DoMemoryRequest, request =" + vb::Str(call.request) + ": step \"" + step +
                           "\" skipped after run-time error" + vb::Str(number) + " (" + what + ")",
                       LOG_ERROR, call.request, App().gstrLogFile, 0);
}

void CompletePendingGrab() {
  auto& cam = Cam();
  // The flag is cleared after the wait whatever the grab returned.
  if (cam.gGrabPending == 0) return;
  Frames().GrabFrame(GRAB_GET_STATUS_WAIT, App().gDeviceNumber);
  cam.gGrabPending = 0;
}

int32_t DoMemoryRequest(int16_t paramSetBase, int16_t port, int32_t request, int32_t& value1, int32_t& value2,
                        std::string& text) {
  TellRequestObserver({true, request, paramSetBase, 0, value1, value2});
  MemoryCall call;
  call.set = paramSetBase;
  call.port = port;
  call.request = request;
  call.value1 = &value1;
  call.value2 = &value2;
  call.text = &text;
  Prepare(call);
  CameraAccessLock(LOCK_ENTER, LOCK_OWNER_MEMORY_REQUEST);
  // A fault ends only the building: commands already added to the list are still sent. Requests
  // run from here enter and leave the guard under the same owner.
  RunMemoryStep(call, "request", [&] { BuildMemoryRequest(call); });
  Exchange(call);
  CameraAccessLock(LOCK_LEAVE, LOCK_OWNER_MEMORY_REQUEST);
  return call.result;
}

int32_t DoMemoryRequest(int16_t paramSetBase, int16_t port, int32_t request, int32_t value1, int32_t value2) {
  // The empty text tells the exchange not to hand back the reply, and changes to the values stay
  // in this call's copies.
  std::string text;
  return DoMemoryRequest(paramSetBase, port, request, value1, value2, text);
}

}  // namespace CamControl
