#pragma once

#include <cstdint>

#include "window/MainWindowModel.h"

// The main window's status label and frame number, the idle state, the info
// line, the diagnostic labels, the analog-input window item, the third
// status panel and the camera temperature poll. User-interface thread only.
namespace StatusDisplay {

enum StatusCode : int16_t {
  STATUS_TIME_STAMP = 1,
  STATUS_LIVE = 2,
  STATUS_TIMEOUT = 3,
  STATUS_RECORD = 6,
  STATUS_LIVE_START_FRAME = 9,
  STATUS_LIVE_EXT_TRIGGER = 10,
  STATUS_LIVE_EXT_TRIGGER2 = 11,
  STATUS_RECORD2 = 12,
  STATUS_NO_FILE = 14,
  STATUS_TIME_STAMP2 = 15,
};

constexpr int32_t CAMERA_TEMP_FIRST_MS = 2000;
constexpr int32_t CAMERA_TEMP_INTERVAL_MS = 60000;

void DispStatus(MainWindowModel& m, int16_t iCommand);
// The status code that fits the action and the recording mode: recording
// 6 (mode 0), 12 (mode 5) or 1; live 2; otherwise 1.
void doDisplayRecordStatus(MainWindowModel& m);
void DoStopActions(MainWindowModel& m);
void InitInfoline(MainWindowModel& m);
// The diagnostic labels: frame 0 of the camera memory when the label is
// visible (for lblMIF element 0 decides).
void lblIFF1_Click(MainWindowModel& m, int index);
void lblIFFV_Click(MainWindowModel& m, int index);
void lblMIF_Click(MainWindowModel& m, int index);
void lblInfo2_Click(MainWindowModel& m);
void mnuADConversion_Click();
// A click on a panel of StatusBar1 (panels counted from 1).
void StatusBar1_PanelClick(MainWindowModel& m, int panel);
// The temperature poll: the interval becomes 60000 ms, then ":T" unless no
// limit is known, the command channel is taken or the camera unidentified.
void tmrCameraTemp_Timer(MainWindowModel& m);

}  // namespace StatusDisplay
