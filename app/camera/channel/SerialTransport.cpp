#include "channel/SerialTransport.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>

#include "AppState.h"
#include "CamState.h"
#include "CommControl.h"
#include "channel/WaitService.h"
#include "defaults/StatusIndicators.h"
#include "flat/FlatApis.h"
#include "forms/MessageBox.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "state/CameraAccessLock.h"
#include "texts/Formatting.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace CamControl {

namespace {

constexpr int32_t kLineMask = LOG_CAMERA | LOG_DEBUG;    // 0x201
constexpr int32_t kSerialMask = LOG_SERIAL | LOG_DEBUG;  // 0x208
constexpr uint32_t kWriteTimeoutMs = 200;
constexpr uint32_t kByteTimeoutMs = 500;
constexpr int16_t kEchoCheckItem = 15;  // "check Kestra5 echo on serial write"
const char* const kComSettings = "19200,N,8,1";

// A line of the channel: built when LOG_CAMERA or LOG_DEBUG is set, or for a
// failed call when LOG_ERROR is; true when it was built.
bool ChannelLog(const std::string& text, bool failed, int32_t request, int32_t showMessage = 0) {
  const int32_t flags = App().gLogFlags;
  bool build = (flags & kLineMask) != 0;
  int32_t category = (flags & LOG_CAMERA) != 0 ? LOG_CAMERA : 0;
  if (failed && (flags & LOG_ERROR) != 0) {
    build = true;
    category |= LOG_ERROR;
  }
  if (build) KGRAB::WriteLogEntry(text, category, request, App().gstrLogFile, showMessage);
  return build;
}

// The text itself, when no line of the channel was built and LOG_SERIAL or
// LOG_DEBUG is set.
void SerialTextLog(const std::string& text, bool lineBuilt, int32_t request) {
  if (!lineBuilt && (App().gLogFlags & kSerialMask) != 0) {
    KGRAB::WriteLogEntry(text, LOG_SERIAL, request, App().gstrLogFile, 0);
  }
}

bool MirrorMode() { return (App().gLogFlags & FLAG_SERIAL_MIRROR) != 0; }

// What a tapping comm control has received: read until a read returns
// nothing and three ticks of tmrTestRx have passed.
std::string CollectTap(qv::platform::CommControl& comm) {
  auto& cam = Cam();
  std::string collected = comm.Input();
  if (cam.block.bolMirrorPortsOpen == 0) return collected;  // tmrTestRx is not running
  cam.gTestRxTicks = 0;
  for (;;) {
    std::string more = comm.Input();
    if (!more.empty()) {
      collected += more;
      continue;
    }
    Waits().DoEvents();
    if (cam.gTestRxTicks >= 3) break;
  }
  return collected;
}

int32_t OpenComPort(qv::platform::CommControl& comm, int16_t port) {
  // The requests open their port at every call: a port already open on
  // that number keeps its line and only takes the settings again.
  if (comm.PortOpen() && comm.CommPort() == port) {
    comm.SetSettings(kComSettings);
    comm.SetInputLen(0);
    return 0;
  }
  bool ok = comm.SetCommPort(port) && comm.SetSettings(kComSettings);
  comm.SetInputLen(0);
  ok = ok && comm.SetPortOpen(true);
  int32_t result = 0;
  if (!ok) {
    KGRAB::ShowMsgBox("Com" + std::to_string(port) + ": " + comm.LastError().description, KGRAB::vbExclamation,
                      LangText(13));
    result = -1;
  }
  comm.SetPortOpen(true);  // told once more; its error is not looked at
  return result;
}

// A read or write of the Camera Link serial library (SerBridge).
using SerialCall = int32_t (*)(void*, char*, uint32_t*, uint32_t);

// The library's function, bound here on the user-interface thread (the
// binder is not shared with other threads); null when it is missing.
SerialCall BindSerial(const char* name) {
  try {
    return reinterpret_cast<SerialCall>(FlatApis::Bind("SerBridge", name));
  } catch (const vb::VbError&) {
    return nullptr;
  }
}

// One byte after another on the Camera Link channel, 500 ms each, until
// `count` came, one did not, or the library failed. The library waits for
// each byte: the calls run through the wait service, which keeps the
// message loop running meanwhile. A loop asked to end meanwhile stops
// waiting for them: then nothing came (-1).
std::string ReadCameraLinkBytes(int32_t count, int32_t& resultCode) {
  const SerialCall read = BindSerial("clSerialReadStdCall");
  if (read == nullptr) {
    resultCode = -1;
    return {};
  }
  void* const ref = Cam().gSerialRef;
  struct Outcome {
    std::string received;
    int32_t failure = 0;
  };
  const auto outcome = std::make_shared<Outcome>();
  const bool ended = Waits().RunBlocking(
      [outcome, read, ref, count] {
        for (int32_t i = 0; i < count; ++i) {
          char byte = 0;
          uint32_t got = 1;
          const int32_t rc = read(ref, &byte, &got, kByteTimeoutMs);
          if (rc < 0) {
            outcome->failure = rc;
            break;
          }
          if (got == 0) break;
          outcome->received.push_back(byte);
        }
      },
      true);
  if (!ended) {
    resultCode = -1;
    return {};
  }
  std::string received = std::move(outcome->received);
  if (outcome->failure < 0) resultCode = outcome->failure;
  if (!received.empty()) {
    resultCode = 0;
  } else if (resultCode == 0) {
    resultCode = -1;
  }
  return received;
}

// The library's write of `bytes` through the wait service: its result and
// the bytes written; -1 and none when the loop that waits was asked to end
// first.
int32_t WriteCameraLink(SerialCall write, std::vector<char> bytes, uint32_t& count) {
  void* const ref = Cam().gSerialRef;
  struct Outcome {
    int32_t rc = -1;
    uint32_t count = 0;
  };
  const auto outcome = std::make_shared<Outcome>();
  outcome->count = count;
  const bool ended = Waits().RunBlocking(
      [outcome, write, ref, data = std::move(bytes)]() mutable {
        outcome->rc = write(ref, data.data(), &outcome->count, kWriteTimeoutMs);
      },
      true);
  if (!ended) {
    count = 0;
    return -1;
  }
  count = outcome->count;
  return outcome->rc;
}

// The COM-port read loop: until the mode's end or a tick of tmrRX after
// count x 4 + 100 ms; `take` gives what has arrived since the last call, at
// most the characters still missing of a fixed length (0: no limit), so
// that a reply that follows at once stays for the next read.
template <typename Take>
std::string ReadWithinTimeout(int16_t mode, int32_t count, Take take) {
  auto& cam = Cam();
  const int32_t interval = count * 4 + 100;
  cam.gRxTimerTicks = 0;
  Waits().SetTimer(WaitService::TMR_RX, interval, true);
  std::string answer;
  do {
    Waits().DoEvents();
    const int32_t missing = count - static_cast<int32_t>(answer.size());
    answer += take(mode == READ_COUNT && missing > 0 ? missing : 0);
    if (mode == READ_UNTIL_LINE_END && answer.find_first_of("\r\n") != std::string::npos) break;
    if (mode == READ_COUNT && answer.size() == static_cast<size_t>(count)) break;
  } while (cam.gRxTimerTicks < 1);
  Waits().SetTimer(WaitService::TMR_RX, interval, false);
  return answer;
}

// What the command comm control has received, at most `limit` characters
// (0: all), the rest kept for the next read.
std::string TakeComInput(int32_t limit) {
  auto& comm = Main().CommandComm();
  comm.SetInputLen(static_cast<int16_t>(limit > 32767 ? 32767 : limit));
  std::string taken = comm.Input();
  comm.SetInputLen(0);
  return taken;
}

bool IsComPort(int16_t port) { return port == PORT_COM1 || port == PORT_COM2; }

// A binary read on a COM port: `count` bytes within count x 4 + 100 ms,
// what follows them left for the next read. resultCode 0 when at least one
// byte came, else -1 (as on the Camera Link channel).
std::string ReadComBytes(int32_t count, int32_t& resultCode) {
  std::string received = ReadWithinTimeout(READ_COUNT, count, TakeComInput);
  resultCode = received.empty() ? -1 : 0;
  return received;
}

std::string HexBytes(const uint8_t* bytes, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += KGRAB::FormatHexPadded2(bytes[i], 2) + " ";
  return text;
}

}  // namespace

