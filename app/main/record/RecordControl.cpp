/*
 * Runs a recording from the request to the final clean-up on the user-interface thread.
 * StartRecordTimer arms a timer, whose tick calls StartRecord; that repeats the record loop and
 * the automatic save until neither asks for another pass. Since recording and playback yield to
 * other events, mbolRecordStartPending and mbolRecordActionBusy keep requests and ticks from
 * nesting. DoAbortRecording keeps the abort state that the record loop opens, queries and closes,
 * and a stop request sets in between.
 */
#include "record/RecordControl.h"

#include <functional>
#include <string>

#include "AppState.h"
#include "CamState.h"
#include "FilesState.h"
#include "TriggerState.h"
#include "channel/WaitService.h"
#include "conversions/Temperature.h"
#include "dialogs/MesseForm.h"
#include "dialogs/TriggerForm.h"
#include "display/DisplayHelpers.h"
#include "exit/EndProgram.h"
#include "exit/ExitPath.h"
#include "forms/FormRegistry.h"
#include "forms/MessageBox.h"
#include "frames/FrameRanges.h"
#include "grabber/GrabberParams.h"
#include "ini/IniFile.h"
#include "log/LogEntry.h"
#include "memory/MemoryPreparation.h"
#include "memory/MemoryRequest.h"
#include "navigation/FrameNavigation.h"
#include "neighbours/Neighbours.h"
#include "neighbours/RecordingFiles.h"
#include "neighbours/TriggerDialog.h"
#include "params/CamParTable.h"
#include "readout/FramesState.h"
#include "requests/CameraRequest.h"
#include "requests/RemoteCamera.h"
#include "save/AutoSaveParam.h"
#include "servicemenu/ServiceMenu.h"
#include "vb/VbError.h"
#include "log/LogFlags.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"
#include "window/frmMain.h"

