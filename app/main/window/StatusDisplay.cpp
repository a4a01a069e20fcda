/*
 * Updates the main window's model for the status label, the idle state, the info line and several
 * label, menu and panel clicks, and polls the camera temperature over the serial command channel.
 * The functions keep no state of their own: the last status code and the control properties live
 * in the model they are given, the action and recording mode in the application state. They do not
 * draw; frmMain calls them through its forwarders and shows the model when they return.
 * doDisplayRecordStatus chooses a code, and DispStatus turns it into captions, colours and
 * visibility.
 */
#include "window/StatusDisplay.h"

#include <string>

#include "AppState.h"
#include "CamState.h"
#include "channel/SerialTransport.h"
#include "channel/WaitService.h"
#include "conversions/Temperature.h"
#include "display/InfoLines.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "neighbours/PictureView.h"
#include "neighbours/RecordingFiles.h"
#include "neighbours/SetupDialogs.h"
#include "state/CameraAccessLock.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"
#include "window/ControlStates.h"

namespace StatusDisplay {

namespace {

constexpr int32_t kTemperatureReplyLength = 7;
constexpr const char* kTemperatureCommand = ":T";
constexpr int kStatusPanelLastSave = 3;

std::string StatusCaption(int16_t code) {
  switch (code) {
    case STATUS_LIVE:
      return "Live";
    case STATUS_TIMEOUT:
      return "Timeout";
    case STATUS_RECORD:
    case STATUS_RECORD2:
      return "Record";
    case STATUS_LIVE_START_FRAME:
      return "Live / Start Frame";
    case STATUS_LIVE_EXT_TRIGGER:
      return "Live/ext.Trigger";
    case STATUS_LIVE_EXT_TRIGGER2:
      return "Live / ext.Trigger";
    case STATUS_NO_FILE:
      return "no file";
    default:
      return "";
  }
}

// Visibility acts as the switch for the diagnostic labels: a click that arrives for a hidden label
// reads nothing from the camera memory.
void ShowFrameZeroIfVisible(const MainWindowModel::Control& label) {
  if (label.visible) Frames().ReadAndShowFrame(0, FC_SHOW_FRAME);
}

}  // namespace

// Works only on a change of code, so repeated calls with the same code cost nothing and leave the
// frame number standing. The code is stored before DoEvents runs, so a nested call with the same
// code returns at once.
void DispStatus(MainWindowModel& m, int16_t iCommand) {
  if (iCommand == m.lastStatusCode) return;
  m.lastStatusCode = iCommand;
  MainWindowModel::Control& status = m("lblStatus");
  status.foreColor = MainWindowModel::COLOR_GREEN;
  status.visible = true;
  m("lblTimeStamp").visible = false;
  // lblStatus and lblTimeStamp exclude each other: codes 1 and 15 show the time stamp, every other
  // code the status word.
  if (iCommand == STATUS_TIME_STAMP || iCommand == STATUS_TIME_STAMP2) {
    status.visible = false;
    m("lblTimeStamp").visible = true;
  }
  if (iCommand == STATUS_TIMEOUT || iCommand == STATUS_NO_FILE) status.foreColor = MainWindowModel::COLOR_RED;
  status.caption = StatusCaption(iCommand);
  m("lblFrameNumber").caption.clear();
  CamControl::Waits().DoEvents();
}

void doDisplayRecordStatus(MainWindowModel& m) {
  const AppState& app = App();
  // The default holds for idle and for recording in a mode other than 0 or 5: mode 3, for example,
  // keeps code 1 and so shows the time stamp label.
  int16_t code = STATUS_TIME_STAMP;
  if (app.gActionState == ACTION_RECORD) {
    if (app.gintRecordingMode == 0) code = STATUS_RECORD;
    if (app.gintRecordingMode == 5) code = STATUS_RECORD2;
  } else if (app.gActionState == ACTION_LIVE) {
    code = STATUS_LIVE;
  }
  DispStatus(m, code);
}

void DoStopActions(MainWindowModel& m) {
  App().gActionState = ACTION_IDLE;
  ControlStates::SetMenuStateStop(m);
  ControlStates::ShowToolbarButtonDown(m, TB_STOP);
}

// The menu tick, the picture's text and both flags are set before the height is fitted. If a step
// throws, the ones before it stay done.
void InitInfoline(MainWindowModel& m) {
  try {
    m("mnuInfoLine").checked = true;
    Picture().SetInfotextVisible(true);
    m.gbolInfoLine = true;
    App().gbolInfoLineVisible = true;
    m.gbolInfoLine2 = false;
    KGRAB::FitMainWindowHeight();
  } catch (const vb::VbError&) {
    // Run-time errors are skipped.
  }
}

void lblIFF1_Click(MainWindowModel& m, int index) { ShowFrameZeroIfVisible(m("lblIFF1", index)); }
void lblIFFV_Click(MainWindowModel& m, int index) { ShowFrameZeroIfVisible(m("lblIFFV", index)); }
void lblMIF_Click(MainWindowModel& m, int /*index*/) { ShowFrameZeroIfVisible(m("lblMIF", 0)); }

void lblInfo2_Click(MainWindowModel& m) {
  MainWindowModel::Control& label = m("lblInfo2");
  label.visible = false;
  label.caption.clear();
}

void mnuADConversion_Click() {
  const int32_t subKind = Cam().CamVers.lngSubKind;
  if (subKind == 1 || subKind == 2) return;  // models without analog input
  Setup().ShowADConvParams();
}

void StatusBar1_PanelClick(MainWindowModel& m, int panel) {
  (void)m;
  // The text goes through Main() because the panels are kept by frmMain, not in the model.
  if (panel == kStatusPanelLastSave) Main().SetStatusPanelText(kStatusPanelLastSave, Files().LastAutoSavePath());
}

void tmrCameraTemp_Timer(MainWindowModel& m) {
  try {
    m("tmrCameraTemp").interval = CAMERA_TEMP_INTERVAL_MS;
    // Set again before any of the early returns below, so a poll that is skipped still leaves the
    // timer set for the next one. The enabled state is passed on unchanged.
    CamControl::Waits().SetTimer(WaitService::TMR_CAMERA_TEMP, CAMERA_TEMP_INTERVAL_MS, m("tmrCameraTemp").enabled);
    double temperature = 0;
    if (CamControl::ReadTemperatureLimits(CamControl::TEMP_QUERY, temperature, 0) == 0) return;
    if (CamControl::CameraAccessLock(CamControl::LOCK_QUERY, 0) != 0 || Cam().CamVers.bolIdentified == 0) return;
    const int16_t port = Cam().gCommandPort;
    CamControl::SendString(port, kTemperatureCommand, 0);
    int32_t count = kTemperatureReplyLength;
    int32_t code = 0;
    const std::string reply = CamControl::ReadSerial(port, CamControl::READ_COUNT, count, code, 0);
    if (!reply.empty()) {
      temperature = vb::Val(reply);
      CamControl::ReadTemperatureLimits(CamControl::TEMP_SET, temperature, 0);
    } else {
      // An empty reply is reported as unknown, so the value of an earlier poll does not pass for a
      // current one.
      CamControl::ReadTemperatureLimits(CamControl::TEMP_UNKNOWN, temperature, 0);
    }
  } catch (const vb::VbError&) {
    // Run-time errors are skipped.
  }
}

}  // namespace StatusDisplay
