/*
 * Runs the form-level part of the camera setup dialog: it binds button names to handlers, fills
 * the named controls from the application state in a fixed load sequence, and resets some camera
 * state on unload. The parts for exposure, gain, options, editor and assign work on the same
 * control tree and form-level variables through their reference to this object. During the load
 * glngCamDialogState steps from 2 to 1 to 0, and several steps depend on the phase they run in.
 * Control changes reach the window through Changed(), so code outside the dialog is called after
 * it.
 */
#include "CameraSetup.h"

#include <QCoreApplication>

#include "AppState.h"
#include "CamState.h"
#include "CameraSetupLayout.h"
#include "display/InfoLines.h"
#include "frames/FrameRanges.h"
#include "forms/Form.h"
#include "forms/FormRegistry.h"
#include "forms/PlaceForm.h"
#include "forms/Titles.h"
#include "help/HelpContextId.h"
#include "ident/CameraHelpers.h"
#include "ident/FeatureGates.h"
#include "log/LogFlags.h"
#include "neighbours/CameraControl.h"
#include "neighbours/Neighbours.h"
#include "neighbours/ServiceTools.h"
#include "neighbours/TriggerDialog.h"
#include "params/CamParRecords.h"
#include "texts/ToolTips.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace {

constexpr int16_t kDialogStateLayout = 2;
constexpr int16_t kDialogStateLoading = 1;
constexpr int16_t kToolTipFormId = 2;
// The mouse pointers of the grab handles: size NE-SW, N-S, NW-SE, W-E.
constexpr int16_t kSizeNESW = 6, kSizeNS = 7, kSizeNWSE = 8, kSizeWE = 9;

}  // namespace

// The parts are members declared before form and m_hooks, so they are constructed first. Their
// constructors can keep the reference to this object but must not use the form or the hooks yet.
CameraSetup::CameraSetup(Form& dialogForm, CameraSetupHooks hooks)
    : exposure(*this),
      gain(*this),
      options(*this),
      editor(*this),
      assign(*this),
      form(dialogForm),
      m_hooks(std::move(hooks)) {
  // The tree is built before any handler is registered, so the values and visibility set by the
  // layout run none of the dialog's handlers.
  BuildCameraSetupControls(c);
  RegisterHandlers();
}

// The parts register their own controls; only the form-level buttons are bound here. The handlers
// keep this, so the object has to stay at its address while c can call them. The int they receive
// goes unused.
void CameraSetup::RegisterHandlers() {
  exposure.Register();
  gain.Register();
  options.Register();
  editor.Register();
  c.OnClick("cmdAssign", [this](int) { assign.cmdAssign_Click(); });
  c.OnClick("cmdOK", [this](int) { cmdOK_Click(); });
  c.OnClick("cmdClose", [this](int) { cmdClose_Click(); });
  c.OnClick("cmdDefault", [this](int) { cmdDefault_Click(); });
  c.OnClick("cmdCamPar", [this](int) { cmdCamPar_Click(); });
  c.OnClick("cmdPlot", [this](int) { cmdPlot_Click(); });
  c.OnClick("cmdWriteFile", [this](int) { cmdWriteFile_Click(); });
  c.OnClick("cmdHelp", [this](int) { cmdHelp_Click(); });
}

void CameraSetup::Changed() {
  if (m_hooks.changed) m_hooks.changed();
}

// The control state is shown first, then messages run. A doEvents hook replaces Qt's event loop;
// with neither a hook nor a QCoreApplication nothing is processed. Handlers may run inside this
// call, so values read before it can be stale afterwards.
void CameraSetup::DoEvents() {
  Changed();
  if (m_hooks.doEvents) {
    m_hooks.doEvents();
  } else if (QCoreApplication::instance() != nullptr) {
    QCoreApplication::processEvents();
  }
}

// Without a hook the dialog counts as not visible, which keeps edit handlers that ask for
// visibility passive.
bool CameraSetup::Visible() const { return m_hooks.visible ? m_hooks.visible() : false; }

void CameraSetup::UnloadMe() {
  if (m_hooks.unload) m_hooks.unload();
}

int16_t CameraSetup::SetBase() const { return KGRAB::GetCamParSetBase(); }

// ---- loading ----

