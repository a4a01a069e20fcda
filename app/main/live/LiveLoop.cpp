/*
 * Keeps the live picture running by requesting one frame after another in a loop that blocks its
 * caller, with the trigger light and the image trigger served before each FC_LIVE_NEXT. The loop
 * shares its state with the rest of the program through AppState: a gActionState other than
 * ACTION_LIVE ends it, and gGlintraAdjustState asks it for an automatic adjustment. RunLoop
 * decides when to end and hands back two values, the frame result and the camera status word.
 * DoLiveNow picks the stop sequence from them.
 */
#include "live/LiveLoop.h"

#include <exception>

#include "AppState.h"
#include "CamState.h"
#include "channel/WaitService.h"
#include "defaults/StatusIndicators.h"
#include "display/DisplayHelpers.h"
#include "display/InfoLines.h"
#include "exit/EndProgram.h"
#include "exit/ExitPath.h"
#include "forms/FormRegistry.h"
#include "frames/FrameRanges.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"
#include "log/WriteLog.h"
#include "memory/RecordingLayout.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/Neighbours.h"
#include "neighbours/RecordingFiles.h"
#include "neighbours/ServiceTools.h"
#include "neighbours/SetupDialogs.h"
#include "neighbours/TriggerDialog.h"
#include "play/RawPlayback.h"
#include "readout/FrameErrors.h"
#include "readout/FramesState.h"
#include "requests/CameraRequest.h"
#include "requests/RemoteCamera.h"
#include "save/DiskSpace.h"
#include "servicemenu/ServiceMenu.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"
#include "vb/VbFormat.h"
#include "vb/VbText.h"
#include "window/frmMain.h"

