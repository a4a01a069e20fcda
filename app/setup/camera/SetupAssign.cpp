/*
 * Carries the dialog's edits to the camera, the settings file and the main window when the
 * operator assigns them. The change flags raised by the handlers choose the path: without a
 * geometry change cmdAssign_Click sends just what was edited, with one it has ApplyProfile set the
 * geometry, memory layout, frame range and display anew. Both paths end with a request to the
 * camera to store its settings. Most steps run inside SkipQuietly, so a fault in one does not keep
 * the later ones from running.
 */
#include "SetupAssign.h"

#include <string>

#include "AppState.h"
#include "CamState.h"
#include "CameraSetup.h"
#include "conversions/ExposureConversion.h"
#include "defaults/RegisterTables.h"
#include "display/DisplayHelpers.h"
#include "display/InfoLines.h"
#include "exit/EndProgram.h"
#include "exit/ExitPath.h"
#include "forms/Form.h"
#include "forms/FormRegistry.h"
#include "frames/FrameRanges.h"
#include "grabber/GrabberParams.h"
#include "ident/CameraHelpers.h"
#include "memory/MemoryPreparation.h"
#include "memory/MemoryRequest.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "neighbours/PictureView.h"
#include "neighbours/ServiceTools.h"
#include "neighbours/TriggerDialog.h"
#include "params/CalculateFrameRates.h"
#include "params/CamParRecords.h"
#include "params/SettingsFile.h"
#include "registers/CorrectionCommands.h"
#include "requests/RemoteCamera.h"
#include "requests/SkipOnFault.h"
#include "settings/ConnectSetup.h"
#include "texts/Formatting.h"
#include "timing/SensorFrequencies.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

using CamControl::SkipQuietly;

namespace {

// The busy state is respected by default; the frame-rate request at the end of an assignment is
// the one call here that passes it by.
void Send(int16_t set, int32_t request, int16_t bypassBusy = 0) {
  CamControl::RemoteCamera(set, Cam().gCommandPort, request, bypassBusy);
}

bool NewerType() {
  const int32_t type = Cam().CamVers.CameraType;
  return type == CAMTYPE_KESTRA6 || type == CAMTYPE_KESTRA7;
}

void WriteCameraSettings() { KGRAB::WriteSettings(App().gstrCamFile); }

}  // namespace