void CameraSetup::Form_Load() {
  // Held until the load returns, early return included. LoadCamPar takes a second scope on the
  // same depth counter.
  RunningScope running(m_depth);
  AppState& app = App();
  app.gbolCamSetupOpen = vb::VB_TRUE;
  bolApplyText = false;
  if ((app.gLogFlags & LOG_CAMERA_REQUEST) != 0) {
    c.SetVisible("picClocks", true);
    c.SetText("txtPixelFaktor", vb::CStr(app.gdblPixelClockFactor));
  }
  // At program start the load ends here: the open flag is set and the clock box may be shown, but
  // the controls keep their layout values and the dialog state is not touched.
  if (app.gbolStartingUp == 1) return;

  // 4: gain controls, tool tips, the records.
  app.glngCamDialogState = kDialogStateLayout;
  gain.InitGainControls();
  Changed();
  KGRAB::SetToolTips(kToolTipFormId);
  // Taken before LoadCamPar and the editor run, so that formWidth in step 12 rests on this width
  // even if the preview is resized in between.
  previewWidthAtLoad = c("Preview").width;
  for (int i = 0; i < 3; ++i) c.SetTag("txtSensorParams", i, "");
  KGRAB::BuildCamParRecords();

  // 5: the camera entries of the settings file.
  const int16_t count = app.gintCamTypeCount;
  // The layout has entries 0 to 6, hence the limit of seven. Entry 0 gets the first type name and
  // every later entry the second, because the name index is capped at 1.
  for (int i = 0; i < count && i < 7; ++i) {
    c.SetCaption("optCamName", i, app.gaCamTypeNames[static_cast<size_t>(std::min(i, 1))]);
    c.SetVisible("optCamName", i, true);
  }
  // 240 twips per entry match the row step of the layout. With two entries the height is 375 + 480
  // = 855, and with the frame's top at 120 the frame-rate frame starts at 120 + 855 + 240 = 1215.
  c.SetHeight("fraCamera", -1, 375 + 240 * count);
  intFrameRateTop = c("fraCamera").top + c("fraCamera").height + 240;

  // 6: the entry in force, then its set.
  const int16_t setBase = SetBase();
  c.Select("optCamName", app.gCamParCamTyp);
  // Has to precede LoadCamPar, which skips showing and placing the frames while the state is still
  // 2. The selection above therefore runs in state 2, the load of the set in state 1.
  app.glngCamDialogState = kDialogStateLoading;
  LoadCamPar(app.gCamParCamTyp, app.gCamParScanMode);

  // 7: the button row.
  const bool service = (app.gLogFlags & FLAG_SERVICE) != 0;
  c.SetVisible("cmdCamPar", service);
  c.SetVisible("cmdWriteFile", service);
  // Without the service flag two buttons are hidden and the other three share the row. With the
  // layout's widths plotWidth is 3600 - 240 = 3360 and buttonWidth (9720 - 3360 - 75) / 2 - 75 =
  // 3067. The buttons then start at 40, 3485 and 6637, and the last ends at 9704, inside the row's
  // 9720.
  if (!service) {
    const int32_t plotWidth = c("fraGain").width - 2 * c("cmdDefault").left;
    const int32_t buttonWidth = (c("picButtons").width - plotWidth - 75) / 2 - 75;
    c.SetWidth("cmdPlot", -1, plotWidth);
    c.SetWidth("cmdAssign", -1, buttonWidth);
    c.SetWidth("cmdClose", -1, buttonWidth);
    c.SetLeft("cmdPlot", -1, 40);
    c.SetLeft("cmdAssign", -1, c("cmdPlot").left + c("cmdPlot").width + 85);
    c.SetLeft("cmdClose", -1, c("cmdAssign").left + c("cmdAssign").width + 85);
  }

  // 8 and 9: title and captions.
  KGRAB::SetTitleFrmCamera();
  SetCaptions();

  // 10: trigger and sync options.
  SetTriggerOptions(setBase);

  // 11: the window editor's controls.
  SetUpEditorControls();

  // 12: size and place.
  formWidth = c("fraUsr").left + c("Preview").left + previewWidthAtLoad + 400;
  Changed();
  KGRAB::PlaceForm(form, FORM_NUMBER);

  // 13: the check boxes of the active set.
  const int16_t active = SetBase();
  c.SetValue("chkCenter", vb::CLng(app.gaCamPar(active, CP_Center_region_of_interest)) != 0 ? 1 : 0);
  c.SetValue("chkMaxShutter", vb::CLng(app.gaCamPar(active, CP_UseMaxShutter)) != 0 ? 1 : 0);
  c.SetValue("chkLowLight", vb::CLng(app.gaCamPar(active, CP_UseLowLight)) != 0 ? 1 : 0);

  // 14: double speed.
  CamVersRecord& vers = Cam().CamVers;
  if (vers.bolFeature7 == 0) {
    c.SetVisible("chkDoubleSpeed", false);
  } else {
    c.SetVisible("chkDoubleSpeed", true);
    c.SetValue("chkDoubleSpeed", CamControl::IsTrueFlag(vers.bolDoubleSpeedActive) != 0 ? 1 : 0);
    // The choice starts out equal to the mode in force. Form_Unload makes the two equal again,
    // which drops a choice that never became active.
    vers.bolDoubleSpeedChosen = vers.bolDoubleSpeedActive;
  }

  // 15: the image scale mode.
  SetUpScaleMode();

  // 16: the editor and the exposure of the set.
  app.glngCamDialogState = 0;
  // LoadCamPar enabled this box unconditionally, so the lock for a checked chkMaxShutter has to
  // come after it.
  c.SetEnabled("txtExposureTime", c.Value("chkMaxShutter") == 0);
  editor.ChangePreview(intCamEntry, intScanMode);
  exposure.handleLowLight(false);
  // Cleared here and once more at the very end, because the handlers run by step 17 come after
  // this line.
  app.gbolCamParChanged = 0;
  KGRAB::UpdateStatusBar();
  c.SetWidth("fraShuttercontrol", -1, c("fraShutter").width);

  // 17: the frame-rate mode; each option that becomes selected runs its
  // handler, the second stays selected.
  const bool fixedGeometry = editor.Record().bolFixedGeometry != 0;
  // Selecting the opposite option first makes the second selection a real change even if that
  // option was selected already. With fixed geometry the order is 0 then 1, otherwise 1 then 0.
  c.Select("optFrameRate", fixedGeometry ? 0 : 1);
  c.Select("optFrameRate", fixedGeometry ? 1 : 0);

  // 18: help and borders.
  for (const char* name : {"fraShuttercontrol", "cmdPlot", "cmdClose", "cmdAssign", "cmdCamPar", "MaxTimeText",
                           "chkCenter"})
    c.SetHelp(name, -1, std::nullopt, 0);
  c.SetBorderStyle("frmFrameRate", -1, 0);
  c.SetBorderStyle("frmResolutions", -1, 0);
  c.SetTop("cmdCamPar", -1, c("cmdPlot").top);
  c.SetLeft("fraShutter", -1, c("fraShuttercontrol").left);
  // This clears the help of fraUsr among others, so it must run before the lines below give fraUsr
  // its context. It also sets the captions of the two optFrameRate options.
  Null_frmCameraHelpId();
  helpContextId = HELP_CONTEXT;
  c.SetHelp("txtSensorParams", 0, HELP_CONTEXT, std::nullopt);
  c.SetHelp("fraUsr", -1, HELP_CONTEXT, std::nullopt);
  app.gbolCamParChanged = 0;
  Changed();
}