int32_t OpenSerialPort(int16_t port) {
  if (port == PORT_COM1 || port == PORT_COM2) return OpenComPort(Main().CommandComm(), port);
  if (port == PORT_FRAME_GRABBER) {
    try {
      FlatApis::kgrab_SerComm(0, 0);
    } catch (const vb::VbError&) {
    }
    Cam().gRxTimerTicks = 0;
    Waits().SetTimer(WaitService::TMR_RX, 100, true);
    while (Cam().gRxTimerTicks < 1) Waits().DoEvents();
  }
  return 0;
}

int32_t OpenMirrorPort(int16_t port) { return OpenComPort(Main().MirrorComm(), port); }

int32_t SendString(int16_t port, const std::string& text, int32_t request) {
  auto& cam = Cam();
  if (text.size() > 3 && text.compare(0, 3, ":R2") == 0 && text[3] >= '1' && text[3] <= '3') {
    KGRAB::ShowMsgBox("try to send wrong basepointer", KGRAB::vbOKOnly, "");
  }
  cam.gstrLastSent = text;
  int32_t result = 0;
  bool failed = false;
  if (port == PORT_COM1 || port == PORT_COM2) {
    Main().CommandComm().SetOutput(text);
  } else if (port == PORT_CAMERA_LINK || port == PORT_FRAME_GRABBER) {
    if (MirrorMode() && cam.block.bolMirrorPortsOpen == 0) {
      cam.block.bolMirrorPortsOpen = -1;
      OpenSerialPort(PORT_COM1);
      OpenMirrorPort(PORT_COM2);
      Waits().SetTimer(WaitService::TMR_TEST_RX, 10, true);
    }
    result = WriteSerial(text, request);
    if (App().gaServiceMenuState[kEchoCheckItem] != 0) {
      int32_t count = static_cast<int32_t>(text.size());
      int32_t code = 0;
      const std::string echo = ReadSerial(port, READ_COUNT, count, code, request);
      if (echo != text || code < 0) {
        failed = true;
        ChannelLog("an KESTRA gesendet>" + text + "< angekommen" + vb::Str(count) + " chars: >" + echo +
                       "<, Rc =" + vb::Str(code),
                   true, request);
      }
    }
    if (MirrorMode()) {
      auto& tap = Main().CommandComm();
      const std::string collected = CollectTap(tap);
      if (collected != text) {
        failed = true;
        ChannelLog("an qk755x gesendet: " + text + " angekommen: " + collected, true, request);
      }
      tap.Input();
    }
  }
  if (failed) result = -1;
  cam.gLastSerialError = vb::ToVbBool(result != 0);
  return result;
}

