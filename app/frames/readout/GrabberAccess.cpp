#include "readout/GrabberAccess.h"

#include <cstring>
#include <memory>
#include <new>

#include "AppState.h"
#include "Clock.h"
#include "CamState.h"
#include "channel/WaitService.h"
#include "display/DisplayHelpers.h"
#include "filters/GammaCorrection.h"
#include "flat/FlatApis.h"
#include "forms/MessageBox.h"
#include "frames/FrameRanges.h"
#include "ini/IniFile.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"
#include "memory/MemoryRequest.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/Neighbours.h"
#include "neighbours/PictureView.h"
#include "neighbours/ServiceTools.h"
#include "neighbours/TriggerDialog.h"
#include "readout/FramesState.h"
#include "readout/PixelProcessing.h"
#include "readout/ReadoutSteps.h"
#include "requests/SkipOnFault.h"
#include "vb/VbError.h"
#include "vb/VbText.h"

namespace CamControl {

namespace {

constexpr int32_t kIifBytes = 108;
constexpr int32_t kRed = 255;
constexpr int32_t kGreen = 65280;

void Log(const std::string& text, int32_t category, int32_t counter) {
  KGRAB::WriteLogEntry(text, category, counter, App().gstrLogFile, 0);
}

bool Flags(int32_t mask) { return (App().gLogFlags & mask) != 0; }

// The category of the open and close lines: LOG_GRAB when that flag is set,
// else the window only.
int32_t GrabCategory() { return Flags(LOG_GRAB) ? LOG_GRAB : LOG_WINDOW_ONLY; }

std::string ModeName(int32_t mode) {
  switch (mode) {
    case GRAB_WAIT:
      return "GRAB_WAIT";
    case GRAB_NOWAIT:
      return "GRAB_NOWAIT";
    case GRAB_GET_STATUS:
      return "GET_STATUS";
    case GRAB_GET_STATUS_WAIT:
      return "GET_STATUS_WAIT";
    default:
      return "kommando = " + vb::Str(mode);
  }
}

// The open's and the close's second line: with LOG_GRAB or LOG_DEBUG, or a
// failure while LOG_ERROR is set.
void LogDone(const std::string& text, int32_t rc, int32_t counter) {
  const bool failed = rc != 0 && Flags(LOG_ERROR);
  if (!Flags(LOG_GRAB | LOG_DEBUG) && !failed) return;
  Log(text + ", lngRC = " + vb::Str(rc), GrabCategory() | (failed ? LOG_ERROR : 0), counter);
}

constexpr int32_t kGrabTimedOut = -50;
constexpr int32_t kDefaultTimeoutMs = 500;
constexpr int32_t kVymarTimeoutMs = 1500;

enum class GrabEnd { ENDED, STOPPED, LATE };

// The live loop's own limit of a grab wait; 0 outside the live loop, whose
// waits (a recorded frame read back, a reconnection's first live frame, the
// recording's waits) last until the library ends the grab by its network
// time-outs, yielding all the while.
int32_t GrabWaitLimitMs() {
  if (App().gbolLiveLoopActive == 0) return 0;
  const int32_t set = Readout().grabWaitLimitMs;
  if (set > 0) return set;
  const int32_t type = Cam().CamVers.CameraType;
  return 2 * (type == 6 || type == 7 ? kVymarTimeoutMs : kDefaultTimeoutMs);
}

// Yields until the grab in flight has ended (at once when none runs), the
// loop that waits is asked to end, or the wait limit (when there is one)
// has passed. The library is asked with GET_STATUS, which never waits for
// the grab; it is not asked while a camera exchange runs on its thread
// (the library's gate, held by the exchange, would hold this thread too).
GrabEnd AwaitGrabEnd(int32_t device) {
  const AppState& app = App();
  const int16_t action = app.gActionState;
  const bool windowOpen = app.gbolfrmMainLoaded != 0;
  const uint64_t limit = static_cast<uint64_t>(GrabWaitLimitMs()) * 1000;
  const uint64_t start = qv::platform::MonotonicMicroseconds();
  for (;;) {
    if (!Waits().CallInFlight() && FlatApis::kgrab_grab(GRAB_GET_STATUS, device) != GRAB_STILL_RUNNING) {
      return GrabEnd::ENDED;
    }
    if (app.gActionState != action || (windowOpen && app.gbolfrmMainLoaded == 0)) return GrabEnd::STOPPED;
    if (limit > 0 && qv::platform::MonotonicMicroseconds() - start >= limit) return GrabEnd::LATE;
    Waits().DoEvents();
  }
}

// kgrab_grab for the modes whose library call would wait: only once the
// grab in flight has ended.
int32_t GrabWhenEnded(int32_t mode, int32_t device) {
  if (mode == GRAB_GET_STATUS_WAIT || mode == GRAB_NOWAIT) {
    switch (AwaitGrabEnd(device)) {
      case GrabEnd::STOPPED:
        return GRAB_STILL_RUNNING;
      case GrabEnd::LATE:
        return kGrabTimedOut;
      case GrabEnd::ENDED:
        break;
    }
  }
  return FlatApis::kgrab_grab(mode, device);
}

}  // namespace

int32_t OpenGrabber(const std::string& openString, int32_t device, int32_t logCounter) {
  auto& frames = Readout();
  std::string mac;
  bool taken = true;
  try {
    mac = IniFile::ReadCameraMAC();
    if (!mac.empty()) taken = IniFile::CameraMutex(IniFile::CAMERA_LOCK_TAKE, mac) != 0;
  } catch (const vb::VbError& e) {
    // Without the mutex library no lock can be taken.
    Log("OpenGrabber: runtime-error " + vb::Str(e.Number()) + ", " + e.what(), LOG_ALWAYS, logCounter);
    taken = false;
  }
  if (!taken) {
    Log("NO kgrab_open(" + openString + ",...)" + " because camera with MAC-address " + mac + " already in use",
        GrabCategory(), logCounter);
    frames.gKgrabOpenResult = -500;
    return -500;
  }
  Log("calling now kgrab_open(" + openString + ",...)", GrabCategory(), logCounter);
  int32_t rc = -1;
  try {
    // The open connects the interface and waits for its answers: off the
    // window thread, which keeps answering meanwhile.
    // A loop asked to end meanwhile (Stop during a reconnection in live)
    // stops waiting for it: the grabber counts as not open, and the next
    // call to the library waits for the open's end.
    const auto open = reinterpret_cast<int32_t (*)(const char*, int32_t)>(FlatApis::Bind("HpxGBit", "kgrab_open"));
    const auto result = std::make_shared<int32_t>(-1);
    if (Waits().RunBlocking([open, result, text = openString, device] { *result = open(text.c_str(), device); },
                            true)) {
      rc = *result;
    }
  } catch (const vb::VbError& e) {
    Log("OpenGrabber: runtime-error " + vb::Str(e.Number()) + ", " + e.what(), LOG_ALWAYS, logCounter);
  }
  frames.gKgrabOpenResult = rc;
  LogDone("done now kgrab_open(" + openString + ",...)", rc, logCounter);
  return rc;
}

int32_t CloseGrabber(int32_t device, int32_t logCounter) {
  auto& frames = Readout();
  // The grabber frees its buffers: the picture control must not paint them
  // again, nor may the read-out show them once more.
  SkipQuietly([] { Picture().ResetImagePointers(); });
  SkipQuietly([] { Picture().Refresh(); });
  frames.gLiveBufferPtr = 0;
  frames.gLastFrameBuffer = 0;
  if (Flags(LOG_GRAB | LOG_DEBUG)) Log("calling kgrab_close(...)", GrabCategory(), logCounter);
  frames.gKgrabOpenResult = -1;
  int32_t rc = 0;
  try {
    // The close disconnects and pauses (the library's 500 ms): off the
    // window thread as well.
    // Given up as the open is; the next call waits for its end.
    const auto close = reinterpret_cast<int32_t (*)(int32_t)>(FlatApis::Bind("HpxGBit", "kgrab_close"));
    const auto result = std::make_shared<int32_t>(0);
    if (Waits().RunBlocking([close, result, device] { *result = close(device); }, true)) rc = *result;
  } catch (const vb::VbError& e) {
    Log("CloseGrabber: runtime-error " + vb::Str(e.Number()) + ", " + e.what(), LOG_ALWAYS, logCounter);
  }
  LogDone("done kgrab_close(...)", rc, logCounter);
  return rc;
}

bool IsGrabberOpen() {
  if (Readout().gKgrabOpenResult != 0) return false;
  if (Service().DownloadMode()) return true;
  if (App().gLogFlags != 0) return true;
  const auto& cam = Cam();
  return cam.glngConnectIdentifyResult == 0 && cam.glngConnectReadResult == 0;
}

bool GrabberOpenResultOk() { return Readout().gKgrabOpenResult <= 0; }

int32_t GrabFrame(int32_t mode, int32_t device, int32_t callSite) {
  std::string prefix;
  int32_t rc = 0;
  bool failed = false;
  if (IsGrabberOpen()) {
    try {
      rc = GrabWhenEnded(mode, device);
    } catch (const vb::VbError& e) {
      Log("GrabFrame: runtime-error " + vb::Str(e.Number()) + ", " + e.what(), LOG_ALWAYS, callSite);
      rc = -2;
    }
    failed = rc != 0 && rc != GRAB_STILL_RUNNING && Flags(LOG_ERROR);
    const int32_t type = Cam().CamVers.CameraType;
    if (failed && type != 6 && type != 7) {
      DoMemoryRequest(KGRAB::GetCamParSetBase(), Cam().gCommandPort, REQ_READ_WORKING_SET_RAW);
    }
  } else {
    rc = -2;
    prefix = "no action, hpxgbit not open; ";
  }
  if (Flags(LOG_GRAB | LOG_DEBUG) || failed) {
    Log("kgrab_grab(" + prefix + ModeName(mode) + "...), lngRC = " + vb::Str(rc),
        GrabCategory() | (failed ? LOG_ERROR : 0), callSite);
  }
  return rc;
}

bool GrabInFlight(int32_t device) {
  if (!IsGrabberOpen()) return false;
  // Not asked while a camera exchange holds the library: taken as running.
  if (Waits().CallInFlight()) return true;
  try {
    return FlatApis::kgrab_grab(GRAB_GET_STATUS, device) == GRAB_STILL_RUNNING;
  } catch (const vb::VbError&) {
    return false;
  }
}

intptr_t GetGrabBuffer(int32_t device, intptr_t destination, int32_t count) {
  auto& frames = Readout();
  frames.gbolGrabberReconnected = 0;
  intptr_t buffer = 0;
  try {
    buffer = reinterpret_cast<intptr_t>(FlatApis::kgrab_getbufptr(device));
    if (buffer != 0) {
      if (destination != 0) {
        if (count > 0) std::memcpy(reinterpret_cast<void*>(destination), reinterpret_cast<const void*>(buffer), count);
      } else if (IsCompressedSource()) {
        // Packed pixels: gamma and the pixel tests wait for the expansion.
        EnsureFrameBufferSize(Cam().glngLineLen, Cam().glngNumLin);
        const int64_t size = static_cast<int64_t>(Cam().glngLineLen) * Cam().glngNumLin;
        if (size > 0 && size <= frames.frameBytesCapacity)
          std::memcpy(frames.gaFrameBytes.data(), reinterpret_cast<const void*>(buffer), static_cast<size_t>(size));
      } else {
        CopyGrabbedFrame(buffer, Cam().glngLineLen, Cam().glngNumLin);
      }
    }
    if (frames.gbolGrabberReconnected != 0) return 0;
  } catch (const std::exception& e) {
    KGRAB::ShowMsgBox(std::string("Error in kgrab_getbufptrStdCallAndCopy: ") + e.what(), 0, "");
  }
  return buffer;
}

void EnsureFrameBufferSize(int32_t width, int32_t height) {
  auto& frames = Readout();
  try {
    const int64_t size = static_cast<int64_t>(width) * height;
    if (size <= frames.frameBytesCapacity) return;
    if (size > INT32_MAX) throw vb::VbError(vb::VB_ERR_OVERFLOW, "Overflow");
    // The array is made anew: nothing may show the old one meanwhile.
    SkipQuietly([] { Picture().ResetImagePointers(); });
    SkipQuietly([] { Picture().Refresh(); });
    frames.gaFrameBytes = std::vector<uint8_t>();
    frames.frameBytesCapacity = 0;
    frames.gaFrameBytes.assign(static_cast<size_t>(size) + 1, 0);
    frames.frameBytesCapacity = static_cast<int32_t>(size);
  } catch (const std::bad_alloc&) {
    KGRAB::ShowMsgBox("Error in bRawFrameDataRedim: Out of memory", 0, "");
  } catch (const std::exception& e) {
    KGRAB::ShowMsgBox(std::string("Error in bRawFrameDataRedim: ") + e.what(), 0, "");
  }
}

void CopyGrabbedFrame(intptr_t address, int32_t width, int32_t height) {
  auto& frames = Readout();
  EnsureFrameBufferSize(width, height);
  const int64_t size = static_cast<int64_t>(width) * height;
  if (address == 0 || size <= 0 || size > frames.frameBytesCapacity) return;
  uint8_t* frame = frames.gaFrameBytes.data();
  auto* source = reinterpret_cast<uint8_t*>(address);
  std::memcpy(frame, source, static_cast<size_t>(size));
  const int32_t s = Cam().CamVers.gFrameSource & 3;
  if (frames.gaGammaEnabled[static_cast<size_t>(s)] != 0) {
    if (size > kIifBytes) {
      modGammaCorrection::ApplyGammaTable(frame + kIifBytes, static_cast<size_t>(size - kIifBytes),
                                          frames.gaGammaTable[static_cast<size_t>(s)].data());
    }
    std::memcpy(source, frame, static_cast<size_t>(size));
  }
  RunPixelProcessing(address, width, height);
}

intptr_t SetShownFramePtr(intptr_t address) { return Readout().gShownFramePtr = address; }

intptr_t GetShownFramePtr() { return Readout().gShownFramePtr; }

bool OnlyForCameraSource(bool value) { return Cam().CamVers.gFrameSource == FRAME_SOURCE_CAMERA ? value : false; }

void SetGlintraAreaColour() {
  if (App().gaCamPar(KGRAB::GetCamParSetBase(), CP_Glintra_active) != 1) return;
  if (Trigger().AutomaticAdjustmentRunning()) return;
  KGRAB::SetDisplayRoiColor(Readout().gTriggerAreaFlag != 0 ? kRed : kGreen);
}

}  // namespace CamControl
