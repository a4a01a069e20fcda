/*
 * Connects the program to the grabber and the camera and brings the main window and the open
 * dialogs in line with the outcome. A reconnect locks the buttons and runs InitGrabberCamera,
 * which drops the old connection and has ReadCamPar read the settings and open the grabber. The
 * open result then goes into the image geometry, and both results together decide whether the
 * camera counts as connected. After that follow the temperature timer, the recording values and
 * the dialogs. The outcome is shared through App(), Cam() and the window's model, where
 * gintConnectionState is 1 for connected and 2 for not.
 */
#include "connect/Connection.h"

#include "AppState.h"
#include "CamState.h"
#include "channel/CameraLinkLibrary.h"
#include "channel/WaitService.h"
#include "conversions/Temperature.h"
#include "conversions/Timestamp.h"
#include "defaults/StatusIndicators.h"
#include "display/DisplayHelpers.h"
#include "exit/EndProgram.h"
#include "exit/ExitPath.h"
#include "forms/MessageBox.h"
#include "forms/Titles.h"
#include "frames/FrameRanges.h"
#include "grabber/GrabberParams.h"
#include "ident/Identification.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"
#include "memory/MemoryPreparation.h"
#include "memory/RecordingLayout.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/Neighbours.h"
#include "neighbours/PictureView.h"
#include "neighbours/RecordingFiles.h"
#include "neighbours/SetupDialogs.h"
#include "neighbours/TriggerDialog.h"
#include "params/CamParRecords.h"
#include "params/SettingsFile.h"
#include "requests/SkipOnFault.h"
#include "settings/CamSettingsReader.h"
#include "settings/ConnectSetup.h"
#include "texts/ErrorTexts.h"
#include "vb/VbNumbers.h"
#include "window/frmMain.h"
#include "window/StatusDisplay.h"