void SetupAssign::cmdAssign_Click() {
  RunningScope running(f.Depth());
  AppState& app = App();
  SetupControls& c = f.c;
  app.gbolCamSetupAssigning = vb::VB_TRUE;
  // Set 0 serves as the fallback if SetBase fails.
  int16_t b = 0;
  SkipQuietly([&] { b = f.SetBase(); });
  SkipQuietly([&] {
    app.gaCamPar(b, CP_Center_region_of_interest) = static_cast<int16_t>(c.Value("chkCenter") == 1 ? 1 : 0);
  });
  // Both buttons stay disabled until the end, so the operator cannot start a second assignment or
  // close the dialog in the middle of this one.
  c.SetEnabled("cmdAssign", false);
  c.SetEnabled("cmdClose", false);
  f.Changed();
  // Evaluating the exposure field below may raise the flag without an edit. The former value is
  // kept and put back after anyChange has been formed, so a flag raised in this way counts for the
  // memory preparation but sends no timing.
  const int16_t exposureChanged = app.gbolExposureChanged;
  SkipQuietly([&] { f.exposure.txtExposureTime_Change(); });
  const bool anyChange = app.gbolCamParChanged != 0 || app.gbolGainChanged != 0 ||
                         app.gbolTriggerOptionsChanged != 0 || app.gbolExposureChanged != 0 ||
                         app.gbolBlackLevelChanged != 0 || app.gbolLowLightChanged != 0 ||
                         app.gbolVymarGainChanged != 0 || app.gbolSlopeChanged != 0;
  // Paired with the call with 1 near the end. Both depend on the same constant, so clearing the
  // flags in between cannot leave one without the other.
  if (anyChange) SkipQuietly([&] { CamControl::PrepareRecordMemory(0, b); });
  // A black level edited alone is stored as the slope is (its value was
  // sent but never written or kept in the camera).
  const bool blackLevelChanged = app.gbolBlackLevelChanged != 0;
  app.gbolBlackLevelChanged = 0;
  app.gbolExposureChanged = exposureChanged;

  const bool geometry = app.gbolCamParChanged != 0;
  // Without a geometry change, written limits the file to one write and store gathers the need to
  // store into one request: edited gain, exposure and trigger options together still give one of
  // each.
  bool written = false, store = false;
  if (!geometry) {
    if (app.gbolGainChanged != 0) {
      app.gbolGainChanged = 0;
      // Has to be in the set before the gain and amplifier requests, which are given the set index
      // and no values.
      SkipQuietly([&] { app.gaCamPar(b, CP_BlackLevel) = vb::Val(c.Text("txtRegA", 6)); });
      SkipQuietly([&] { Send(b, REQ_SET_GAIN); });
      SkipQuietly([&] { Send(b, REQ_SET_AMPLIFIER); });
      SkipQuietly(WriteCameraSettings);
      written = store = true;
    }
    if (app.gbolExposureChanged != 0) {
      app.gbolExposureChanged = 0;
      SkipQuietly([] { KGRAB::StoreShutterOptionsAll(true); });
      // The comma operator makes both parts one statement under the if, so written is raised just
      // where the write is attempted.
      if (!written) SkipQuietly(WriteCameraSettings), written = true;
      SkipQuietly([&] { Send(b, REQ_SET_TIMING); });
      store = true;
    }
    if (app.gbolLowLightChanged != 0) {
      app.gbolLowLightChanged = 0;
      SkipQuietly([] { KGRAB::StoreShutterOptionsAll(true); });
      if (!written) SkipQuietly(WriteCameraSettings), written = true;
      store = true;
    }
  } else {
    // Gain, exposure and low-light edits get no requests of their own on this path; their flags
    // fall before the profile is applied.
    app.gbolGainChanged = app.gbolExposureChanged = app.gbolLowLightChanged = 0;
    // The picture lets go of its image before ApplyProfile changes the image size and the memory
    // layout beneath it.
    SkipQuietly([] { Picture().ResetImagePointers(); });
    SkipQuietly([] { Frames().ReadAndShowFrame(0, FC_SKIP_NEXT_LIVE); });
    SkipQuietly([&] { ApplyProfile(); });
    written = store = true;
    SkipQuietly([] { Main().Form_Resize(); });
    SkipQuietly([] { Frames().ReadAndShowFrame(0, FC_REDRAW_NEXT); });
    SkipQuietly([] { Main().ImageMarkerToIIF(); });
    app.gbolLiveRestartRequested = vb::VB_TRUE;
    // The picture let go above stays empty unless live display runs: the
    // operator who assigned a geometry gets one frame of it, as after the
    // connection. Live starts anew for it, so no frame of the old geometry
    // is on its way to be dropped.
    if (f.Visible() && app.gActionState == ACTION_IDLE && app.gSyncInEnabled == 0 &&
        !Service().ImageSizeTestRunning()) {
      SkipQuietly([] { Frames().ReadAndShowFrame(0, FC_NO_SKIP_NEXT_LIVE); });
      SkipQuietly([] { Frames().ShowOneLiveFrame(); });
    }
  }
  // These options were sent by their handlers at the click, so what remains is to write the file
  // and have the camera store them.
  if (app.gbolTriggerOptionsChanged != 0) {
    app.gbolTriggerOptionsChanged = 0;
    store = true;
    if (!written) SkipQuietly(WriteCameraSettings), written = true;
  }
  if (app.gbolVymarGainChanged != 0 || app.gbolSlopeChanged != 0 || blackLevelChanged) {
    app.gbolVymarGainChanged = app.gbolSlopeChanged = 0;
    if (!written) SkipQuietly(WriteCameraSettings), written = true;
    store = true;
  }
  // Asked for again because ApplyProfile sets the camera type and scan mode, so the set in force
  // may no longer be the one found at the start.
  SkipQuietly([&] { b = f.SetBase(); });
  // Follows the requests that set values, so that the camera stores the new state and not the old
  // one.
  if (store) SkipQuietly([&] { Send(b, REQ_STORE_SETTINGS); });
  if (geometry) {
    SkipQuietly([&] {
      if (vb::CLng(app.gaCamPar(b, CP_UseLowLight)) == 1) Send(b, REQ_SET_FRAME_RATE, vb::VB_TRUE);
    });
  }
  if (anyChange) SkipQuietly([&] { CamControl::PrepareRecordMemory(1, b); });
  SkipQuietly([] { KGRAB::UpdateIndicatorLabel(); });
  c.SetEnabled("cmdClose", true);
  c.SetEnabled("cmdAssign", true);
  SkipQuietly([] { Picture().Refresh(); });
  SkipQuietly([&] { f.Null_frmCameraHelpId(); });
  if (anyChange && !Service().ImageSizeTestRunning()) SkipQuietly([] { Trigger().ReloadAdjustCamParFormIfOpen(); });
  app.gbolCamSetupAssigning = 0;
  f.Changed();
}

