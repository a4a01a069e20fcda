/*
 * Takes the main window down in two steps: Form_QueryUnload stops the first running activity it
 * finds and cancels the close, and Form_Unload unloads the other forms, stops the timers and ends
 * the program. mnuExit_Click drives both steps itself. Each step first clears the loaded and
 * running flags, and a cancelled close does not set them back here.
 */
#include "shutdown/Shutdown.h"

#include "AppState.h"
#include "channel/WaitService.h"
#include "exit/EndProgram.h"
#include "exit/ExitPath.h"
#include "forms/FormRegistry.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"
#include "neighbours/Neighbours.h"
#include "neighbours/RecordingFiles.h"
#include "neighbours/SetupDialogs.h"
#include "vb/VbNumbers.h"
#include "window/frmMain.h"

namespace Shutdown {

namespace {

constexpr int16_t kAbortByClose = 1;

void Log(const std::string& text) { KGRAB::WriteLogEntry(text, LOG_ALWAYS, 0, App().gstrLogFile, 0); }

struct StoppedTimer {
  const char* control;
  WaitService::Timer timer;
};
const StoppedTimer kTimers[] = {
    {"tmrRecord", WaitService::TMR_RECORD}, {"tmrRecordAction", WaitService::TMR_RECORD_ACTION},
    {"tmrRX", WaitService::TMR_RX},         {"tmrSerial", WaitService::TMR_SERIAL},
    {"tmrTestRx", WaitService::TMR_TEST_RX}, {"Timer1", WaitService::TMR_TIMER1},
};

}  // namespace

void Form_QueryUnload(frmMain& w, int16_t& Cancel, int16_t /*UnloadMode*/) {
  AppState& app = App();
  Log("frmMain QueryUnload");
  app.gbolfrmMainLoaded = vb::VB_FALSE;
  app.gbolAppRunning = vb::VB_FALSE;
  WaitService& waits = CamControl::Waits();
  // Only the first matching branch runs, so with a recording active a pending save is not
  // cancelled in this call. When nothing is busy the function returns early and leaves Cancel as
  // the caller set it.
  if (app.gActionState == ACTION_RECORD) {
    w.DoAbortRecording(kAbortByClose);
  } else if (app.gActionState != ACTION_IDLE) {
    w.DoStopActions();
  } else if (Files().Saving()) {
    Files().CancelSave();
  } else if (Files().AviExportActive()) {
    Files().StopAviExport();
  } else if (w.Model().glngCameraRecordState != 0 || Setup().CameraSetupBusy()) {
  } else {
    return;
  }
  waits.DoEvents();
  Cancel = vb::VB_TRUE;
}

void Form_Unload(frmMain& w, int16_t& /*Cancel*/) {
  AppState& app = App();
  app.gbolfrmMainLoaded = vb::VB_FALSE;
  app.gbolAppRunning = vb::VB_FALSE;
  Log("frmMain unload");
  for (const char* name : {"frmFile", "frmCamera", "frmTrigger", "frmBoard", "frmAppIconCVK", "frmAppIconZLB"}) {
    if (Form* form = Forms().Find(name); form != nullptr && form->IsLoaded()) form->Unload();
  }
  for (const StoppedTimer& t : kTimers) {
    auto& timer = w.Model()(t.control);
    timer.interval = 0;
    // Sets the interval to 0 with the old enabled state, which therefore has to be read before the
    // model's copy is cleared below.
    CamControl::Waits().SetTimer(t.timer, 0, timer.enabled);
    timer.enabled = false;
    CamControl::Waits().SetTimer(t.timer, 0, false);
  }
  KGRAB::ExitApplication();
  KGRAB::EndProgram();
}

void mnuExit_Click(frmMain& w) {
  Log("file => exit " + App().gstrAppExeName);
  int16_t cancel = 0;
  Form_QueryUnload(w, cancel, 0);
  // Form_Unload is skipped when the query cancelled the close, but the EndProgram call below does
  // not depend on that.
  if (cancel == 0) Form_Unload(w, cancel);
  KGRAB::EndProgram();
}

void Form_Terminate() { Log("terminate " + App().gstrAppExeName); }

}  // namespace Shutdown