int32_t SendLocked(int16_t port, const std::string& text, int32_t request) {
  CameraAccessLock(LOCK_ENTER, LOCK_OWNER_LOCKED_SEND);
  const int32_t result = SendString(port, text, request);
  CameraAccessLock(LOCK_LEAVE, LOCK_OWNER_LOCKED_SEND);
  return result;
}

int32_t WriteSerial(const std::string& text, int32_t request) {
  std::vector<char> bytes(text.begin(), text.end());
  bytes.resize(text.size() + 100, '\0');
  uint32_t count = static_cast<uint32_t>(text.size());
  ChannelLog("calling WriteSerial, Count =" + vb::Str(count) + " >" + text + "<", false, request);
  if (!Frames().IsGrabberOpen()) {
    ChannelLog("no action in WriteSerial, hpxgbit not open", true, request);
    return -2;
  }
  int32_t rc = -1;
  if (const SerialCall write = BindSerial("clSerialWriteStdCall")) rc = WriteCameraLink(write, std::move(bytes), count);
  const bool logged =
      ChannelLog("done WriteSerial, Count =" + vb::Str(count) + ", iRc =" + vb::Str(rc), rc != 0, request);
  SerialTextLog(text, logged, request);
  SetStatusPending(rc != 0 ? vb::VB_TRUE : vb::VB_FALSE);
  return rc;
}

int32_t WriteSerialByteArray(std::vector<uint8_t>& bytes, int32_t& count, int32_t number) {
  const size_t shown = count < 0 ? 0 : std::min(bytes.size(), static_cast<size_t>(count));
  ChannelLog("calling WriteSerialByteArray, Count =" + vb::Str(count) + " >" + vb::Hex32(number) +
                 "H: " + HexBytes(bytes.data(), shown) + "<",
             false, 0);
  uint32_t written = static_cast<uint32_t>(shown);
  int32_t rc = 0;
  if (IsComPort(Cam().gCommandPort)) {
    // On a COM port the bytes go out through the command comm control.
    const std::string text(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(shown));
    if (!Main().CommandComm().SetOutput(text)) {
      rc = -1;
      written = 0;
    }
  } else {
    if (!Frames().IsGrabberOpen()) {
      ChannelLog("no action in WriteSerialByteArray, hpxgbit not open", true, 0);
      return -2;
    }
    rc = -1;
    if (const SerialCall write = BindSerial("clSerialWriteStdCall")) {
      std::vector<char> data(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(shown));
      data.push_back('\0');  // never an empty buffer
      rc = WriteCameraLink(write, std::move(data), written);
    }
  }
  count = static_cast<int32_t>(written);
  ChannelLog("done WriteSerialByteArray, Count =" + vb::Str(count) + ", iRc =" + vb::Str(rc), rc != 0, 0);
  SetStatusPending(rc);
  return rc;
}