void SetupAssign::ApplyProfile() {
  RunningScope running(f.Depth());
  AppState& app = App();
  CamState& cam = Cam();
  SetupControls& c = f.c;
  const int16_t b0 = f.SetBase();
  // Type index and image size are noted before anything changes: the size shows later whether the
  // geometry really differs, and the type index names the record that gets the converted exposure.
  const int16_t typeOnEntry = app.gCamParCamTyp;
  const int32_t w0 = cam.glngLineLen, h0 = cam.glngNumLin;
  app.gCamParScanMode = 0;
  app.gCamParCamTyp = f.intCamEntry;

  const bool low = vb::CLng(app.gaCamPar(b0, CP_UseLowLight)) != 0;
  int32_t t0 = 0;
  SkipQuietly([&] {
    // Reads the exposure of the mode not in use and turns it into a time under the old frame rate
    // and height. If this fails, t0 stays 0 and is later raised to the lower limit.
    const int32_t unused = vb::CLng(app.gaCamPar(b0, low ? CP_Photo : CP_PhotoLow));
    t0 = CamControl::ConvertExposure(0, unused, app.gaCamPar(b0, CP_FrameRate), h0);
  });
  KGRAB::CheckFrameRateLimitsAndSave();
  SkipQuietly([&] {
    int32_t sensor = 0, pixel = 0, frequency = 0;
    CamControl::CalcSensorFrequencies(b0, sensor, pixel, frequency);
  });
  if (vb::CLng(app.gaCamPar(b0, CP_UseLowLight)) != 1) f.exposure.ApplyMaxShutterLimit();
  const KGRAB::SetKey key{f.intCamEntry, static_cast<int16_t>(f.intScanMode + 1)};
  // A geometry beyond the clock is fitted, written to the file and read into new records, so that
  // sets, file and records agree before the camera is given the size.
  if (!KGRAB::IsGeometryWithinClock(key)) {
    KGRAB::FitGeometryToClock(key);
    WriteCameraSettings();
    KGRAB::BuildCamParRecords();
  }
  app.gbolApplyingProfile = vb::VB_TRUE;
  Main().RecLiveForCameraEnabeld(false);
  // Int cuts the entry to a whole number, so "12.7" is saved as 12. The value goes to the mode
  // that was in use on entry.
  f.exposure.SaveExposureRegisterValue(b0, vb::CLng(vb::Int(vb::Val(c.Text("txtExposureTime")))), low);
  CamVersRecord& vers = cam.CamVers;
  vers.bolDoubleSpeedActive = CamControl::IsNonZero(static_cast<int16_t>(c.Value("chkDoubleSpeed")));
  auto& steps = vers.gaFrameSourceSteps[static_cast<size_t>(vers.gFrameSource & 3)];
  // The chosen scale in steps 0 and 1 becomes the one in steps 2 and 3, ahead of the geometry call
  // that follows.
  steps[2] = steps[0];
  steps[3] = steps[1];
  CamControl::SetImageGeometry(CamControl::GEOMETRY_WRITE, app.gCamParCamTyp, app.gCamParScanMode, 0, 4, 0);
  // SetImageGeometry has set the current size by now. If it equals the size on entry, the frame
  // range, the main window's layout and an open play window are left alone.
  const bool sizeChanged = cam.glngLineLen != w0 || cam.glngNumLin != h0;
  if (sizeChanged) {
    app.glngDisplayFirstFrame = 1;
    AktParameter();
    if (Form* play = Forms().Find("frmPlay")) play->Unload();
  }
  KGRAB::UpdateStatusBar();
  SkipQuietly([&] {
    app.gstrInfoText = KGRAB::WrapInfoText(app.gstrInfoTextRaw, vb::CInt(app.gaCamPar(b0, CP_LineLen)));
  });
  CamControl::DoMemoryRequest(b0, cam.gCommandPort, REQ_CALC_SEQUENCE_LAYOUT);
  if (sizeChanged) {
    // What the memory held was recorded in the old size: the frame range
    // becomes the frames the memory holds in the new one.
    cam.CamVers.lngEndFrameNumber = CamControl::DoMemoryRequest(b0, cam.gCommandPort, REQ_CALC_FRAME_CAPACITY);
    // Index 0 is the first frame and index 1 the last: a capacity of 2000 gives the range 1 to
    // 2000.
    Trigger().StoreFrameRange(0, 1);
    Trigger().StoreFrameRange(1, cam.CamVers.lngEndFrameNumber);
    KGRAB::UpdateFrameRangeControls();
  }
  double zero = 0.0;
  if (vb::CLng(app.gaCamPar(b0, CP_Frames_before_relative)) == 0) {
    Trigger().HandleFramesBeforeRelative(2, zero);
    Trigger().HandleFramesBeforeRelative(0, zero);
  }
  Trigger().HandleFramesBeforeRelative(2, zero);
  Trigger().ShowFramesBeforeRelative();
  AdjustTrailercount(b0);
  Main().RecLiveForCameraEnabeld(true);

  // The exposure of the mode not in use keeps its time under the new frame
  // timing, in the record of the camera type index in force on entry.
  SkipQuietly([&] {
    const double fps1 = app.gaCamPar(b0, CP_FrameRate);
    const int32_t h1 = vb::CLng(app.gaCamPar(b0, CP_NumLin));
    const int32_t w1 = vb::CLng(app.gaCamPar(b0, CP_LineLen));
    int32_t minimum = 0, maximum = 0;
    CamControl::ConvertExposureLimits(fps1, w1, h1, minimum, maximum, vb::ToVbBool(!low));
    // The time is kept as far as the new limits allow: 500 stays 500, but becomes 400 if the new
    // maximum is 400. It is then turned back into a register value with the new rate and height.
    const int32_t t1 = CalculateFrameRates::ClampLong(minimum, t0, maximum);
    const int32_t r1 = CamControl::ConvertExposure(1, t1, fps1, h1);
    // The checked access comes before the writes, so an index outside the table leaves set and
    // record as they were.
    CamParRecord& record = app.gaCamParRecords.at(static_cast<size_t>(typeOnEntry));
    if (low) {
      app.gaCamPar(b0, CP_Photo) = r1;
      record.lngExposure = r1;
      record.lngExposureLow = vb::CLng(app.gaCamPar(b0, CP_PhotoLow));
    } else {
      app.gaCamPar(b0, CP_PhotoLow) = r1;
      record.lngExposureLow = r1;
      record.lngExposure = vb::CLng(app.gaCamPar(b0, CP_Photo));
    }
  });
  app.gbolApplyingProfile = 0;
  // If the program is no longer running by this point, the shutdown is completed here, after the
  // flag for the profile has been taken down.
  if (app.gbolAppRunning == 0) {
    KGRAB::ExitApplication();
    KGRAB::EndProgram();
  }
}