void CameraSetup::SetCaptions() {
  const auto text = [](int n) { return LangText(n); };
  c.SetCaption("fraCamera", text(76));
  c.SetCaption("fraFramerate", text(77));
  c.SetCaption("fraVariableFrameTime", text(78));
  c.SetCaption("lblTimeBetween", text(80));
  c.SetCaption("fraShuttercontrol", text(79));
  c.SetCaption("cmdClose", text(0));
  c.SetCaption("cmdAssign", text(161));
  for (int i = 0; i < 3; ++i) c.SetCaption("Captions", i, text(122 + i));
  c.SetCaption("chkCenter", text(126));
  c.SetCaption("fraUsr", text(121));
  c.SetCaption("MaxTimeText", text(125));
  // The plot button's text depends on the colour mode of the frame source: text 214 for mode 1,
  // text 225 for any other.
  c.SetCaption("cmdPlot", text(Camera().FrameSourceColorMode() == 1 ? 214 : 225));
  c.SetCaption("fraGain", text(227));
  c.SetCaption("lblGainDigital", text(228));
  c.SetCaption("lblGain", text(228));
  c.SetCaption("lblBlackLevel", text(231));
  c.SetCaption("lblBlacklevelVymar", text(231));
  c.SetCaption("lblShActTxt", text(222));
  c.SetCaption("lblSyncIn", text(315));
  // The trigger module may join the sync-in and trigger labels: it works on
  // the window, which shows the captions so far first.
  Changed();
  Trigger().CompactCameraFormLabels();
  c.SetCaption("chkLowLight", text(317));
  c.SetCaption("lblTrigger", text(230));
  c.SetCaption("lblEdge", text(316));
  c.SetCaption("chkSyncIn", text(232));
  c.SetCaption("chkIRIG_B", text(365));
  c.SetCaption("optSyncOrARM", 0, text(235));
  c.SetCaption("optSyncOrARM", 1, text(233));
  c.SetCaption("lblStrobe", text(236));
  // The suffix marks the same flag that makes cmdDefault_Click pass true to SetDefaultParams.
  c.SetCaption("cmdDefault", text(237) + (App().gbolDiagnoseMode != 0 ? " / Repair" : ""));
}

