/*
 * Runs one camera request from start to end. RemoteCamera takes the access lock and the busy flag,
 * opens the port, computes register values, lets RunBranch fill the command list or talk to the
 * camera directly, sends the list, runs the tail and reports a failure. RequestCall carries
 * status, list and values through these steps; Cam() and App() hold what outlives the call. The
 * values must exist before the branch builds commands from them, and the tail's queries come after
 * the list is sent. Each step before the tail goes through RunStep, so a fault there skips that
 * step and the rest still runs.
 */
#include "requests/RemoteCamera.h"
#include "requests/RequestObserver.h"

#include "AppState.h"
#include "CamState.h"
#include "channel/SerialTransport.h"
#include "channel/WaitService.h"
#include "commands/ReplyParsing.h"
#include "defaults/MemoryAddress.h"
#include "defaults/RegisterTables.h"
#include "forms/MessageBox.h"
#include "ident/NameBlock.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"
#include "memory/MemoryRequest.h"
#include "requests/RequestCall.h"
#include "state/CameraAccessLock.h"
#include "texts/Formatting.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace CamControl {

namespace {

constexpr int32_t kErrorReceiveMask = LOG_CAMERA | LOG_DEBUG | LOG_ERROR;  // 0xA01

void Log(const std::string& text, int32_t category = LOG_ALWAYS, int32_t counter = 0) {
  KGRAB::WriteLogEntry(text, category, counter, App().gstrLogFile, 0);
}

std::string Hex(int32_t value, int16_t width) { return KGRAB::FormatHexPadded3(value, width); }

// Decides two things here: whether register 1 is queried after a settings write, and whether
// standby sends ":k" before reading the port.
bool IsNewerSet() {
  const int32_t type = Cam().CamVers.CameraType;
  return type == CAMTYPE_KESTRA6 || type == CAMTYPE_KESTRA7;
}

double Par(const RequestCall& call, int row) { return App().gaCamPar(call.set, row); }

// Runs another request inside the current one, on the same parameter set. The outer request
// already holds gRequestBusy at 1, so without the bypass the nested call would show the busy box
// and return -1.
int32_t Nested(const RequestCall& call, int16_t port, int32_t request, int32_t argument = 0) {
  return RemoteCamera(call.set, port, request, vb::VB_TRUE, argument);
}

// -1 marks a character that is no hex digit; SendCommandList then leaves the register shadow
// alone.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Request 301: the memory, the command list built, a new identification,
// the read address, the information text 0 (types 1 to 5) and the 90 ms
// tick; the list follows. The memory's ":R1" carries the geometry that the
// caller's read address and memory set-up gave the address word; the
// identification clears it in the host's word and the read address puts
// it back. The identification also loads the camera type's default
// registers into set 1 of the register table, while the camera keeps the
// ones the forms and this list wrote: set 1 is kept as it was.
void RunWriteSettings(RequestCall& call) {
  auto& cam = Cam();
  RunStep(call, "memory set-up", [&] { DoMemoryRequest(call.set, cam.gCommandPort, REQ_SETUP_MEMORY_FULL); });
  RunStep(call, "command list", [&] { BuildSettingsList(call); });
  if ((App().gLogFlags & LOG_CAMERA_REQUEST) != 0) {
    Log("RemoteCamera (): Breite = " + vb::Str(Par(call, CP_LineLen)) + " / Höhe = " + vb::Str(Par(call, CP_NumLin)),
        LOG_CAMERA_REQUEST);
  }
  // The identification below is called without the bypass, so a flag still at 1 would make it
  // refuse and return -1.
  cam.gRequestBusy = 0;
  const auto registers = cam.block.aintRegisterTable[0];
  call.status = RemoteCamera(call.set, call.port, REQ_IDENTIFY_CAMERA, vb::VB_FALSE, 0);
  cam.block.aintRegisterTable[0] = registers;
  RunStep(call, "read address",
          [&] { SetReadAddress(vb::CLng(Par(call, CP_NumLin)), vb::CLng(Par(call, CP_LineLen))); });
  bool waitTick = true;
  if (cam.CamVers.CameraType >= CAMTYPE_KESTRA1 && cam.CamVers.CameraType <= CAMTYPE_KESTRA5) {
    bool answered = false;
    // Asked once, read up to three times. Without an answer the 90 ms tick is left out, but the
    // list is still sent afterwards.
    if (SendString(call.port, ":I0", call.request) == 0) {
      for (int read = 0; read < 3 && !answered; ++read) {
        int32_t count = 16, code = 0;
        answered = !ReadSerial(call.port, READ_COUNT, count, code, call.request).empty();
      }
    }
    if (!answered) {
      call.status = -1;
      waitTick = false;
    }
  }
  if (waitTick) WaitRxTick(90);
  // On this port a further tick follows and tmrRX stays enabled, unlike after the other waits
  // here.
  if (call.port == PORT_FRAME_GRABBER) WaitRxTick(100, true);
}

// After the list of types 6 and 7: register 1 read back with ":m1?".
void QueryRegister1(RequestCall& call) {
  const std::string query = BuildSettingsQuery(1);
  SendString(call.port, query, call.request);
  int32_t count = 8, code = 0;
  const std::string answer = ReadSerial(call.port, READ_COUNT, count, code, call.request);
  // Eight hex digits make one 32-bit word. An answer of another length leaves the stored register
  // 1 as it was; the test-mode request builds its word from that stored value.
  if (answer.size() == 8) {
    Cam().gaVymarRegisters[1] = HexToLong(answer, 1, 8);
  } else if ((App().gLogFlags & kErrorReceiveMask) != 0) {
    Log("error receive " + query + " response: >" + answer + "<,", LOG_ALWAYS, 200);
  }
}

// The answer polls after 308, 309, 311 and 315: argument + 1 rounds of a
// 200 ms wait and (but for 309) ":v"; the first answer ends them.
void PollCamera(RequestCall& call) {
  const int16_t rounds = vb::CheckedInteger(call.argument);
  // Argument 0 gives one round, 2 gives three, a negative one none. The counter is wider than the
  // limit, so even a limit of 32767 ends the loop.
  for (int32_t round = 0; round <= rounds; ++round) {
    WaitRxTick(200);
    if (call.request == REQ_LOAD_FACTORY_SETTINGS) continue;
    SendString(call.port, ":v", call.request);
    int32_t count = 34, code = 0;
    if (ReadSerial(call.port, READ_COUNT, count, code, call.request).empty()) continue;
    if (call.request == REQ_RESET_CAMERA) SendString(Cam().gCommandPort, ":AN", call.request);
    break;
  }
}

// Request 340: port a read with ":?par" (up to three tries), the standby
// bit set, written back with ":?paw".
void RunSetStandby(RequestCall& call) {
  auto& cam = Cam();
  std::string answer;
  bool answered = false;
  for (int attempt = 0; attempt < 3 && !answered; ++attempt) {
    int32_t count = 2, code = 0;
    // Drops leftover input, which would otherwise be taken for the port value.
    ReadSerial(call.port, READ_COUNT, count, code, call.request);
    if (IsNewerSet()) call.status = Nested(call, cam.gCommandPort, REQ_SEND_K, 1);
    SendString(call.port, ":?par", call.request);
    count = 2;
    code = 0;
    answer = ReadSerial(call.port, READ_COUNT, count, code, call.request);
    answered = !answer.empty() && code == 0;
  }
  if (!answered) {
    answer.clear();
    call.status = -1;
    const std::string text = "Error direct reading port a : >" + answer + "<";
    Log(text);
    KGRAB::ShowMsgBox(text, KGRAB::vbCritical, "");
    return;
  }
  // An answer "05" becomes 0x05 | 0x80 = 0x85 and is queued as ":?paw85"; the other seven bits go
  // back as read.
  RunStep(call, "port a", [&] { call.list.Add(":?paw" + Hex(HexToLong(answer, 1, 2) | 0x80, 2)); });
}

// Does the request's own part before the list is sent. Simple requests queue one command; others
// call a reader or nest further requests, whose own lists go out at once. Where two are nested in
// a row, the status of the last one stands.
void RunBranch(RequestCall& call) {
  auto& cam = Cam();
  auto& app = App();
  switch (call.request) {
    case REQ_READ_WORKING_SET:
      RunReadWorkingSet(call);
      break;
    case REQ_WRITE_SETTINGS:
      RunWriteSettings(call);
      break;
    case REQ_IDENTIFY_CAMERA:
      RunIdentifyCamera(call);
      break;
    case REQ_WRITE_WORKING_SET:
      break;  // the block is sent in place of the list
    case REQ_READ_NAME:
      RunReadName(call);
      break;
    case REQ_STORE_SETTINGS:
      KGRAB::SleepLogged(30);
      call.list.Add(":pc");
      cam.block.bolSettingsStored = vb::VB_TRUE;
      break;
    case REQ_LOAD_FACTORY_SETTINGS:
      call.list.Add(":fc");
      break;
    case REQ_STORE_IF_CHANGED:
      if (cam.block.bolSettingsStored != 0) call.status = Nested(call, call.port, REQ_STORE_SETTINGS, 0);
      break;
    case REQ_RESET_CAMERA:
      call.list.Add(":c");
      break;
    case REQ_PROFILE_PR30:
      call.list.Add(":pR30");
      break;
    case REQ_SELECT_PROFILE:
      RunStep(call, "profile", [&] { call.list.Add(":pr" + Hex(call.argument, 1)); });
      break;
    case REQ_PROFILE_PF:
      break;
    case REQ_STORE_PROFILE:
      call.list.Add(":pfx");
      break;
    case REQ_CLEAR_LOW_LIGHT:
      ClearLowLight(call.set);
      break;
    case REQ_SET_TRIGGER_SOURCE:
      call.status = Nested(call, call.port, REQ_SET_MODE);
      if (cam.CamVers.CameraType == CAMTYPE_KESTRA7 && Par(call, CP_Glintra_active) == 1)
        call.status = Nested(call, call.port, REQ_SET_TRIGGER_VYMAR_C);
      break;
    case REQ_RETRIGGER:
      // Sends the trigger source twice, first with the active parameter at 0, then at 1. Each
      // nested call builds its commands from gaCamPar when it runs, so the parameter has to change
      // before the call. On type 7 the trigger-line command goes out only in the second round.
      if (Par(call, CP_Glintra_active) == 1) {
        app.gaCamPar(call.set, CP_Glintra_active) = 0;
        call.status = Nested(call, call.port, REQ_SET_TRIGGER_SOURCE);
        app.gaCamPar(call.set, CP_Glintra_active) = 1;
        call.status = Nested(call, call.port, REQ_SET_TRIGGER_SOURCE);
      }
      break;
    case REQ_SET_STANDBY:
      RunSetStandby(call);
      break;
    case REQ_SEND_K:
      RunStep(call, "command", [&] { call.list.Add(":k" + Hex(call.argument, 1)); });
      break;
    case REQ_SEND_L:
      RunStep(call, "command", [&] { call.list.Add(":l" + Hex(call.argument, 1)); });
      break;
    case REQ_START_SD_WRITING:
      call.list.Add(":?s");
      break;
    case REQ_SET_POWER_ON_RECORDING:
      RunStep(call, "command", [&] { call.list.Add(":x" + Hex(call.argument, 2)); });
      break;
    case REQ_SET_R3C:
      RunStep(call, "command", [&] { call.list.Add(":R3C" + Hex(call.argument, 7)); });
      break;
    default:
      // The result can be ignored: a request without commands leaves the list empty and ends with
      // status 0.
      if (call.request >= REQ_SET_GAIN && call.request <= REQ_SET_TRIGGER_VYMAR_C) BuildSettingsList(call);
      break;
  }
}

// Runs after the list whatever its status was, and does not change call.status.
void RunTail(RequestCall& call) {
  switch (call.request) {
    case REQ_WRITE_SETTINGS:
      if (IsNewerSet()) RunStep(call, "register 1 query", [&] { QueryRegister1(call); });
      break;
    case REQ_STORE_SETTINGS:
    case REQ_LOAD_FACTORY_SETTINGS:
    case REQ_RESET_CAMERA:
    case REQ_STORE_PROFILE:
      RunStep(call, "answer polls", [&] { PollCamera(call); });
      break;
    case REQ_SELECT_PROFILE:
      KGRAB::SleepLogged(20);
      break;
    default:
      break;
  }
}

// Fills call.values for the branch. `r6` is computed for every request, `rf` and the gain values
// only where RequestNeedsGainValues asks for them; otherwise they keep their initial content.
void ComputeValues(RequestCall& call) {
  RequestValues& v = call.values;
  v.r6 = BuildModeRegister6(call.set);
  if (!RequestNeedsGainValues(call.request)) return;
  v.rf = BuildModeRegisterF(call.set);
  int16_t gain = vb::CInt(Par(call, CP_TotalGain));
  v.r7Gain = 0;
  v.gainResult = MapGainToRegisters(1, gain, v.a2, v.a8, v.r7Gain, v.rf);
  v.haveRf = true;
}

}  // namespace

