/*
 * Carries out the main window's menu commands, largely by opening registered dialogs by name,
 * sending camera requests or switching menu marks. The marks live in the window's model: a toggle
 * changes the model, Sync passes it to the window, and the command then applies the new state to
 * log flags, picture, timers or frame source. ShowDialog and SetFormControl are shared with
 * FileMenus. Commands that need the operator's consent ask before anything is changed or sent.
 */
#include "menus/MenuCommands.h"

#include <QWidget>
#include <fstream>

#include "AppState.h"
#include "CamState.h"
#include "FilesState.h"
#include "FormControls.h"
#include "channel/WaitService.h"
#include "conversions/Temperature.h"
#include "display/InfoLines.h"
#include "forms/FormRegistry.h"
#include "forms/MessageBox.h"
#include "forms/PlaceForm.h"
#include "frames/FrameRanges.h"
#include "help/HelpContextId.h"
#include "ident/CameraHelpers.h"
#include "log/LogFlags.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/Neighbours.h"
#include "neighbours/PictureView.h"
#include "neighbours/ProfileWindow.h"
#include "neighbours/RecordingFiles.h"
#include "neighbours/ServiceTools.h"
#include "play/RawPlayback.h"
#include "readout/FrameErrors.h"
#include "readout/FramesState.h"
#include "requests/CameraRequest.h"
#include "requests/RemoteCamera.h"
#include "requests/SkipOnFault.h"
#include "save/FileLog.h"
#include "servicemenu/ServiceMenu.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"
#include "window/frmMain.h"

namespace {

using CamControl::SkipQuietly;

constexpr int16_t kNoPlace = MenuCommands::NO_PLACE;
constexpr int32_t kAnswerNo = 7;
constexpr int16_t kItemNoWarning = 6;
constexpr int32_t kCameraTempFirstMs = 50;
constexpr int32_t kShowTemperature = 5;

// Any answer other than 7 counts as consent, so a new question needs a style that offers No.
bool Ask(int text, int32_t style) {
  return KGRAB::ShowMsgBox(LangText(text), style, App().gstrMsgTitle) != kAnswerNo;
}

}  // namespace

MenuCommands::MenuCommands(frmMain& form) : m_form(form) {}

void MenuCommands::SetFormControl(Form& form, const char* control,
                                  const std::function<void(qv::ui::ControlRef&)>& apply) {
  // Does nothing if the form has no widget yet or the control is not found; apply then never runs.
  // Call it after the form has been shown or loaded.
  if (QWidget* widget = form.Widget()) {
    qv::ui::ControlRef ref = qv::ui::FindControl(widget, control);
    if (ref.IsValid()) apply(ref);
  }
}

// Returns null when no form is registered under the name, which callers have to test before using
// the result. Positioning comes after showing, and NO_PLACE leaves the position to the form or the
// caller.
Form* MenuCommands::ShowDialog(frmMain& owner, const char* name, int16_t place) {
  Form* dialog = Forms().Find(name);
  if (dialog == nullptr) return nullptr;
  dialog->Show(&owner);
  dialog->SetWindowState(Form::vbNormal);
  if (place != NO_PLACE) KGRAB::PlaceForm(*dialog, place);
  return dialog;
}

Form* MenuCommands::ShowDialog(const char* name, int16_t place) { return ShowDialog(m_form, name, place); }

// ---- Dialogs ----

void MenuCommands::mnuCameraSetup_Click() {
  // With the test item ticked the question is not asked at all. Otherwise a No leaves before the
  // frame source is changed.
  if (!m_form.Model()("mnuTestIt", kItemNoWarning).checked && !Ask(247, 68)) return;
  Frames().ReadAndShowFrame(0, FC_SOURCE_CAMERA);
  ShowDialog("frmCamera", kNoPlace);
}

void MenuCommands::mnuAdapterSelect_Click() { ShowDialog("frmAdapterSelect", 3); }

void MenuCommands::mnuLoadFactoryProfile_Click() {
  if (!m_form.Model()("mnuTestIt", kItemNoWarning).checked && !Ask(445, 68)) return;
  ShowDialog("frmFactoryDefault", 16);
}

void MenuCommands::mnuLastRecordingGeo_Click() { ShowDialog("frmSetTakeGeo", 17); }