// The edges, the sync-in switch and the output choice come from AppState, while IRIG-B and the ARM
// edge come from the parameter set at setBase. Each option pair has only indexes 0 and 1, so
// stored values are clamped: -1 selects 0 and 3 selects 1.
void CameraSetup::SetTriggerOptions(int16_t setBase) {
  AppState& app = App();
  c.Select("optEdge", std::clamp<int>(app.gSyncInEdge, 0, 1));
  c.Select("optTriggerEdge", std::clamp<int>(app.gTriggerEdge, 0, 1));
  c.SetValue("chkSyncIn", app.gSyncInEnabled != 0 ? 1 : 0);
  const bool irig = Cam().CamVers.bolOptionIG != 0;
  c.SetVisible("chkIRIG_B", irig);
  c.SetValue("chkIRIG_B", vb::CLng(app.gaCamPar(setBase, CP_IRIG_B_enabled)) != 0 ? 1 : 0);
  c.Select("optSyncOrARM", std::clamp<int>(app.gArmOutSelected, 0, 1));
  options.handleArmActiveControls();
  c.Select("optARMEdge", std::clamp<int>(vb::CLng(app.gaCamPar(setBase, CP_ARMActiveEdge)), 0, 1));
  // Cleared last, so that filling the controls above does not leave the options marked as changed.
  app.gbolTriggerOptionsChanged = 0;
}

// Resets the editor's drag and busy flags and styles its controls while Rect is hidden. Rect is
// shown again at the end, but fraUsr is still hidden on return.
void CameraSetup::SetUpEditorControls() {
  c.SetVisible("fraUsr", false);
  editor.bolGeometryBusy = false;
  c.SetBackColor("Preview", -1, SensorWindowEditor::GetEditorColour(4));
  c.SetVisible("Rect", false);
  c.SetBorderColor("Rect", -1, SensorWindowEditor::GetEditorColour(1));
  editor.ShowDragHandles(false);
  // Handles k and 7 - k lie opposite each other and share a pointer: 0 and 7 on one diagonal, 2
  // and 5 on the other, 1 and 6 at the sides, 3 and 4 above and below.
  const int16_t pointers[8] = {kSizeNWSE, kSizeWE, kSizeNESW, kSizeNS, kSizeNS, kSizeNESW, kSizeWE, kSizeNWSE};
  for (int k = 0; k < 8; ++k) {
    c.SetBorderStyle("DragRect", k, 0);
    c.SetWidth("DragRect", k, 5 * 15);
    c.SetHeight("DragRect", k, 5 * 15);
    c.SetBackColor("DragRect", k, SensorWindowEditor::GetEditorColour(5));
    c.SetMousePointer("DragRect", k, pointers[k]);
  }
  editor.bolHandleDrag = false;
  editor.bolWindowDrag = false;
  c.SetBorderColor("Rect", -1, SensorWindowEditor::GetEditorColour(1));
  c.SetVisible("Rect", true);
}