void LogSkippedStep(const RequestCall& call, const std::string& step, int32_t number, const char* what) {
  KGRAB::WriteLogEntry("RemoteCamera, request =" + vb::Str(call.request) + ": step \"" + step +
                           "\" skipped after run-time error" + vb::Str(number) + " (" + what + ")",
                       LOG_ERROR, call.request, App().gstrLogFile, 0);
}

void WaitRxTick(int32_t intervalMs, bool leaveEnabled) {
  auto& cam = Cam();
  // Cleared before the timer starts, as a tick left from an earlier wait would end this one at
  // once.
  cam.gRxTimerTicks = 0;
  Waits().SetTimer(WaitService::TMR_RX, intervalMs, true);
  while (cam.gRxTimerTicks < 1) Waits().DoEvents();
  if (!leaveEnabled) Waits().SetTimer(WaitService::TMR_RX, intervalMs, false);
}

int32_t SendCommandList(int16_t port, const CommandList& list, int32_t request, int32_t status) {
  for (int16_t i = 0; i < list.count && i < CommandList::CAPACITY; ++i) {
    const std::string& entry = list.entries[static_cast<size_t>(i)];
    if (entry.rfind("waitMS", 0) == 0) {
      // "waitMS50" leaves "50" after its first six characters and sleeps 50 ms; the status stays
      // untouched.
      KGRAB::SleepLogged(vb::CLng(vb::Val(entry.substr(6))));
      continue;
    }
    if (entry.empty()) continue;
    // Replaces the status passed in, so a branch's earlier -1 survives only if nothing is sent.
    status = SendString(port, entry, request);
    if (entry.size() >= 3 && entry.compare(0, 2, ":r") == 0) {
      const int reg = HexDigit(entry[2]);
      // The value starts at the fourth character: ":r7012" puts 0x012 = 18 into the shadow of
      // register 7.
      if (reg >= 0) AccessRegisterShadow(0, static_cast<int16_t>(reg), static_cast<int16_t>(HexToLong(entry, 4, 3)));
    }
    if (status == -1) break;
  }
  return status;
}