void MenuCommands::mnuDownloadFirmware_Click() {
  // Has to be read before ShowDialog, after which the form is loaded in any case. The controls are
  // limited to downloading only when this command opened the form; one that was already open keeps
  // its state.
  const bool wasLoaded = Forms().IsLoaded("frmWriteFileToCamera");
  if (ShowDialog("frmWriteFileToCamera", 11) == nullptr) return;
  if (!wasLoaded) Service().setControlsForDownloadOnly();
}

void MenuCommands::LoadFilterForm() { ShowDialog("frmFilterQuadmode", 18); }

void MenuCommands::mnuGammaCorrection_Click() {
  if (ShowDialog("frmGammaCorrection", 14) == nullptr) return;
  // The mark is set from the actual gamma state of the current frame source rather than toggled,
  // so it cannot drift away from it.
  m_form.Model()("mnuGammaCorrection").checked = Frames().GammaEnabled(Cam().CamVers.gFrameSource);
  m_form.Sync();
}

void MenuCommands::mnuSaveAVI_Click() {
  // A source without frames gets message 174 instead of the dialog.
  if (Readout().gSourceFrameCount <= 0) {
    KGRAB::ShowMsgBox(LangText(174), 0, App().gstrMsgTitle);
    return;
  }
  ShowDialog("frmAVI", 6);
}

void MenuCommands::mnuInfotext_Click() { ShowDialog("frmInfotext", 0); }

void MenuCommands::mnuCrossHair_Click() { ShowDialog("frmXHair", kNoPlace); }

void MenuCommands::mnuInfo_Click() {
  // An About window that is still open is unloaded first, so the command starts with a fresh one.
  if (Form* about = Forms().Find("frmAbout")) about->Unload();
  ShowDialog("frmAbout", kNoPlace);
}

// ---- Camera commands ----

void MenuCommands::mnuCameraStandby_Click() {
  if (!Ask(373, 36)) return;
  CamControl::RemoteCamera(KGRAB::GetCamParSetBase(), Cam().gCommandPort, REQ_SET_STANDBY, vb::VB_FALSE, 0);
}

void MenuCommands::mnuSave2SDCard_Click() {
  if (!Ask(435, 36)) return;
  const int32_t r =
      CamControl::RemoteCamera(KGRAB::GetCamParSetBase(), Cam().gCommandPort, REQ_START_SD_WRITING, vb::VB_FALSE, 0);
  // A refused request ends the command; the information window appears only when the camera
  // accepted the start.
  if (r != 0) return;
  Form* info = Forms().Find("frmSDWritingInfo");
  if (info == nullptr) return;
  info->Unload();
  m_sdTexts = {442, 438, 439, 440, 447};
  // The texts are handed over after Unload and before Load, so that the window finds them when it
  // loads.
  Files().SetSdWritingTexts(m_sdTexts[0], m_sdTexts[1], m_sdTexts[2], m_sdTexts[3], m_sdTexts[4]);
  info->Load();
  Files().ShowSdWritingInfoModal();
}

void MenuCommands::mnuLoadSDCard_Click() { Files().OpenSdCardReader(); }

// ---- Toggles ----

namespace {

// Toggles the item's check mark; the new state.
bool Toggle(MainWindowModel& m, const char* item) {
  // Changes the model only; the callers follow it with Sync to bring the mark to the window.
  auto& c = m(item);
  c.checked = !c.checked;
  return c.checked;
}

void SetFlag(int32_t flag, bool on) {
  // Touches just the given bits. With flags 5 and flag 4, switching off gives 1 and switching on
  // leaves 5.
  int32_t& flags = App().gLogFlags;
  flags = on ? (flags | flag) : (flags & ~flag);
}

}  // namespace

void MenuCommands::mnuBayerBinning_Click() {
  SetFlag(FLAG_BAYER_BINNING, Toggle(m_form.Model(), "mnuBayerBinning"));
  m_form.Sync();
}

void MenuCommands::mnuFastLiveMode_Click() {
  // The flag has the opposite sense to the menu item: ticking fast live clears FLAG_NOT_FAST_LIVE,
  // unticking sets it. It changes before the live start command below is sent.
  SetFlag(FLAG_NOT_FAST_LIVE, !Toggle(m_form.Model(), "mnuFastLiveMode"));
  m_form.Sync();
  Frames().ReadAndShowFrame(0, FC_LIVE_START);
}