// Only the two KESTRA types offer a scale mode, and each shows two of the three options. The step
// pair at positions 2 and 3 picks the option: 1/1 gives 0, 2/1 gives 1, 2/2 gives 2; another pair
// leaves the selection alone. Masking with 3 keeps the source index within 0 to 3.
void CameraSetup::SetUpScaleMode() {
  const int32_t type = Cam().CamVers.CameraType;
  if (type != CAMTYPE_KESTRA6 && type != CAMTYPE_KESTRA7) {
    c.SetVisible("picScalemode", false);
    return;
  }
  const auto& steps = Cam().CamVers.gaFrameSourceSteps[static_cast<size_t>(Cam().CamVers.gFrameSource & 3)];
  const int32_t x = steps[2], y = steps[3];
  if (x == 1 && y == 1) {
    c.Select("optScale", 0);
  } else if (x == 2 && y == 1) {
    c.Select("optScale", 1);
  } else if (x == 2 && y == 2) {
    c.Select("optScale", 2);
  }
  // The row distance is borrowed from the frame-rate options, 1560 - 1320 = 240 in the layout.
  // Whichever second option stays visible thus lands at 130 + 240 = 370, leaving no gap for the
  // hidden one.
  const int32_t d = c("optFrameRate", 1).top - c("optFrameRate", 0).top;
  c.SetTop("optScale", 0, 130);
  if (type == CAMTYPE_KESTRA7) {
    c.SetVisible("optScale", 2, false);
    c.SetTop("optScale", 1, c("optScale", 0).top + d);
    c.SetVisible("picScalemode", App().gbolCompressionAllowed != 0);
  } else {
    c.SetVisible("picScalemode", CamControl::HasFirmwareFeature8() != 0);
    c.SetVisible("optScale", 1, false);
    c.SetTop("optScale", 2, c("optScale", 0).top + d);
  }
}

void CameraSetup::Form_Unload() {
  CamVersRecord& vers = Cam().CamVers;
  vers.bolDoubleSpeedChosen = vers.bolDoubleSpeedActive;
  App().gbolCamSetupOpen = 0;
  // Positions 2 and 3, which SetUpScaleMode reads, are copied over positions 0 and 1 of the frame
  // source in use.
  auto& steps = vers.gaFrameSourceSteps[static_cast<size_t>(vers.gFrameSource & 3)];
  steps[0] = steps[2];
  steps[1] = steps[3];
}

// ---- small public procedures ----

void CameraSetup::Null_frmCameraHelpId() {
  c.SetCaption("optFrameRate", 1, LangText(342));
  c.SetCaption("optFrameRate", 0, LangText(343));
  for (const char* name : {"fraUsr", "Preview", "cmdAssign", "cmdPlot", "cmdClose", "cmdCamPar", "txtExposureTime",
                           "fraShuttercontrol", "fraVariableFrameTime", "chkVariableFrameTime", "fraFramerate",
                           "fraCamera", "cmdOK"})
    c.SetHelp(name, -1, 0, 0);
  c.SetHelp("chkCenter", -1, 0, std::nullopt);
  for (int k = 1; k <= 7; ++k) c.SetHelp("DragRect", k, std::nullopt, 0);
  c.SetHelp("optFrameRate", 1, std::nullopt, 0);
  for (const char* name : {"MaxTimeText", "lblMax", "lblMin", "fraGain", "fraShutter", "lblTimeBetween"})
    c.SetHelp(name, -1, std::nullopt, 0);
  for (int i = 1; i <= 2; ++i) c.SetHelp("Captions", i, std::nullopt, 0);
  for (int i = 1; i <= 3; ++i) {
    c.SetHelp("txtTimeBetween", i, std::nullopt, 0);
    c.SetHelp("optFrate", i, std::nullopt, 0);
  }
  for (int i = 1; i <= 6; ++i) c.SetHelp("optCamName", i, std::nullopt, 0);
}

void CameraSetup::cmdHelp_Click() { extdlls::ShowHelpContext(App().gstrHelpFile, helpContextId); }