namespace Connection {

namespace {

using CamControl::SkipQuietly;

constexpr const char* kConnectButton = "cmdConnect";
constexpr int16_t kOpenStatusConnect = 0;
// Handed to SetImageGeometry in place of kOpenStatusConnect after a failed open; InitGrabberCamera
// also tests it to decide whether the camera is connected.
constexpr int16_t kOpenStatusNoCamera = 2;
constexpr int16_t kFrameMarkerSet = 2;

void ShowConnectPicture(frmMain& w, const char* picture) {
  w.Model()(kConnectButton).picture = picture;
  w.RepaintControl(kConnectButton);
}

// tmrCameraTemp: the model's Interval and Enabled, and the timer of the
// wait service that ticks it.
void SetTemperatureTimer(frmMain& w, int32_t interval, bool enabled) {
  auto& timer = w.Model()("tmrCameraTemp");
  timer.interval = interval;
  timer.enabled = enabled;
  // The model and the wait service have to change together: the service does the ticking, while
  // PrepareTemperatureTimer reads the interval back from the model.
  CamControl::Waits().SetTimer(WaitService::TMR_CAMERA_TEMP, interval, enabled);
}

bool IsVymarType(int32_t type) { return type == CAMTYPE_KESTRA6 || type == CAMTYPE_KESTRA7; }

// Step 8: the temperature item and its timer by what is known of the
// camera's limit.
void PrepareTemperatureTimer(frmMain& w) {
  auto& m = w.Model();
  m("mnuCameraTemp").visible = true;
  double temperature = 0;
  int16_t limitKnown = 0;
  SkipQuietly([&] { limitKnown = CamControl::ReadTemperatureLimits(CamControl::TEMP_QUERY, temperature, 0); });
  // Both are needed: a known limit and an identified camera. limitKnown starts at 0, so a query
  // that leaves it untouched ends in this branch too.
  if (limitKnown == 0 || Cam().CamVers.bolIdentified == 0) {
    // Stops the timer but keeps its interval, whereas the other branch sets the interval to 0
    // first.
    SetTemperatureTimer(w, m("tmrCameraTemp").interval, false);
    m("mnuCameraTemp").enabled = false;
    SkipQuietly([&] { CamControl::ReadTemperatureLimits(CamControl::TEMP_LABELS_VISIBLE, temperature, vb::VB_FALSE); });
  } else {
    SetTemperatureTimer(w, 0, false);
    const bool checked = m("mnuCameraTemp").checked;
    // The timer starts only if the menu item is checked; the item itself is enabled either way, so
    // the display can be switched on later.
    if (checked) SetTemperatureTimer(w, StatusDisplay::CAMERA_TEMP_FIRST_MS, true);
    m("mnuCameraTemp").enabled = true;
    SkipQuietly([&] {
      CamControl::ReadTemperatureLimits(CamControl::TEMP_LABELS_VISIBLE, temperature, vb::ToVbBool(checked));
    });
  }
  w.Sync();
}

// Step 9: the frame marker, and for a connected camera the recording mode
// and the frames before the trigger.
void TakeRecordingValues(bool connected) {
  auto& vers = Cam().CamVers;
  if (!connected) {
    SkipQuietly([] {
      // Without a camera the marker is set again from its own frame count, and the recording mode
      // and the frames before the trigger keep their values.
      int32_t frame = KGRAB::GetMarkerFrameCount();
      KGRAB::SetFrameMarker(kFrameMarkerSet, frame);
    });
    return;
  }
  // A trailer count other than 0 selects recording mode 5 and derives the frames before the
  // trigger from that count. With 0 the mode is 0 and the stored number of frames stays as it is.
  if (vers.lngTrailerCount != 0) {
    App().gintRecordingMode = 5;
    SkipQuietly([&] {
      int32_t last = 0;
      vers.lngFramesBeforeTrigger = KGRAB::FrameCountBetween(vers.lngTrailerCount, last);
    });
    SkipQuietly([] {
      double share = 0;
      Trigger().HandleFramesBeforeRelative(0, share);
      Trigger().ShowFramesBeforeRelative();
    });
  } else {
    App().gintRecordingMode = 0;
  }
  Trigger().ReloadTriggerFormIfOpen();
  Trigger().RefreshGlintraRoiOnDisplay();
  SkipQuietly([&] {
    // Values below 1 become 0 for the marker: -3 gives 0 and 12 stays 12. The stored
    // lngFramesBeforeTrigger is not changed.
    int32_t frame = vers.lngFramesBeforeTrigger < 1 ? 0 : vers.lngFramesBeforeTrigger;
    KGRAB::SetFrameMarker(kFrameMarkerSet, frame);
  });
}

}  // namespace

// The button also switches the frame source back to the camera; a caller of DoReConnect that
// passes false keeps the present source.
void cmdConnect_Click(frmMain& w) { DoReConnect(w, true); }

void DoReConnect(frmMain& w, bool bolSetFrameSource) {
  AppState& app = App();
  auto& m = w.Model();
  auto& vers = Cam().CamVers;
  // Reconnecting would take the grabber away from a running action, so it is refused with a
  // message unless the program is idle.
  if (app.gActionState != ACTION_IDLE) {
    KGRAB::ShowMsgBox(LangText(TEXT_RECONNECT_REFUSED), KGRAB::vbExclamation, app.gstrMsgTitle);
    return;
  }
  if (bolSetFrameSource && vers.gFrameSource != FRAME_SOURCE_CAMERA) Frames().ReadAndShowFrame(0, FC_SOURCE_CAMERA);
  if (m.mbolReconnecting) return;
  // Set before the first yield: a press of the button while the buttons
  // are disabled finds it set.
  m.mbolReconnecting = true;

  w.Dis_EnableButtonsForReconnect(false);
  ShowConnectPicture(w, "imgConnectCheck");
  Picture().ResetImagePointers();

  // The last argument is false because this method shows the connect pictures itself, before and
  // after the call.
  if (InitGrabberCamera(w, true, CamControl::GEOMETRY_CMD_SETUP_MEMORY, false) == 0) {
    Trigger().ResetGlintraEventCount();
    const bool service = (app.gLogFlags & FLAG_SERVICE) != 0;
    const bool syncIn = app.gSyncInEnabled != 0;
    // The live frame is left out only with the service flag set and either sync-in enabled or
    // bolLayoutFromLiveFrame at 0. Without the service flag it is shown whatever the other two
    // say.
    if (!(service && (syncIn || vers.bolLayoutFromLiveFrame == 0))) Frames().ShowOneLiveFrame();
  }

  // Pending events run here, with mbolReconnecting still set, so a press handled now returns at
  // the test above.
  CamControl::Waits().DoEvents();
  m.gbolLiveRestartOnce = true;
  w.doDisplayRecordStatus();
  Trigger().ReloadAboutFormIfOpen();
  Trigger().ReloadSetTakeGeoFormIfOpen();

  ShowConnectPicture(w, Cam().gintConnectionState == 1 ? "imgConnected" : "imgConnectedNot");
  w.Dis_EnableButtonsForReconnect(true);
  // Cleared as the last step. An early return added anywhere above, after the flag is set, would
  // leave later presses without effect.
  m.mbolReconnecting = false;
}

// Returns 0 when the camera is connected, otherwise the result of opening or, if that was 0, the
// result of setting the geometry. The steps after a failed open still run, so that the window and
// dialogs fit the state without a camera.
int32_t InitGrabberCamera(frmMain& w, bool bolIndicateProgress, int32_t lngCmd, bool bolSetConnectionState) {
  AppState& app = App();
  CamState& cam = Cam();
  auto& vers = cam.CamVers;
  auto& m = w.Model();
  const int16_t progress = vb::ToVbBool(bolIndicateProgress);

  vers.bolMemoryStopPending = vb::VB_FALSE;
  if (bolSetConnectionState) ShowConnectPicture(w, "imgConnectCheck");
  // On the first call there is nothing to disconnect, so only the pointer to the shown frame is
  // reset.
  if (!m.mbolGrabberOpened) {
    Frames().SetShownFramePtr(0);
  } else {
    SkipQuietly([] { KGRAB::DisconnectCamera(0); });
  }
  // Set before the result of opening is known, so the next call disconnects first even if this one
  // fails.
  m.mbolGrabberOpened = true;
  // The markers and the address-word flag belong to the previous connection and have to be reset
  // before ReadCamPar opens the new one.
  cam.gaGeometryMarkers.fill(-1);
  cam.gbolAddressWordSent = false;

  const int32_t r = ReadCamPar(w, app.gDeviceNumber, app.gCamParCamTyp, app.gCamParScanMode, bolIndicateProgress);

  int16_t openStatus = kOpenStatusConnect;
  if (r != 0) {
    if (r == OPEN_NOT_FOUND || r == OPEN_CAMERA_HELD) w.mnuCameraSelect_Click();
    SkipQuietly([&] {
      std::string version;
      CamControl::IdentifyCamera(version, "", vers, 1);
    });
    // Keeps `connected` false below even if the geometry call returns 0.
    openStatus = kOpenStatusNoCamera;
  }
  int32_t g = 0;
  SkipQuietly([&] {
    // Runs without a camera as well; openStatus and r tell it how the opening went.
    g = CamControl::SetImageGeometry(openStatus, app.gCamParCamTyp, app.gCamParScanMode, r, lngCmd, progress);
  });

  const int32_t colorMode = vers.gaFrameSourceParams[FRAME_SOURCE_CAMERA].colorMode;
  if (colorMode == 1 && !IsVymarType(vers.CameraType)) Picture().SetBayerFilterMethod(0);
  if (colorMode == 1 && IsVymarType(vers.CameraType)) Files().ShowColourMenus(true);

  PrepareTemperatureTimer(w);

  const bool connected = openStatus != kOpenStatusNoCamera && g == 0;
  TakeRecordingValues(connected);

  int32_t result = 0;
  if (!connected) {
    // The open error takes precedence: r = -3 with g = 0 gives -3, and r = 0 with g = -5 gives -5.
    result = r != 0 ? r : g;
    if (bolSetConnectionState) ShowConnectPicture(w, "imgConnectedNot");
    cam.gintConnectionState = 2;
  } else {
    if (bolSetConnectionState) ShowConnectPicture(w, "imgConnected");
    cam.gintConnectionState = 1;
  }

  Trigger().ReloadCameraFormsIfOpen();
  Trigger().ReloadAdjustCamParFormIfOpen();
  SkipQuietly([] {
    double date = 0;
    CamControl::FormatTimestamp(CamControl::TS_READ_RECORD_TIME, "", date, 0);
    CamControl::FormatTimestamp(CamControl::TS_READ_REFERENCE_TIME, "", date, 0);
  });
  Setup().AktParameter();

  CamControl::StepProgress(progress, vb::VB_FALSE);
  SkipQuietly([] { CamControl::ApplyTrailerCount(vb::VB_FALSE, vb::VB_FALSE); });
  SkipQuietly([] { KGRAB::UpdateFrameRangeControls(); });
  SkipQuietly([] { KGRAB::SetAllWindowTitles(); });

  // Before the start-up is done the flag stays set for a later call. It is cleared before the
  // status is read, so the record timer is started at most once for it, and only by a status above
  // 0.
  if (app.gbolStartupDone != 0 && vers.bolPowerUpRecording != 0) {
    vers.bolPowerUpRecording = vb::VB_FALSE;
    int32_t status = 0;
    SkipQuietly([&] { status = CamControl::ReadCameraStatusWord(); });
    if (status > 0) w.StartRecordTimer();
  }
  w.Sync();
  return result;
}

// Reads the camera settings, opens the grabber and prepares the serial link. Returns the result of
// opening, or -1 if the geometry is beyond the sensor clock.
int32_t ReadCamPar(frmMain& w, int32_t DeviceNumber, int16_t iCamTyp, int16_t iScanMode, bool bolIndicateProgress) {
  AppState& app = App();
  CamState& cam = Cam();
  const int16_t progress = vb::ToVbBool(bolIndicateProgress);

  int32_t read = 0;
  SkipQuietly([&] { read = CamSettingsReader::ReadSettings(app.gstrCamFile, false); });
  // No section read: a missing or unreadable file as well as one without a
  // section header.
  if (read != 0 || app.gintCamTypeCount == 0) {
    SkipQuietly([&] { CamSettingsReader::UseDefaultCamParSet(app.gstrCamFile); });
  }

  // The records are built from the sections read above, or from the default set, so this has to
  // come after both.
  SkipQuietly([] { KGRAB::BuildCamParRecords(); });
  // Starts as true, so that only a definite "no" from the check ends the program.
  bool withinClock = true;
  SkipQuietly([&] { withinClock = KGRAB::IsGeometryWithinClock({iCamTyp, iScanMode}); });
  if (!withinClock) {
    const std::string text = LangText(TEXT_BEYOND_SENSOR_CLOCK);
    KGRAB::WriteLogEntry(text, LOG_ALWAYS, 0, app.gstrLogFile, 0);
    KGRAB::ShowMsgBox(text, KGRAB::vbExclamation, app.gstrMsgTitle);
    KGRAB::EndProgram();
    return -1;  // only reached when a test keeps the program running
  }

  SkipQuietly([] { CamControl::LoadCameraLinkLibrary(vb::VB_FALSE); });
  CamControl::StepProgress(progress, vb::VB_FALSE);

  int32_t r = Frames().OpenGrabber(KGRAB::GetGrabberOpenString(), DeviceNumber, OPEN_LOG_COUNTER);
  // One more attempt with the same arguments; if it gives OPEN_NEW_ADDRESS again, that result is
  // handled like the others below.
  if (r == OPEN_NEW_ADDRESS) r = Frames().OpenGrabber(KGRAB::GetGrabberOpenString(), DeviceNumber, OPEN_LOG_COUNTER);
  if (r < 0) {
    // A camera that is not found or is held elsewhere is reported as information, other errors as
    // critical. InitGrabberCamera opens the camera selection for the same two codes.
    const int32_t style = r == OPEN_NOT_FOUND || r == OPEN_CAMERA_HELD ? KGRAB::vbInformation : KGRAB::vbCritical;
    w.ArmInfoMessage(KGRAB::GetErrorText(r), style);
  } else {
    SkipQuietly([&] {
      KGRAB::SetGrabberParam("Timeout", IsVymarType(cam.CamVers.CameraType) ? TIMEOUT_VYMAR_MS : TIMEOUT_OTHER_MS);
    });
  }

  cam.gCommandPort = CAMERA_LINK_PORT;
  CamControl::StepProgress(progress, vb::VB_FALSE);
  // The serial link goes through the grabber, so it is initialised only after a successful open;
  // the port number is stored in either case.
  if (r >= 0) SkipQuietly([] { CamControl::InitCameraLinkSerial(CAMERA_LINK_PORT); });
  CamControl::StepProgress(progress, vb::VB_FALSE);
  // Asks for a redraw with the next frame, so that it is drawn with the colour settings applied
  // anew.
  Frames().ReadAndShowFrame(0, FC_REDRAW_NEXT);
  return r;
}

}  // namespace Connection