int32_t RemoteCamera(int16_t set, int16_t port, int32_t request, int16_t bypassBusy, int32_t argument) {
  // Told before the checks, so refused calls are observed too.
  TellRequestObserver({false, request, set, bypassBusy, argument, 0});
  auto& cam = Cam();
  auto& app = App();
  // The lock is not taken yet, so this return needs no LOCK_LEAVE, unlike the busy refusal below.
  if (cam.CamVers.bolIdentified == 0 && request != REQ_READ_WORKING_SET && request != REQ_IDENTIFY_CAMERA) {
    Log("RemoteCamera, no action for request = " + vb::Str(request) + ", because camera type is unknown");
    return -1;
  }
  CameraAccessLock(LOCK_ENTER, LOCK_OWNER_REMOTE_CAMERA);
  if (bypassBusy == 0 && cam.gRequestBusy >= 1) {
    KGRAB::ShowMsgBox(LangText(129), KGRAB::vbExclamation, app.gstrMsgTitle);
    CameraAccessLock(LOCK_LEAVE, LOCK_OWNER_REMOTE_CAMERA);
    return -1;
  }
  // A nested request hands the flag back as it found it, so that the outer
  // request stays protected after it.
  const int16_t busyBefore = cam.gRequestBusy;
  cam.gRequestBusy = 1;

  RequestCall call;
  call.set = set;
  call.port = port;
  call.request = request;
  call.argument = argument;
  RunStep(call, "open port", [&] { OpenSerialPort(port); });
  RunStep(call, "register values", [&] { ComputeValues(call); });
  // RequestCall starts at -1. From here a request counts as done unless its branch or a send says
  // otherwise.
  call.status = 0;
  RunStep(call, "branch", [&] { RunBranch(call); });
  if (request == REQ_WRITE_WORKING_SET) {
    RunStep(call, "name block", [&] {
      std::vector<uint8_t> bytes;
      int32_t count = BuildWorkingSetBlock(bytes, cam.CamVers);
      call.status = WriteSerialByteArray(bytes, count, 0);
    });
  } else {
    RunStep(call, "send list", [&] { call.status = SendCommandList(port, call.list, request, call.status); });
  }
  RunTail(call);

  // A -1 brings no box while bolStandby is set; values other than -1 and -40 are returned without
  // one.
  if (!call.failureReported) {
    if (call.status == -1 && cam.CamVers.bolStandby == 0) {
      KGRAB::ShowMsgBox(LangText(128), KGRAB::vbCritical, LangText(13));
    } else if (call.status == -40) {
      KGRAB::ShowMsgBox(LangText(361), KGRAB::vbCritical, LangText(13));
    }
  }
  CameraAccessLock(LOCK_LEAVE, LOCK_OWNER_REMOTE_CAMERA);
  cam.gRequestBusy = busyBefore;
  return call.status;
}

}  // namespace CamControl