namespace LiveLoop {

namespace {

constexpr int16_t kStatusClear = 1;
constexpr int16_t kStatusLive = 2;
constexpr int16_t kStatusTimeout = 3;
constexpr int16_t kMarkerPosition = 4;
constexpr int16_t kMarkerStop = 1;
// ImageTrigger sends kRoiNormal when it re-arms, kRoiSample in the adjustment steps 3 to 6 and
// kRoiLastSample in step 7.
constexpr int16_t kRoiNormal = 0;
constexpr int16_t kRoiSample = 1;
constexpr int16_t kRoiLastSample = 2;
// The live flag once the image trigger is armed (True itself reads it).
constexpr int16_t kLiveArmed = 1;

void Log(const std::string& text) { KGRAB::WriteLogEntry(text, LOG_ALWAYS, 0, App().gstrLogFile, 0); }

// The status word starts at 0 in DoLiveNow, so a loop that ended without reading it counts as a
// camera that does not record.
bool CameraRecords(int32_t s) { return s == 1 || s == 2; }

// Step 7.3: the trigger-input light of the camera setup dialog.
void ShowTriggerInput(int16_t base) {
  // Does nothing while the camera window is not loaded. A disabled external trigger takes the
  // neutral button colour and returns before the input flag is looked at.
  SetupDialogs& setup = Setup();
  if (!setup.CameraWindowLoaded()) return;
  if (App().gaCamPar(base, CP_External_trigger_disabled) == 1) {
    setup.SetTriggerLabelsBackColor(COLOUR_BUTTON_FACE);
    return;
  }
  const uint32_t colour = Readout().gSyncInputFlag != 0 ? COLOUR_RED : COLOUR_GREEN;
  if (setup.TriggerLabelVisible()) {
    setup.SetTriggerLabelBackColor(colour);
  } else {
    setup.SetSyncInLabelBackColor(colour);
  }
}

// Step 7.4: re-arming, area colour and the automatic adjustment.
void ImageTrigger(frmMain& w, int16_t base, int16_t& adjustStep) {
  // One call per loop pass. adjustStep belongs to RunLoop and carries the adjustment from pass to
  // pass: 0 is none, 1 a new request, 2 to 6 under way. A request of 1 re-arms and becomes 2; the
  // next four passes count to 3, 4, 5 and 6 and send a sample each; the pass that reaches 7 sends
  // the last sample and returns to 0.
  AppState& app = App();
  if (app.gaCamPar(base, CP_Glintra_active) != 1) return;
  const int16_t port = Cam().gCommandPort;
  const bool armed = KGRAB::AccessLiveFlag(vb::VB_TRUE) != 0;
  // A new adjustment re-arms even when the flag says the trigger is armed already.
  if (!armed || adjustStep == 1) {
    // The ticked test item holds back both commands, yet the flag below is still set, so the
    // trigger counts as armed.
    if (!w.Model()("mnuTestIt", ServiceMenu::ITEM_LIVE_WITHOUT_SERIAL).checked) {
      CamControl::RemoteCamera(base, port, REQ_RETRIGGER);
      Trigger().RoiDataToGlintra(kRoiNormal);
    }
    KGRAB::AccessLiveFlag(kLiveArmed);
  }
  // The area colour follows the trigger flag only outside an adjustment.
  if (adjustStep == 0) KGRAB::SetDisplayRoiColor(Readout().gTriggerAreaFlag != 0 ? COLOUR_RED : COLOUR_GREEN);
  if (adjustStep > 1) {
    ++adjustStep;
    if (adjustStep == ADJUST_LAST_STEP) {
      Trigger().RoiDataToGlintra(kRoiLastSample);
      adjustStep = 0;
      // Must be cleared together with adjustStep: RunLoop copies this value whenever adjustStep is
      // 0, so a leftover 1 would start the adjustment again on the next pass.
      app.gGlintraAdjustState = 0;
      if (Cam().CamVers.lngCommandVariant == 1) {
        const int32_t type = Cam().CamVers.CameraType;
        if (type == 6 || type == 7) {
          CamControl::RemoteCamera(base, port, REQ_PROFILE_PF, 0, 3);
        } else {
          CamControl::RemoteCamera(base, port, REQ_SELECT_PROFILE, 0, PROFILE_LOW);
          CamControl::RemoteCamera(base, port, REQ_SELECT_PROFILE, 0, PROFILE_HIGH);
        }
      }
    } else {
      Trigger().RoiDataToGlintra(kRoiSample);
    }
  }
  // Stands last so that the pass that re-arms takes no sample; sampling begins with the next pass.
  if (adjustStep == 1) adjustStep = 2;
}

int32_t RunLoop(frmMain& w, int32_t lngLiveTime, int32_t& s) {
  AppState& app = App();
  MainWindowModel& m = w.Model();
  FrameReadout& frames = Frames();
  app.gbolLiveLoopActive = vb::VB_TRUE;
  CamControl::ResetFrameInfo();
  // The time limit counts from here, so unloading the dialogs and starting live use up part of
  // lngLiveTime.
  const int32_t start = modWritelog::ElapsedMs(false);
  for (const char* name : {"frmPlay", "frmAVI", "frmFile"}) {
    if (Form* form = Forms().Find(name); form != nullptr && form->IsLoaded()) form->Unload();
  }
  // Has to be set before the condition below is created, because that condition reads any other
  // state as a request to end.
  app.gActionState = ACTION_LIVE;
  // Stop, or the window closed, ends the loop at once, also inside an
  // exchange with a camera that does not answer: the loop stops waiting
  // for it, and the next exchange waits for its end.
  const bool windowOpen = app.gbolfrmMainLoaded != 0;
  // windowOpen is captured by value: if the main window was not loaded at the start, its absence
  // is not taken for a closing. The object ends with RunLoop, before DoLiveNow sends FC_LIVE_STOP.
  const CamControl::ExchangesAbandonedWhen askedToEnd(
      [&app, windowOpen] { return app.gActionState != ACTION_LIVE || (windowOpen && app.gbolfrmMainLoaded == 0); });
  w.SetMenuStateLive();
  w.ShowToolbarButtonDown(TB_LIVE);
  frames.ReadAndShowFrame(0, FC_SOURCE_CAMERA);
  w.Dis_EnableButtonsForLive(false);
  w.DispStatus(kStatusLive);
  KGRAB::SetDisplayRoiColor(COLOUR_RED);
  // Resets the flag, so the first pass of ImageTrigger finds the trigger unarmed and arms it.
  KGRAB::AccessLiveFlag(vb::VB_FALSE);
  app.gGlintraAdjustState = 0;
  int16_t adjustStep = 0;
  int32_t marker = 0;
  KGRAB::SetFrameMarker(kMarkerPosition, marker);

  int32_t r = frames.ReadAndShowFrame(0, FC_LIVE_START);
  CamControl::SetStatusPending(r);
  // LIVE_START_GOES_ON is the one non-zero start result that still enters the loop. Any other
  // returns here, and DoLiveNow does the stopping.
  if (r != 0 && r != LIVE_START_GOES_ON) {
    w.DispStatus(kStatusTimeout);
    return r;
  }
  int32_t failures = 0;
  int16_t modeSeen = 0;
  bool failedOut = false;
  while (true) {
    if (app.gActionState != ACTION_LIVE) break;
    if (adjustStep == 0) adjustStep = app.gGlintraAdjustState;
    const int16_t base = KGRAB::GetCamParSetBase();
    ShowTriggerInput(base);
    ImageTrigger(w, base, adjustStep);
    // modeSeen starts at 0, so a recording mode other than 0 refreshes the status in the first
    // pass too.
    if (app.gintRecordingMode != modeSeen) {
      modeSeen = app.gintRecordingMode;
      w.DispStatus(kStatusLive);
    }
    if (m.gbolInfoLine) KGRAB::BuildInfoLine(1, 0, 0, 0);
    r = frames.ReadAndShowFrame(0, FC_LIVE_NEXT);
    if (w.DisplayPpinChecked()) {
      w.SetDigStatusLabel(GetDigStatus());
      w.SetAnalogStatusLabel(GetAnalogStatus());
    }
    // Tested after the frame, so live can overrun the limit by the time one frame takes. Reaching
    // the limit gives 0 even if that last frame failed.
    if (lngLiveTime > 0 && modWritelog::ElapsedMs(false) - start >= lngLiveTime) {
      r = 0;
      break;
    }
    if (r == 0) {
      // Only failures in a row count; one good frame starts the count afresh.
      failures = 0;
      continue;
    }
    if (Service().ImageSizeTestRunning()) Service().StopImageSizeTest();
    // Stop, clicked while the frame was awaited, ends the loop before a
    // restart (whose waits, begun after it, would not see it), as a Stop
    // after a good frame does.
    if (app.gActionState != ACTION_LIVE) {
      r = 0;
      break;
    }
    if (m.gbolLiveRestartOnce) {
      // Cleared before the restart, so one request gives one restart. The failed frame behind it
      // is not counted.
      m.gbolLiveRestartOnce = false;
      frames.ReadAndShowFrame(0, FC_LIVE_START);
      continue;
    }
    // With FAILURES_TOLERATED at 3, the first three failures in a row raise the count to 3 and the
    // fourth ends live with r still holding its error. The log entry then shows 3 + 1 = 4
    // failures.
    if (failures >= FAILURES_TOLERATED) {
      failedOut = true;
      break;
    }
    // A missing frame may mean that the camera has begun to record by itself. Status 1 or 2 then
    // starts the record timer and leaves the loop without counting a failure.
    s = CamControl::ReadCameraStatusWord();
    if (CameraRecords(s)) {
      w.StartRecordTimer();
      Log("--- camera changed in live to record mode ---");
      break;
    }
    // A tolerated failure is forgotten here, so a Stop seen at the top of the next pass does not
    // return its error.
    r = 0;
    ++failures;
  }
  if (failedOut) {
    // Once per loss: the loop ends here.
    Log("--- no frame from the camera in live mode, live stopped (" + vb::Str(failures + 1) + " failures, last rc =" +
        vb::Str(r) + ") ---");
    w.DispStatus(kStatusTimeout);
  }
  return r;
}

}  // namespace

int32_t DoLiveNow(frmMain& w, int32_t lngLiveTime) {
  AppState& app = App();
  int32_t r = 0;
  int32_t s = 0;
  try {
    r = RunLoop(w, lngLiveTime, s);
    // When the camera records by itself the whole stop sequence is left out, since RunLoop has
    // already started the record timer.
    if (!CameraRecords(s)) {
      w.DispStatus(r != 0 ? kStatusTimeout : kStatusClear);
      Frames().ReadAndShowFrame(0, FC_LIVE_STOP);
      w.DoStopActions();
      w.Dis_EnableButtonsForLive(true);
    }
  } catch (const vb::VbError& e) {
    Log("abort Livemode by operator" + vb::Str(e.Number()) + ", " + e.what());
    KGRAB::EndProgram();
  } catch (const std::exception& e) {
    Log(std::string("abort Livemode by operator 0, ") + e.what());
    KGRAB::EndProgram();
  }
  // The window may have been closed during the loop; the program is then ended from here, after
  // the loop has returned.
  if (app.gbolfrmMainLoaded == 0) {
    KGRAB::ExitApplication();
    KGRAB::EndProgram();
  }
  app.gbolLiveLoopActive = vb::VB_FALSE;
  return r;
}

std::string FormatDigInput(int32_t DigInputData) {
  // The characters are inverted and run from bit 8 down to bit 1. An input of 5 has bits 4 and 1
  // set and gives "D:1010"; for sub-kinds 1 and 2 the loop stops after bit 8 and gives "D:1".
  const int32_t kind = Cam().CamVers.lngSubKind;
  const bool single = kind == 1 || kind == 2;
  std::string text = "D:";
  for (int32_t bit : {8, 4, 2, 1}) {
    text += (DigInputData & bit) != 0 ? "0" : "1";
    if (single) break;
  }
  return text;
}

std::string GetDigStatus() { return FormatDigInput(Readout().gDigitalInputs); }

std::string FormatAnalogInput(int32_t lngAnalog) {
  const int32_t kind = Cam().CamVers.lngSubKind;
  if (kind == 1 || kind == 2) return "";
  std::string unit;
  std::string format;
  // GetADValue also fills unit and format, so it has to run before the text is put together.
  const double value = Setup().GetADValue(lngAnalog, unit, format, 0);
  return "A:" + vb::Format(value, format) + " " + unit;
}

std::string GetAnalogStatus() { return FormatAnalogInput(Readout().gAnalogInput); }

void imgLive_Click(frmMain& w) {
  MainWindowModel& m = w.Model();
  // DoLiveNow returns only when live has ended, so the flag stays set for the whole live run and
  // further clicks meanwhile are ignored.
  if (m.mbolLiveClickBusy) return;
  m.mbolLiveClickBusy = true;
  RawPlayback::changeToCameraBild();
  DoLiveNow(w, 0);
  m.mbolLiveClickBusy = false;
}

void mnuLive_Click(frmMain& w) {
  if (w.Model()("mnuLive").checked) {
    w.DoStopActions();
  } else {
    DoLiveNow(w, 0);
  }
}

void mnuStop_Click(frmMain& w) {
  int32_t frame = 0;
  KGRAB::SetFrameMarker(kMarkerStop, frame);
  w.DoStopActions();
}

void imgStop_Click(frmMain& w) {
  // Withdraws the mark that the F6 key sets in KeyMap when it switches auto-save on; mnuStop_Click
  // leaves that mark alone.
  w.Model().gbolKeyAutoSave = false;
  w.DoStopActions();
}

void imgStartRecord_Click(frmMain& w) {
  w.Model()("lblInfo2").visible = false;
  w.Sync();
  if (Files().AutoSaveMode() != 0) {
    // With auto-save on, a result below 2 ends the command before the record timer starts, and
    // lblInfo2 stays hidden.
    if (DeclaretionsMod::FramesFitStatusText(0, false) < 2) return;
    RawPlayback::put_info2(w.StatusPanel(3).text);
  }
  w.StartRecordTimer();
}

void tmrRecord_Timer(frmMain& w) { ++w.Model().mlngRecordTicks; }

}  // namespace LiveLoop
