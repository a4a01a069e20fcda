/*
 * Takes the camera and grabber down, for a reconnect or for good. ReconnectGrabber and
 * ExitApplication share DisconnectCamera, which forgets the shown frame before it closes the
 * serial link and the grabber. Only the exit path also drops the parameter sets, closes the
 * SD-card reader, lets go of the camera lock and writes the last log entry.
 */
#include "ExitPath.h"

#include "AppState.h"
#include "frames/FrameRanges.h"
#include "grabber/GrabberParams.h"
#include "ini/IniFile.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"
#include "neighbours/CameraControl.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/Neighbours.h"
#include "neighbours/RecordingFiles.h"
#include "params/SettingsFile.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"

namespace KGRAB {

namespace {

constexpr int32_t kReconnectLogCounter = 101;

}  // namespace

int32_t DisconnectCamera(int32_t bolKeepParameterSets) {
  AppState& app = App();
  if (bolKeepParameterSets == 0) {
    for (auto& row : app.gaCamParSetIndex) row.fill(0);
    app.gintCamTypeCount = 0;
    app.gCamParSetCount = 0;
  }
  Frames().SetShownFramePtr(0);
  Frames().ReadAndShowFrame(0, FC_FORGET_FRAME);
  Camera().CloseCameraLinkSerial(Camera().CommandPort());
  Frames().CloseGrabber(app.gDeviceNumber, 0);
  return 0;
}

int32_t ReconnectGrabber(int32_t deviceNumber) {
  Frames().SetGrabberReconnected(true);
  // The sets must be kept, because LineLen is read from the active one after the grabber is open
  // again.
  DisconnectCamera(1);
  int32_t rc = Frames().OpenGrabber(GetGrabberOpenString(), deviceNumber, kReconnectLogCounter);
  if (rc == 0) {
    rc = SetGrabberParam("LineLen", vb::CLng(App().gaCamPar(GetCamParSetBase(), CP_LineLen)));
    // rc keeps the first failure; the serial link is set up again whatever it is.
    if (rc == 0) rc = SetGrabberParam("NumLin", Camera().NumLin());
  }
  Camera().InitCameraLinkSerial(Camera().CommandPort());
  Camera().SendString(Camera().CommandPort(), ":AN");
  return rc;
}

void ExitApplication() {
  AppState& app = App();
  if (app.exitDone) return;
  // Set before the work starts, so a second call returns at once even while the first is still
  // running.
  app.exitDone = true;
  app.gLogFlags |= LOG_GRAB;
  DisconnectCamera(0);
  Files().CloseSdCardReader();
  try {
    IniFile::CameraMutex(IniFile::CAMERA_LOCK_LET_GO, "");
  } catch (const vb::VbError&) {
    // without the mutex library there is no lock to let go
  }
  WriteLogEntry("exit " + app.gstrAppExeName, LOG_ALWAYS, 0, app.gstrLogFile, 0);
}

}  // namespace KGRAB