namespace RecordControl {

namespace {

constexpr int16_t kAutoSaveOn = 1;
constexpr int16_t kAutoSaveSaving = 7;
constexpr int16_t kFileDialogSaving = 8;
constexpr int16_t kFreeDiskSpaceCheck = 100;
constexpr int16_t kTriggerMode = 5;
constexpr int32_t kProfileSwitching = 1;
constexpr int16_t kPlayCutRange = 1;
constexpr int32_t kInfoHeightAutoSave = 600;
constexpr int kTextInfo = 8;
constexpr int kTextSaving = 10;
constexpr int kTextInfoAutoSave = 375;
constexpr int kTextSdTitle = 442;
constexpr int kTextSdAbort = 439;
constexpr int kTextSdProgress = 440;
constexpr int kTextSdFinal = 447;
constexpr int kTextSdStandbyCaption = 433;
constexpr int kTextSdCaption = 432;
constexpr int kTextSdCopyProgress = 443;
constexpr int kTextSdCaptionDefault = 438;

// Other handlers run inside this call, so flags tested before it must be read again afterwards.
void Yield() { CamControl::Waits().DoEvents(); }

// A failing step is dropped and the caller goes on with its next one.
void Skip(const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception&) {
  }
}

// The timer exists twice, as the model's entry and in the wait service; both have to be stopped.
void StopActionTimer(MainWindowModel& m) {
  auto& timer = m("tmrRecordAction");
  timer.enabled = false;
  timer.interval = 0;
  CamControl::Waits().SetTimer(WaitService::TMR_RECORD_ACTION, 0, false);
}

void UnloadIfLoaded(const char* name) {
  if (Form* form = Forms().Find(name); form != nullptr && form->IsLoaded()) form->Unload();
}

// Step 3 of the timer: what must not stay open during a recording.
void CloseWindows(frmMain& w) {
  MainWindowModel& m = w.Model();
  // With the test menu visible, the camera window may stay open during a recording.
  if (!m("mnuTest").visible) UnloadIfLoaded("frmCamera");
  Skip([&] {
    Form* trigger = Forms().Find("frmTrigger");
    if (trigger != nullptr && trigger->IsLoaded()) {
      trigger->Hide();
      // The trigger dialog is hidden rather than unloaded, and the flag keeps note that it was
      // this code that hid it.
      w.Model().gbolTriggerFormHidden = true;
    }
  });
  for (const char* name : {"frmFile", "frmAVI", "frmPlay", "frmSetTakeGeo"}) UnloadIfLoaded(name);
}

// Step 7 of the timer: the recording shown back in a loop until a key or
// the demonstration window ends it.
void DemonstrationLoop(frmMain& w) {
  AppState& app = App();
  MesseRecord& messe = Trig().messe;
  KGRAB::CutRangeFrom(Trigger().AccessFrameRange(2));
  KGRAB::CutRangeTo(Trigger().AccessFrameRange(3));
  KGRAB::PlaySingleFrame(w.CurrentFrame());
  modMesse::TakeMesseSettings();
  // The loop below ends only when another handler clears this flag during a Yield, so it has to be
  // set before the loop starts.
  messe.gbolMessePlaying = vb::VB_TRUE;
  app.gActionState = ACTION_PLAY_FORWARD;
  Readout().gPlayMode = kPlayCutRange;
  while (messe.gbolMessePlaying != 0) {
    w.Navigation().PlayStep();
    Yield();
    // A delay of 0 or less plays without a pause.
    if (messe.glngMesseDelay > 0) CamControl::Waits().Sleep(static_cast<uint32_t>(messe.glngMesseDelay));
    Yield();
  }
  app.gActionState = ACTION_IDLE;
  // While the demonstration goes on, the action timer is left running and its next tick records
  // again; only an ended demonstration stops it here.
  if (messe.gbolMesseRecordLoop == 0) {
    // Stopped as after a recording without the loop: the cycle counts anew.
    StopActionTimer(w.Model());
    w.Model().mintMesseCycle = 0;
    app.cutRangeTo = 0;
  }
}

bool AutoSaveOn() { return Files().AutoSaveMode() == kAutoSaveOn; }

// Step 5 of StartRecord: the last automatic save's place becomes the file
// dialog's, split into drive (up to its ":"), folder and file name.
void TakeLastAutoSavePlace() {
  // For "C:/rec/run1.raw" the drive becomes "C:", the folder "/rec" and the file name "run1.raw".
  // The last slash of either kind separates folder and name; without a slash the folder is empty
  // and the whole rest is the name.
  AutoSaveParams& p = FilesMod().AutoSaveParam;
  const std::string path = Files().LastAutoSavePath();
  const size_t colon = path.find(':');
  p.strDrive = colon == std::string::npos ? ":C" : path.substr(0, colon + 1);
  const std::string rest = colon == std::string::npos ? path : path.substr(colon + 1);
  const size_t slash = rest.find_last_of("/\\");
  p.strDirectory = slash == std::string::npos ? std::string() : rest.substr(0, slash);
  p.strRawFilename = slash == std::string::npos ? rest : rest.substr(slash + 1);
  for (int16_t key : {ASK_DIRECTORY, ASK_DRIVE, ASK_FILENAME}) Files().SaveAutoSaveParam(key);
}

double CameraTemperature() {
  // Preset to unknown, so that value is returned if the call does not fill in a temperature.
  double temperature = CamControl::TEMPERATURE_UNKNOWN;
  CamControl::ReadTemperatureLimits(CamControl::TEMP_GET, temperature, 0);
  return temperature;
}

void RecordLogLine(const std::string& text) {
  KGRAB::WriteLogEntry(text, LOG_ALWAYS, RECORD_LOG_COUNTER, App().gstrLogFile, 0);
}

}  // namespace

void StartRecordTimer(frmMain& w) {
  MainWindowModel& m = w.Model();
  // A second request before the tick has done its work is dropped.
  if (m.mbolRecordStartPending) return;
  if (m.mbolRecordActionBusy && Trig().messe.gbolMesseRecordLoop != 0) {
    KGRAB::ShowMsgBox(MESSE_BUSY_TEXT, KGRAB::vbOKOnly, "");
    return;
  }
  if (App().gbolCamSetupAssigning != 0) {
    KGRAB::WriteLogEntry(ASSIGN_BUSY_LINE, LOG_ALWAYS, 0, App().gstrLogFile, 0);
    return;
  }
  // Stays set until the tick handler has finished the recording or given way to a live loop.
  m.mbolRecordStartPending = true;
  Skip([&] {
    auto& timer = m("tmrRecordAction");
    // The timer is switched off while its interval changes and then enabled, in the model as well
    // as in the wait service.
    timer.enabled = false;
    CamControl::Waits().SetTimer(WaitService::TMR_RECORD_ACTION, RECORD_ACTION_MS, false);
    timer.interval = RECORD_ACTION_MS;
    timer.enabled = true;
    CamControl::Waits().SetTimer(WaitService::TMR_RECORD_ACTION, RECORD_ACTION_MS, true);
  });
}