void SetupAssign::AdjustTrailercount(int16_t intIndex) {
  AppState& app = App();
  TriggerDialog& trigger = Trigger();
  if (trigger.IsLoaded() && app.gTriggerFormClosed == 0) {
    trigger.ReloadTriggerFormIfOpen();
  } else {
    // The trigger values are sent through the dialog, so it is loaded even when not open. Marking
    // it closed makes the next call take this branch again instead of reloading it as an open
    // window.
    trigger.Load();
    app.gTriggerFormClosed = vb::VB_TRUE;
  }
  trigger.SendTriggerValues(intIndex, vb::VB_TRUE, vb::VB_TRUE, vb::VB_TRUE);
  CamControl::ReadActualWritePointer(vb::VB_TRUE, vb::VB_TRUE);
}

void SetupAssign::SetDefaultParams(bool bolSetAllRegs_ax) {
  RunningScope running(f.Depth());
  SetupControls& c = f.c;
  if (NewerType()) {
    c.SetText("txtGain", "1");
    // Setting the text from code moves no focus, so the handler that follows an operator's entry
    // is called by hand; the same holds for slope and black level.
    f.gain.txtGain_LostFocus();
    c.SetText("txtSlope", "1");
    f.gain.txtSlope_LostFocus();
    c.SetText("txtBlacklevelVymar", "128");
    f.gain.txtBlacklevelVymar_LostFocus();
    return;
  }
  const int16_t entry8 = CamControl::SetRegisterTable(1, 8, 0);
  const int16_t entry2 = CamControl::SetRegisterTable(1, 2, 0);
  // A 0 in entry 8 or 2 is enough to load and send the full defaults, even if the caller did not
  // ask for all registers.
  if (bolSetAllRegs_ax || entry8 == 0 || entry2 == 0) {
    CamControl::LoadRegisterDefaults();
    CamControl::SendAmplifierDefaults();
  }
  int32_t value = 109;
  switch (Cam().CamVers.CameraType) {
    case CAMTYPE_KESTRA3:
      value = 19;
      break;
    case CAMTYPE_KESTRA4:
      value = Cam().CamVers.gaFrameSourceParams[0].colorMode2 == 1 ? 32 : 58;
      break;
    case CAMTYPE_KESTRA5:
      value = 32;
      break;
    default:
      break;
  }
  c.Select("optGain", 0);
  // A slider already at the default is left alone, so its change handler has no cause to run.
  if (c.Value("sldRegA", 6) != value) c.SetValue("sldRegA", 6, value);
}

