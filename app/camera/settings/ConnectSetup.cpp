/*
 * Prepares the camera memory, the read address and the grabber for a parameter set, and pushes
 * edited settings into the camera. SetImageGeometry asks the camera first on connect, because the
 * line count, the line length and the decision to set up memory depend on what was read.
 * ApplyCameraSettings runs the same procedure in write mode, between closing the setup dialog and
 * opening it again. The two pass their results on through the shared Cam() and App() state, so the
 * order of the steps matters.
 */
#include "settings/ConnectSetup.h"

#include "AppState.h"
#include "CamState.h"
#include "defaults/MemoryAddress.h"
#include "defaults/StatusIndicators.h"
#include "display/InfoLines.h"
#include "forms/FormRegistry.h"
#include "grabber/GrabberParams.h"
#include "memory/MemoryPreparation.h"
#include "memory/MemoryRequest.h"
#include "memory/RecordSequences.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/Neighbours.h"
#include "neighbours/SetupDialogs.h"
#include "neighbours/TriggerDialog.h"
#include "params/CamParRecords.h"
#include "params/SettingsFile.h"
#include "requests/RemoteCamera.h"
#include "requests/SkipOnFault.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"

namespace CamControl {

namespace {

constexpr int32_t kNegativeLinesDefault = 8;

// The set number is stored one column to the right of index2, so index2 = 0 reads column 1, and
// the upper bound is tested on index2 + 1. A bad index throws before SetImageGeometry has sent
// anything.
int16_t SetBase(int16_t index1, int16_t index2) {
  const auto& index = App().gaCamParSetIndex;
  if (index1 < 0 || index1 >= static_cast<int16_t>(index.size()) || index2 < 0 || index2 + 1 >= AppState::SET_INDEX_ROW) {
    throw vb::VbError(vb::VB_ERR_SUBSCRIPT_OUT_OF_RANGE, "no such parameter set");
  }
  return index[static_cast<size_t>(index1)][static_cast<size_t>(index2 + 1)];
}

}  // namespace

int32_t SetImageGeometry(int16_t mode, int16_t setIndex1, int16_t setIndex2, int32_t skipGrabber, int32_t cmd,
                         int16_t showProgress) {
  auto& cam = Cam();
  auto& par = App().gaCamPar;
  const int16_t set = SetBase(setIndex1, setIndex2);
  int32_t cameraStatus = 0;
  if (mode != GEOMETRY_CONNECT) {
    cam.CamVers.lngEndFrameNumber = DoMemoryRequest(set, cam.gCommandPort, REQ_CALC_FRAME_CAPACITY);
  } else {
    // Both results are cleared first, so that a failed identification leaves the read result at 0
    // and not at the value of an earlier connect.
    cam.glngConnectIdentifyResult = 0;
    cam.glngConnectReadResult = 0;
    cam.glngConnectIdentifyResult = RemoteCamera(set, cam.gCommandPort, REQ_IDENTIFY_CAMERA, vb::VB_FALSE, 0);
    CheckFeatureFlags();
    if (cam.glngConnectIdentifyResult == 0) {
      cam.glngConnectReadResult = RemoteCamera(set, cam.gCommandPort, REQ_READ_WORKING_SET, vb::VB_FALSE, 0);
      cameraStatus = cam.glngConnectReadResult;
    } else {
      cameraStatus = cam.glngConnectIdentifyResult;
    }
  }
  if (cam.CamVers.bolMultiSequence == 0) InitRecordSequences(1);
  StepProgress(showProgress, vb::VB_FALSE);
  SkipQuietly([&] {
    // The count is cut to 16 bits before the sign test: 40000 becomes -25536 and is replaced by 8,
    // while 0 stays 0.
    const int32_t lines = static_cast<int16_t>(vb::CLng(par(set, CP_NumLin)));
    cam.glngNumLin = lines < 0 ? kNegativeLinesDefault : lines;
  });
  SkipQuietly([&] { cam.glngLineLen = vb::CLng(par(set, CP_LineLen)); });
  StepProgress(showProgress, vb::VB_FALSE);
  SkipQuietly([&] { SetReadAddress(cam.glngNumLin, cam.glngLineLen); });

  int32_t memoryStatus = 0;
  // Needs a camera that answered without error and no recording found on connect; the settings
  // read-back sets that flag when the camera's status word is positive.
  if (mode != GEOMETRY_RECOMPUTE && cmd == GEOMETRY_CMD_SETUP_MEMORY && cameraStatus == 0 &&
      cam.CamVers.bolRecordingOnConnect == 0) {
    memoryStatus = DoMemoryRequest(set, cam.gCommandPort, REQ_SETUP_MEMORY);
  }
  int32_t grabberStatus = 0;
  if (skipGrabber == 0) {
    SkipQuietly([&] {
      // The line count is sent only after the line length was accepted. It comes from glngNumLin,
      // so the default put in for a negative value reaches the grabber too.
      grabberStatus = KGRAB::SetGrabberParam("LineLen", vb::CLng(par(set, CP_LineLen)));
      if (grabberStatus == 0) grabberStatus = KGRAB::SetGrabberParam("NumLin", cam.glngNumLin);
    });
    Frames().ReadAndShowFrame(0, FC_FORGET_FRAME);
  }
  if (mode == GEOMETRY_WRITE) {
    RemoteCamera(set, cam.gCommandPort, REQ_WRITE_SETTINGS, vb::VB_FALSE, 0);
    CheckFeatureFlags();
  }
  KGRAB::UpdateStatusBar();
  // Memory set-up runs only with camera status 0, so these two are never both non-zero. A camera
  // status of 5 with a grabber status of 7 gives 5.
  const int32_t result = memoryStatus != 0 ? memoryStatus : cameraStatus != 0 ? cameraStatus : grabberStatus;
  if (cam.CamVers.lngTypeGroup == 1 && cam.CamVers.CameraType != 6 && cam.CamVers.CameraType != 7) {
    RemoteCamera(set, cam.gCommandPort, REQ_SET_PIXEL_CORRECTION, vb::VB_FALSE, 0);
  }
  KGRAB::WriteSettings(App().gstrCamFile);
  return SetStatusPending(result);
}

int32_t ApplyCameraSettings(int16_t setBase, int16_t writeFile, int16_t storePermanently, int16_t prepareMemoryAgain) {
  auto& cam = Cam();
  auto& app = App();
  Form* dialog = Forms().Find("frmCamera");
  const bool dialogOpen = dialog != nullptr && dialog->IsLoaded();
  int32_t left = 0, top = 0;
  // The position has to be read before Unload. The dialog is loaded again only after the settings
  // have gone out.
  if (dialogOpen) {
    left = dialog->Left();
    top = dialog->Top();
    dialog->Unload();
  }
  PrepareRecordMemory(0, setBase);
  SkipQuietly([&] { KGRAB::BuildCamParRecords(); });
  app.gbolCamParChanged = vb::VB_TRUE;
  SkipQuietly([&] { KGRAB::CheckFrameRateLimitsAndSave(); });
  RemoteCamera(setBase, cam.gCommandPort, REQ_SET_GAIN, vb::VB_FALSE, 0);
  // The set is looked up again from the current camera type and scan mode, not taken from setBase.
  // The caller must pass the setBase that belongs to them, or the steps here work on different
  // sets.
  const int32_t status = SetImageGeometry(GEOMETRY_WRITE, app.gCamParCamTyp, app.gCamParScanMode, 0,
                                          GEOMETRY_CMD_SETUP_MEMORY, vb::VB_FALSE);
  if (dialogOpen) {
    dialog->Load();
    if (left >= 0) {
      dialog->SetLeft(left);
      dialog->SetTop(top);
    }
    dialog->Show(Forms().Find("frmMain"));
  }
  Trigger().ReloadAdjustCamParFormIfOpen();
  if (writeFile != 0) KGRAB::WriteSettings(app.gstrCamFile);
  if (storePermanently != 0) RemoteCamera(setBase, cam.gCommandPort, REQ_STORE_SETTINGS, vb::VB_FALSE, 15);
  Setup().AdjustTrailercount(setBase);
  if (prepareMemoryAgain != 0) PrepareRecordMemory(1, setBase);
  Frames().SetSettingsApplied();
  return status;
}

}  // namespace CamControl