void tmrRecordAction_Timer(frmMain& w) {
  AppState& app = App();
  MainWindowModel& m = w.Model();
  // The recording yields: a tick meanwhile finds the handler at work.
  if (m.mbolRecordActionBusy) return;
  // The live loop is only told to end here. The timer keeps running, so a later tick, finding the
  // loop gone, starts the recording.
  if (app.gbolLiveLoopActive != 0) {
    app.gActionState = ACTION_IDLE;
    m.mbolRecordStartPending = false;
    return;
  }
  // Held through recording and playback alike; ticks that arrive during their yields return at the
  // test above.
  m.mbolRecordActionBusy = true;
  w.DoStopActions();
  CloseWindows(w);
  const int32_t result = StartRecord(w);
  m.mbolRecordStartPending = false;
  // Read after the recording, because the demonstration may have been ended while it ran.
  const bool messeLoop = Trig().messe.gbolMesseRecordLoop != 0;
  if (!messeLoop || result < 0) {
    // The increment below turns -1 into 0, so a single or failed recording leaves the cycle count
    // at 0.
    m.mintMesseCycle = -1;
    StopActionTimer(m);
  }
  ++m.mintMesseCycle;
  // The main window may have closed during the recording; then the program ends without playback
  // or another Sync.
  if (app.gbolfrmMainLoaded == 0) {
    m.mbolRecordActionBusy = false;
    KGRAB::ExitApplication();
    KGRAB::EndProgram();
    return;
  }
  if (messeLoop && result >= 0) DemonstrationLoop(w);
  m.mbolRecordActionBusy = false;
  w.Sync();
}

int32_t StartRecord(frmMain& w) {
  AppState& app = App();
  MainWindowModel& m = w.Model();
  m.mbolRecordRunning = true;
  w.SetStatusPanelText(3, "");
  if (AutoSaveOn()) FilesMod().gbolFileAbort = false;
  const int16_t base = KGRAB::GetCamParSetBase();
  // A reference into the language table: the record loop takes its info text from this entry, so
  // replacing it here changes what that loop shows. The saved copy goes back at the end.
  std::string& text8 = app.gaLangText[app.gLanguage][kTextInfo];
  const std::string savedText8 = text8;
  bool text8Replaced = false;
  if (app.gaCamPar(base, CP_Sequence_Count) <= 1 && AutoSaveOn()) {
    m("LBLiNFO").height = kInfoHeightAutoSave;
    text8 = LangText(kTextInfoAutoSave);
    text8Replaced = true;
  }
  bool autoSaved = false;
  int32_t result = 0;
  bool again = false;
  do {
    // Cleared for each pass, so only a request made during this pass causes another.
    m.gbolRepeatRecord = false;
    result = w.DoRecordNow();
    bool saved = false;
    if (AutoSaveOn()) {
      m("LBLiNFO").caption = LangText(kTextSaving);
      m("LBLiNFO").visible = true;
      w.Sync();
      autoSaved = true;
    }
    int16_t freeSpace = kFreeDiskSpaceCheck;
    saved = KGRAB::RunAutoSaveAction(freeSpace);
    // Another automatic pass needs a successful save, trigger mode and an action state still at
    // recording; a stop request sets the state to idle and so ends the series.
    again = saved && app.gActionState == ACTION_RECORD && app.gintRecordingMode == kTriggerMode;
    m("LBLiNFO").visible = false;
    w.Sync();
    // An explicit repeat, or the raw test with its key, overrides the conditions above.
    if (m.gbolRepeatRecord || (FilesMod().gbolTestRaw && m.gbolKeyAutoSave)) again = true;
  } while (again && app.gbolfrmMainLoaded != 0);
  // Done once after the loop, so the file dialog gets the place of the last save in the series.
  if (autoSaved) TakeLastAutoSavePlace();
  w.Dis_EnableButtonsForRecord(true);
  w.DoStopActions();
  m.mbolRecordRunning = false;
  // Without multiple saving, automatic save holds for one start only and is switched off in the
  // stored settings and in an open trigger dialog.
  if (AutoSaveOn() && !FilesMod().AutoSaveParam.bolMultiAutoSave) {
    Files().SetAutoSaveMode(0);
    Files().SaveAutoSaveParam(ASK_AUTOSAVE);
    if (Trigger().IsLoaded()) frmTrigger().Controls()("chkAutosave").value = 0;
  }
  KGRAB::ShowAutoSaveState();
  if (text8Replaced) text8 = savedText8;
  return result;
}