// Keeps the rate slider at the top of its range when the typed rate reaches it or the slider
// already stood there: with a maximum of 500 and 800 typed, the slider goes to 500. Under fixed
// geometry the slider is not moved. Both range labels are refreshed either way.
void CameraSetup::setlblMaxCaption() {
  const CamParRecord& record = editor.Record();
  const SetupControls::Control& slider = c("sldFramerate");
  if (record.bolFixedGeometry == 0) {
    const double entered = vb::Val(c.Text("txtSensorParams", 2));
    if (entered >= slider.max || slider.value == slider.max) {
      // The slider follows its range; its Change fits nothing anew.
      const bool held = bolRateFromUser;
      bolRateFromUser = true;
      c.SetValue("sldFramerate", slider.max);
      bolRateFromUser = held;
    }
  }
  c.SetCaption("lblMax", vb::CStr(c("sldFramerate").max));
  c.SetCaption("lblMin", vb::CStr(c("sldFramerate").min));
  Changed();
  App().glngLastFrameRateSlider = c.Value("sldFramerate");
}

// Stores the centre of the window as the wanted point: a left edge of 100 and a line length of 640
// give 420. Dividing by 2.0 keeps the half of an odd length for CLng to round.
void CameraSetup::setWanted() {
  CamParRecord& record = editor.Record();
  record.lngWantedX = vb::CLng(record.lngFrameLeft + record.lngDisplayLineLen / 2.0);
  record.lngWantedY = vb::CLng(record.lngFrameTop + record.lngDisplayNumLin / 2.0);
}

// Part 2 includes the frame's top, so it is the lower edge plus a gap and can serve as the next
// frame's top. Parts 1 and 3 are plain heights plus 240, and part 4 is the sum of 2 and 1.
int32_t CameraSetup::GetFrmCameraPartHeight(int16_t part) const {
  switch (part) {
    case 1:
      return c("fraVariableFrameTime").height + 240;
    case 2:
      return c("fraFramerate").top + c("fraFramerate").height + 240;
    case 3:
      return c("fraShuttercontrol").height + 240;
    case 4:
      return GetFrmCameraPartHeight(2) + GetFrmCameraPartHeight(1);
    default:
      return 0;
  }
}

void CameraSetup::LoadCamPar(int16_t, int16_t) {
  RunningScope running(m_depth);
  if (App().glngCamDialogState != kDialogStateLayout) {
    c.SetVisible("fraFramerate", true);
    c.SetTop("fraFramerate", -1, intFrameRateTop);
    c.SetHeight("fraFramerate", -1, c("fraUsr").height);
    c.SetEnabled("txtExposureTime", true);
    c.SetVisible("fraShuttercontrol", true);
    c.SetVisible("fraVariableFrameTime", true);
    // Part 2 reads the top and height of fraFramerate, so both must be set before this line. With
    // a top of 1215 and a height of 7700 the frame lands at 9155.
    c.SetTop("fraVariableFrameTime", -1, GetFrmCameraPartHeight(2));
    form.SetWindowState(Form::vbNormal);
  }
  editor.ChangePreview(intCamEntry, intScanMode);
}

// ---- buttons ----

void CameraSetup::cmdOK_Click() {
  assign.cmdAssign_Click();
  UnloadMe();
}

void CameraSetup::cmdClose_Click() { UnloadMe(); }

void CameraSetup::cmdDefault_Click() { assign.SetDefaultParams(App().gbolDiagnoseMode != 0); }

namespace {

// A name that is not registered does nothing. With unloadFirst the form is unloaded before it is
// shown, so it does not come up with what an earlier showing left. Placing follows Show.
void ShowOwned(const char* name, int16_t formNumber, bool unloadFirst) {
  Form* other = Forms().Find(name);
  if (other == nullptr) return;
  if (unloadFirst) other->Unload();
  other->Show(Forms().Find("frmMain"));
  KGRAB::PlaceForm(*other, formNumber);
}

}  // namespace

void CameraSetup::cmdCamPar_Click() {
  // The click is dropped during the test, since ShowOwned would unload the form here.
  if (Service().ImageSizeTestRunning()) return;
  ShowOwned("frmAdjustCamPar", 12, true);
}

void CameraSetup::cmdPlot_Click() { ShowOwned("frmPlot", 7, false); }

void CameraSetup::cmdWriteFile_Click() { ShowOwned("frmWriteFileToCamera", 11, false); }