void MenuCommands::mnuHQcolor_Click() {
  const bool on = Toggle(m_form.Model(), "mnuHQcolor");
  m_form.Sync();
  // If the picture view fails, the error is skipped and the menu mark keeps its new state.
  SkipQuietly([&] { Picture().SetBayerFilterMethod(on ? 3 : 0); });
}

void MenuCommands::mnuCameraTemp_Click() {
  const bool on = Toggle(m_form.Model(), "mnuCameraTemp");
  // The timer is kept twice, as a control in the model and as an entry in the wait service, and
  // both have to be switched together. Switching on starts with a short interval of 50 ms;
  // switching off leaves the interval as it was.
  auto& timer = m_form.Model()("tmrCameraTemp");
  if (on) {
    timer.interval = kCameraTempFirstMs;
    timer.enabled = true;
    CamControl::Waits().SetTimer(WaitService::TMR_CAMERA_TEMP, kCameraTempFirstMs, true);
  } else {
    timer.enabled = false;
    CamControl::Waits().SetTimer(WaitService::TMR_CAMERA_TEMP, timer.interval, false);
  }
  m_form.Sync();
  // Receives the reading because the call needs a place for it; the value is not used here. The
  // last argument tells whether the display was switched on or off.
  double temperature = 0;
  CamControl::ReadTemperatureLimits(kShowTemperature, temperature, on ? vb::VB_TRUE : vb::VB_FALSE);
}

void MenuCommands::mnuDisplayPpin_Click() {
  MainWindowModel& m = m_form.Model();
  const bool on = Toggle(m, "mnuDisplayPpin");
  // Fills or empties both texts at once. While live runs, LiveLoop renews them after each frame as
  // long as the item is ticked.
  m("lblDigStatus").caption = on ? m_form.GetDigStatus() : "";
  m("lblAnalogStatus").caption = on ? m_form.GetAnalogStatus() : "";
  m_form.Sync();
}

void MenuCommands::mnuRaw_Click() {
  MainWindowModel& m = m_form.Model();
  auto& sources = Cam().CamVers.gaFrameSourceParams;
  const bool raw = !m("mnuRaw").checked;
  m("mnuRaw").checked = raw;
  // colorMode2 keeps each source's own setting, so leaving raw can restore it. A source with
  // colorMode2 1 goes to 0 in raw and back to 1 afterwards.
  for (auto& source : sources) source.colorMode = raw ? 0 : source.colorMode2;
  m("mnuHQcolor").enabled = !raw;
  m_form.Sync();
  m_form.RawContrastBrightness(raw);
  // An open profile window is reloaded because the colour modes changed underneath it; this has to
  // follow the loop above.
  if (Profile().IsLoaded()) {
    if (Form* plot = Forms().Find("frmPlot")) KGRAB::ReloadFormKeepPosition(*plot, false, true);
  }
  if (Form* camera = Forms().Find("frmCamera"); camera != nullptr && camera->IsLoaded()) {
    const int32_t source = Cam().CamVers.gFrameSource;
    // The source number is checked against 0 to 3 before it is used as an index. In raw mode
    // colorMode is 0 everywhere, so the button takes text 225; text 214 needs a colorMode of 1.
    const bool colour = source >= 0 && source < 4 && sources[static_cast<size_t>(source)].colorMode == 1;
    SetFormControl(*camera, "cmdPlot",
                   [&](qv::ui::ControlRef& button) { button.SetCaption(QString::fromStdString(LangText(colour ? 214 : 225))); });
  }
}

void MenuCommands::mnuInfoLine_Click() {
  MainWindowModel& m = m_form.Model();
  const bool on = Toggle(m, "mnuInfoLine");
  // RunLoop reads this on each pass, so a running live display takes up the change by itself.
  m.gbolInfoLine = on;
  m_form.Sync();
  SkipQuietly([&] { Picture().SetInfotextVisible(on); });
  SkipQuietly([] { KGRAB::FitMainWindowHeight(); });
  const int16_t state = App().gActionState;
  // During live or recording no frame is requested from here. In other states the current frame is
  // shown again from the source it came from.
  if (state == ACTION_LIVE || state == ACTION_RECORD) return;
  const int32_t frame = m_form.CurrentFrame();
  switch (Cam().CamVers.gFrameSource) {
    case FRAME_SOURCE_CAMERA:
      Frames().ReadAndShowFrame(frame, FC_SHOW_FRAME);
      break;
    case FRAME_SOURCE_SD_CARD:
      Files().ReadSdCardFrame(frame, true, true);
      break;
    case FRAME_SOURCE_RAW_FILE: {
      int32_t status = 0;
      const intptr_t address = RawPlayback::GetRawDatafromOpenedFile(status, FilesMod().gstrLastRecFile);
      // Drawn only if the read reported status 0, because the address is of no use otherwise.
      if (status == 0) RawPlayback::ShowFrameFromRawData(address, true);
      break;
    }
    default:
      break;
  }
}