// Fits the picture area and, unless it is maximised or minimised, the main window to the new image
// size, then clears the frame number and time stamp of the old picture. The three blocks are
// skipped separately on a fault, so a failed layout still leaves the captions cleared.
void SetupAssign::AktParameter() {
  RunningScope running(f.Depth());
  MainWindow& main = Main();
  IPictureView& picture = Picture();
  SkipQuietly([] { KGRAB::ReserveInfoText(); });
  SkipQuietly([&] {
    using Prop = MainWindow::ControlProp;
    picture.SetViewFlip(true);
    picture.SetPaint(false);
    const int32_t zoom = main.ControlProperty("vsbZoom", -1, Prop::Width);
    main.SetControlProperty("Pictor1", -1, Prop::Width, main.ScaleWidth() - 2 * zoom);
    main.SetControlProperty("Pictor1", -1, Prop::Height, main.calculatePictorHeight());
    Form* mainForm = Forms().Find("frmMain");
    if (mainForm == nullptr || mainForm->GetWindowState() == Form::vbNormal) {
      // Resizing is barred while width and height are set from here, and allowed again once both
      // are done.
      KGRAB::ResizeAllowed(1, 0);
      int32_t pw = main.ControlProperty("Pictor1", -1, Prop::Width);
      const int32_t toolBar = main.ControlProperty("picToolBar", -1, Prop::Width);
      // The window must not become narrower than the tool bar: with a picture of 300, a zoom bar
      // of 20 and a tool bar of 500, pw becomes 480 and the window 620 wide.
      if (toolBar > pw + zoom) pw = toolBar - zoom;
      main.SetWindowWidth(2 * zoom + pw + 100);
      KGRAB::FitMainWindowHeight();
      picture.SetViewCenter(true);
      picture.SetViewCenter(false);
      KGRAB::ResizeAllowed(1, vb::VB_TRUE);
    }
  });
  SkipQuietly([&] {
    main.SetFrameNumberCaption("");
    main.SetTimeStampLabel("");
  });
  SkipQuietly([&] {
    const bool checked = main.ServiceItemChecked(3);
    // The menu handler is called just when the tick and the kept state disagree; calling it each
    // time would act on a state that already fits.
    if (checked != (App().gaServiceMenuState[3] != 0)) main.handleTestMnu(3, false);
  });
}