std::string ReadSerial(int16_t port, int16_t mode, int32_t& count, int32_t& resultCode, int32_t request) {
  auto& cam = Cam();
  resultCode = 0;
  std::string answer;
  if (port == PORT_CAMERA_LINK) {
    std::string collected;
    if (MirrorMode()) collected = CollectTap(Main().MirrorComm());
    ChannelLog("calling ReadSerial, Count =" + vb::Str(count), false, request);
    if (!Frames().IsGrabberOpen()) {
      resultCode = -2;
      count = 0;
      cam.gLastSerialError = vb::VB_TRUE;
      return "";
    }
    answer = ReadCameraLinkBytes(count, resultCode);
    if (MirrorMode() && answer != collected) {
      KGRAB::WriteLogEntry("von qk755x empfangen giga: " + answer + " com2: " + collected, -1, request,
                           App().gstrLogFile, 0);
      Main().MirrorComm().Input();
    }
    std::string line =
        "done ReadSerial, Count =" + vb::Str(count) + " iRc =" + vb::Str(resultCode) + " >" + answer + "<";
    if (resultCode != 0) line += " (vorher gesendet: >" + cam.gstrLastSent + "<) ";
    const bool logged = ChannelLog(line, resultCode != 0, request, resultCode);
    SerialTextLog(answer, logged, request);
    count = static_cast<int32_t>(answer.size());
    cam.gstrLastSent.clear();
  } else if (IsComPort(port)) {
    answer = ReadWithinTimeout(mode, count, TakeComInput);
  } else if (port == PORT_FRAME_GRABBER) {
    try {
      FlatApis::Bind("kgrabd32", "kgrab_SerComm");
      answer = ReadWithinTimeout(mode, count, [](int32_t limit) {
        std::string bytes;
        while ((limit == 0 || static_cast<int32_t>(bytes.size()) < limit) && (FlatApis::kgrab_SerComm(3, 0) & 1) != 0)
          bytes.push_back(static_cast<char>(FlatApis::kgrab_SerComm(1, 0)));
        return bytes;
      });
    } catch (const vb::VbError&) {
      answer.clear();
      resultCode = -1;
    }
  }
  cam.gLastSerialError = vb::ToVbBool(resultCode != 0);
  return answer;
}

int16_t ReadSerialByteArray(std::vector<uint8_t>& bytes, int16_t, int32_t count, int32_t& resultCode, int32_t request) {
  auto& cam = Cam();
  resultCode = 0;
  bytes.assign(count < 0 ? 1 : static_cast<size_t>(count) + 1, 0);
  ChannelLog("calling ReadSerialByteArray, Count =" + vb::Str(count), false, request);
  std::string received;
  if (IsComPort(cam.gCommandPort)) {
    received = ReadComBytes(count, resultCode);
  } else {
    if (!Frames().IsGrabberOpen()) {
      resultCode = -2;
      ChannelLog("no action in ReadSerialByteArray, hpxgbit not open", true, request);
      cam.gLastSerialError = vb::VB_TRUE;
      return 0;
    }
    received = ReadCameraLinkBytes(count, resultCode);
  }
  std::copy(received.begin(), received.end(), bytes.begin());
  std::string line = "done ReadSerialByteArray";
  if (resultCode != 0) line += " (vorher gesendet: >" + cam.gstrLastSent + "<) ";
  line += ", Count =" + vb::Str(count) + " iRc =" + vb::Str(resultCode) +
          " >(hex): " + HexBytes(bytes.data(), received.size()) + "<";
  ChannelLog(line, resultCode != 0, request, resultCode);
  cam.gstrLastSent.clear();
  cam.gLastSerialError = vb::ToVbBool(resultCode != 0);
  return static_cast<int16_t>(received.size());
}

}  // namespace CamControl