// ---- Language and help ----

void MenuCommands::SaveLanguageChoice(bool bolEnglish) {
  // The marks change at once, but gLanguage is left alone, so the language in force stays the same
  // during this run. Success is reported with text 159.
  MainWindowModel& m = m_form.Model();
  m("mnuEnglish").checked = bolEnglish;
  m("mnuGerman").checked = !bolEnglish;
  m_form.Sync();
  const std::string path = App().gstrDataPath + "/LANG.DAT";
  // Binary mode writes the line end exactly as given on every platform.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (file) file << (bolEnglish ? " 0 \r\n" : " 1 \r\n");
  // Closed before the test because buffered text may reach the disk only now; a failure at this
  // point sets the stream's error state and is reported below.
  file.close();
  if (!file) {
    // The data folder cannot be written: say so and keep the language in
    // force.
    KGRAB::ShowMsgBox("runtime-error " + vb::Str(75) + ", Path/File access error " + path, 16, App().gstrMsgTitle);
    // gLanguage still holds the language in force, so the marks can be put back from it.
    const bool german = App().gLanguage == 1;
    m("mnuEnglish").checked = !german;
    m("mnuGerman").checked = german;
    m_form.Sync();
    return;
  }
  KGRAB::ShowMsgBox(LangText(159), 48, App().gstrMsgTitle);
}

void MenuCommands::mnuStartHelp_Click() {
  // The main window's own help context (0 while it has no window).
  QWidget* window = m_form.Widget();
  const uint32_t context = window != nullptr ? qv::ui::ControlRef(window).HelpContextID() : 0;
  extdlls::ShowHelpContext(App().gstrHelpFile, static_cast<int32_t>(context));
}

// ---- Status area ----

void MenuCommands::imgPixelSource_Click() {
  MainWindowModel& m = m_form.Model();
  // The symbol works as a shortcut to the camera setup only while it shows the camera and the
  // camera menu is enabled. The setup's own question still applies.
  if (m("imgPixelSource").picture == "imgSrcCamera" && m("mnuCamera").enabled) mnuCameraSetup_Click();
}

void MenuCommands::LBLiNFO_Click() {
  // Tests the beginning of the caption only: "Error 12" is acknowledged by the click, "No Error"
  // is ignored.
  if (m_form.InfoLabelCaption().rfind("Error", 0) != 0) return;
  // The tag holds the text to put back in place of the error. The label stays visible only during
  // a recording, and the error counts are cleared with it.
  m_form.SetInfoLabelCaption(m_form.InfoLabelTag());
  m_form.SetInfoLabelVisible(App().gActionState == ACTION_RECORD);
  CamControl::HandleFrameErrorCounts(CamControl::FRAME_ERROR_CLEAR, 0);
}

void MenuCommands::lblTestAusgaben_DblClick() {
  m_form.Model()("lblTestAusgaben").visible = false;
  m_form.SetTestOutputVisible(false);
  m_form.Sync();
}

void MenuCommands::setframeInfoForAvi(int32_t lngFrameNr, int16_t intRing, double dblBasetime, double dblElaps) {
  auto& frames = Readout();
  // The trigger frame and the date text are renewed only when the recording ring changes. The
  // first frame of ring 2 sets them, and later frames of ring 2 change just the frame number, so
  // their dblBasetime and dblElaps have no effect.
  if (intRing != frames.gAviFrameInfo.sequenceNumber) {
    frames.gAviFrameInfo.sequenceNumber = intRing;
    frames.gAviFrameInfo.triggerFrameNumber = Files().RecordHeaderTriggerFrame(intRing);
    frames.gAviFrameInfo.dateTimeText = KGRAB::FormatTimestampNumeric(dblBasetime, dblElaps);
  }
  frames.gAviFrameInfo.frameNumber = lngFrameNr;
}
