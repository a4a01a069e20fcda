/*
 * Loads the Camera Link serial library through SerBridge and opens and closes its channel.
 * LoadCameraLinkLibrary comes first, since it stores the board number that InitCameraLinkSerial
 * passes on; the init call then fills gSerialRef, which reads, writes and the close use. A failed
 * load ends the application, while failures of opening and closing are not reported to the caller.
 */
#include "channel/CameraLinkLibrary.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "AppState.h"
#include "CamState.h"
#include "channel/SerialTransport.h"
#include "exit/EndProgram.h"
#include "flat/FlatApis.h"
#include "forms/MessageBox.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/Neighbours.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace CamControl {

namespace {

constexpr const char* kSerialLibrary = "HpxGBit.DLL";
constexpr int32_t kGrabMask = LOG_GRAB | LOG_DEBUG;  // 0x600

struct TestSettings {
  std::string library;
  std::function<void()> exitHook;
};

TestSettings& Settings() {
  static TestSettings settings;
  return settings;
}

// The set bits among LOG_GRAB and LOG_DEBUG also serve as the line's category.
void GrabLog(const std::string& text) {
  const int32_t flags = App().gLogFlags;
  if ((flags & kGrabMask) != 0) KGRAB::WriteLogEntry(text, flags & kGrabMask, 0, App().gstrLogFile, 0);
}

// With a test hook set this returns, so a caller must leave its own function straight afterwards.
void EndApplication() {
  if (Settings().exitHook) {
    Settings().exitHook();
    return;
  }
  KGRAB::EndProgram(EXIT_FAILURE);
}

bool IsCameraLinkPort(int16_t port) { return port == PORT_CAMERA_LINK || port == PORT_FRAME_GRABBER; }

}  // namespace

void LoadCameraLinkLibrary(int16_t bolForce) {
  auto& cam = Cam();
  if (bolForce == 0 && cam.block.bolSerialLibLoaded != 0) return;
  cam.gSerialBoard = App().gDeviceNumber;
  cam.gstrSerialDll = Settings().library.empty() ? kSerialLibrary : Settings().library;
  // The name as ANSI characters in 261 bytes, the rest zeros.
  std::array<char, 261> name{};
  // Copies at most 260 characters, so the last byte stays zero and the name is terminated even
  // when cut.
  std::memcpy(name.data(), cam.gstrSerialDll.data(), std::min(cam.gstrSerialDll.size(), name.size() - 1));
  int32_t result;
  try {
    result = FlatApis::LoadCLLibrary(name.data());
  } catch (const vb::VbError&) {
    result = -1;  // SerBridge itself is missing
  }
  // Just -1 counts as failure; any other result marks the library as loaded.
  if (result == -1) {
    KGRAB::ShowMsgBox("ERROR: Couldn't load  " + cam.gstrSerialDll, KGRAB::vbCritical, App().gstrMsgTitle);
    try {
      FlatApis::FreeCLLibrary();
    } catch (const vb::VbError&) {
    }
    EndApplication();
    // Reached when a test hook replaced the exit; leaving here keeps the loaded flag from being
    // set after a failure.
    return;
  }
  cam.block.bolSerialLibLoaded = vb::VB_TRUE;
}

void InitCameraLinkSerial(int16_t port) {
  if (!IsCameraLinkPort(port)) return;
  GrabLog("calling clSerialInit (...)");
  // Without an open grabber the library is not called and gSerialRef keeps its value.
  if (!Frames().GrabberOpenResultOk()) {
    GrabLog("no action in clSerialInit, hpxgbit not open");
    return;
  }
  auto& cam = Cam();
  int32_t rc;
  try {
    rc = FlatApis::clSerialInitStdCall(static_cast<uint32_t>(cam.gSerialBoard), &cam.gSerialRef);
  } catch (const vb::VbError&) {
    // A missing function gives -1, which goes no further than the log line below.
    rc = -1;
  }
  GrabLog("done now clSerialInit (...), lngRC = " + vb::CStr(rc));
}

void CloseCameraLinkSerial(int16_t port) {
  if (!IsCameraLinkPort(port)) return;
  GrabLog("calling clSerialClose(...)");
  if (!Frames().GrabberOpenResultOk()) {
    GrabLog("no action in clSerialClose, hpxgbit not open");
    return;
  }
  try {
    // An error here is swallowed, so the closing log line appears either way.
    FlatApis::clSerialCloseStdCall(Cam().gSerialRef);
  } catch (const vb::VbError&) {
  }
  GrabLog("done now clSerialClose(...)");
}

// Takes effect at the next actual load; an empty name brings back the default library.
void SetSerialLibraryForTest(const std::string& fileName) { Settings().library = fileName; }

void SetExitHookForTest(std::function<void()> hook) { Settings().exitHook = std::move(hook); }

}  // namespace CamControl