// Keeps two flags: active between begin and end, and requested from a stop until end or forget.
// Commands other than the query return 2.
int32_t DoAbortRecording(frmMain& w, int32_t enuCmd) {
  MainWindowModel& m = w.Model();
  auto& vers = Cam().CamVers;
  switch (enuCmd) {
    case ABORT_BEGIN:
      m.mbolRecordActive = true;
      break;
    case ABORT_STOP: {
      if (!m.mbolRecordActive) {
        const int16_t state = Files().AutoSaveState();
        // With no recording active, a stop cancels only a save in progress.
        if (state == kAutoSaveSaving || state == kFileDialogSaving) Files().SetAutoSaveState(0);
        break;
      }
      // Kept because ABORT_END writes this count back after an abort.
      m.mlngSavedFramesAfter = vers.lngTrailerCount;
      if (App().gintRecordingMode == kTriggerMode) {
        const int16_t base = KGRAB::GetCamParSetBase();
        const int16_t port = Cam().gCommandPort;
        // The profile-switching variant is stopped by a camera reset, the others by a stop-write
        // request followed by a second memory request.
        if (vers.lngCommandVariant != kProfileSwitching) {
          CamControl::DoMemoryRequest(base, port, REQ_STOP_WRITE);
          CamControl::DoMemoryRequest(base, port, REQ_SET_BASE_128, 2, 15);
        } else {
          CamControl::RemoteCamera(base, port, REQ_RESET_CAMERA, 0, 0);
        }
      }
      App().gActionState = ACTION_IDLE;
      m.mbolAbortRequested = true;
      Files().SetAutoSaveState(0);
      break;
    }
    case ABORT_END:
      if (m.mbolAbortRequested) {
        m.mbolAbortRequested = false;
        vers.lngTrailerCount = m.mlngSavedFramesAfter;
        CamControl::ReadActualWritePointer(0, 0);
      }
      m.mbolRecordActive = false;
      break;
    case ABORT_FORGET:
      // Drops the request without restoring the trailer count, unlike ABORT_END.
      m.mbolAbortRequested = false;
      break;
    case ABORT_QUERY:
      return m.mbolAbortRequested ? 0 : 1;
    default:
      break;
  }
  return 2;
}

void writeRecordLog(frmMain& w, int16_t intNr) {
  MainWindowModel& m = w.Model();
  if (!m("mnuTestIt", ServiceMenu::ITEM_CHECK_IMAGE_MARKER).checked &&
      !m("mnuTestIt", ServiceMenu::ITEM_CHECK_IMAGE_MARKER_STOP).checked) {
    return;
  }
  // Read after the test above, so the camera is not asked for its temperature when neither menu
  // item is checked.
  const std::string temperature = "camera temp = " + vb::Str(CameraTemperature());
  if (intNr == 0) {
    const AppState& app = App();
    const auto& vers = Cam().CamVers;
    const int16_t base = KGRAB::GetCamParSetBase();
    RecordLogLine("Start recording, " + app.gstrCameraDisplayName + " #" + vers.strSerialNumber +
                  " MAC-Adresse: " + IniFile::ReadCameraMAC() + ", firmware: " + vers.strFirmware + ", " +
                  app.gstrVersionText);
    RecordLogLine("left/top=" + vb::Str(app.gaCamPar(base, CP_FrameLeft)) + "/" +
                  vb::Str(app.gaCamPar(base, CP_FrameTop)) + ", " + vb::Str(Cam().glngLineLen) + "x" +
                  vb::Str(Cam().glngNumLin) + ", " + vb::Str(app.gaCamPar(base, CP_FrameRate)) + " fps, " +
                  temperature);
  } else if (intNr == 1) {
    RecordLogLine("End recording, " + temperature);
  }
}

int32_t Wait4SDWriteComplete(frmMain& w) {
  w.SetFrameNumberCaption("");
  // A window left from an earlier wait is unloaded first, so the one loaded below starts anew with
  // the texts set here.
  UnloadIfLoaded("frmSDWritingInfo");
  const auto& vers = Cam().CamVers;
  int16_t caption = kTextSdCaptionDefault;
  int16_t progress = kTextSdProgress;
  // Standby together with SD saving has its own caption but the usual progress text; SD saving
  // alone changes both.
  if (vers.bolStandby != 0 && vers.bolAutoSaveToSd != 0) {
    caption = kTextSdStandbyCaption;
  } else if (vers.bolAutoSaveToSd != 0) {
    caption = kTextSdCaption;
    progress = kTextSdCopyProgress;
  }
  Files().SetSdWritingTexts(kTextSdTitle, caption, kTextSdAbort, progress, kTextSdFinal);
  if (Form* info = Forms().Find("frmSDWritingInfo")) info->Load();
  Files().ShowSdWritingInfoModal();
  // Read only after the modal window has closed, when the wait is over.
  return FilesMod().gSDWritingState;
}

}  // namespace RecordControl
