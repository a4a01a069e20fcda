/*
 * Joins the main window's model, its view and the modules that do the work. Most methods either
 * pass a call on to a module such as Connection, Shutdown, ServiceMenu or StatusDisplay, or write
 * one property into m_model and call Sync, which lets the view show what changed. The model is the
 * lasting state and the view a borrowed pointer that is null before the widget is made and after
 * unload, so setters may be called at any time. Timers and key hooks call back into this object,
 * and the destructor detaches the timers. Resizing runs the other way: the view's measures go into
 * the model, are laid out there and are shown again.
 */
#include "window/frmMain.h"

#include "AppState.h"
#include "channel/WaitService.h"
#include "connect/Connection.h"
#include "forms/FormRegistry.h"
#include "forms/MessageBox.h"
#include "forms/PlaceForm.h"
#include "requests/SkipOnFault.h"
#include "grabber/GrabberParams.h"
#include "log/LogFlags.h"
#include "menus/FileMenus.h"
#include "menus/KeyMap.h"
#include "menus/MenuCommands.h"
#include "navigation/FrameNavigation.h"
#include "readout/PictorPicture.h"
#include "picture/PictureInteraction.h"
#include "servicemenu/ServiceMenu.h"
#include "settings/CamSettingsReader.h"
#include "shutdown/Shutdown.h"
#include "startup/Startup.h"
#include "CamState.h"
#include "frames/FrameRanges.h"
#include "memory/MemoryPreparation.h"
#include "memory/MemoryRequest.h"
#include "play/RawPlayback.h"
#include "readout/FramesState.h"
#include "neighbours/Neighbours.h"
#include "neighbours/RecordingFiles.h"
#include "requests/CameraRequest.h"
#include "requests/RemoteCamera.h"
#include "vb/VbText.h"
#include "window/ControlStates.h"
#include "window/MainLayout.h"
#include "window/MainWindowView.h"
#include "window/StatusDisplay.h"

namespace {

constexpr int16_t kResizeGet = 0;
constexpr int16_t kCameraSelectPlace = 2;

}  // namespace

// The helpers receive a reference to this window and are owned by it. The timer handlers and key
// hooks capture this, so the window must stay at one address for as long as they are set.
frmMain::frmMain()
    : WidgetForm("frmMain"),
      m_navigation(std::make_unique<FrameNavigation>(*this)),
      m_pictureEvents(std::make_unique<PictureInteraction>(*this)),
      m_keys(std::make_unique<KeyMap>(*this)),
      m_fileMenus(std::make_unique<FileMenus>(*this)),
      m_menus(std::make_unique<MenuCommands>(*this)) {
  CamControl::SetTimerHandler(WaitService::TMR_TIMER1, [this] { m_navigation->Timer1_Timer(); });
  CamControl::SetTimerHandler(WaitService::TMR_CAMERA_TEMP, [this] { tmrCameraTemp_Timer(); });
  CamControl::SetTimerHandler(WaitService::TMR_INFO, [this] { tmrInfo_Timer(); });
  CamControl::SetTimerHandler(WaitService::TMR_RECORD, [this] { tmrRecord_Timer(); });
  CamControl::SetTimerHandler(WaitService::TMR_RECORD_ACTION, [this] { tmrRecordAction_Timer(); });
  KeyMap::Commands& keys = m_keys->Hooks();
  keys.stop = [this] { mnuStop_Click(); };
  keys.abortRecording = [this](int16_t mode) { DoAbortRecording(mode); };
  keys.repeatRecord = [this] { m_model.gbolRepeatRecord = true; };
}

// The wait service keeps its handlers apart from this object, so they are replaced by empty ones
// before the members go; otherwise a late timer would call into a destroyed window. The key hooks
// need no such step, since m_keys is destroyed with the window.
frmMain::~frmMain() {
  CamControl::SetTimerHandler(WaitService::TMR_TIMER1, {});
  CamControl::SetTimerHandler(WaitService::TMR_CAMERA_TEMP, {});
  CamControl::SetTimerHandler(WaitService::TMR_INFO, {});
  CamControl::SetTimerHandler(WaitService::TMR_RECORD, {});
  CamControl::SetTimerHandler(WaitService::TMR_RECORD_ACTION, {});
  m_info.Unload();
  AttachPictor(nullptr);
}

// Ownership of the view goes to the caller; m_view only borrows it and must be cleared in
// OnUnload. The picture control belongs to the view too, so it is attached here and detached
// there.
std::unique_ptr<QWidget> frmMain::CreateWidget() {
  auto view = std::make_unique<MainWindowView>(*this);
  m_view = view.get();
  AttachPictor(view->PictorControl());
  return view;
}

// Shows whatever the setters wrote into the model before the window was loaded. The start-up work
// is not done here but in Form_Load, which is a separate call.
void frmMain::OnLoad() { Sync(); }

void frmMain::OnUnload() {
  m_view = nullptr;
  AttachPictor(nullptr);
}

// Does nothing without a loaded view. The model keeps its values meanwhile, so a setter called
// early is not lost.
void frmMain::Sync() {
  if (m_view != nullptr && IsLoaded()) m_view->Sync();
}

// Sync comes first so that the immediate painting shows the model's present values rather than
// those of the last Sync.
void frmMain::RepaintControl(const std::string& name) {
  Sync();
  if (m_view != nullptr && IsLoaded()) m_view->Repaint(name);
}

// The Startup object lives only for this call; what has to last must be kept in the window or the
// application state.
void frmMain::Form_Load() { Startup(*this).Run(); }

void frmMain::TakeApplicationIcon() {
  if (m_view != nullptr && IsLoaded()) m_view->TakeApplicationIcon();
}

// The tick and the flag bit move together. Only FLAG_DISPLAY_RECORD is set or cleared; the other
// bits of gLogFlags stay as they are.
void frmMain::mnuRecordAndDisplay_Click() {
  auto& item = m_model("mnuRecordAndDisplay");
  item.checked = !item.checked;
  if (item.checked) {
    App().gLogFlags |= FLAG_DISPLAY_RECORD;
  } else {
    App().gLogFlags &= ~FLAG_DISPLAY_RECORD;
  }
  Sync();
}

void frmMain::cmdConnect_Click() { Connection::cmdConnect_Click(*this); }

void frmMain::DoReConnect(bool bolSetFrameSource) { Connection::DoReConnect(*this, bolSetFrameSource); }

int32_t frmMain::InitGrabberCamera(bool bolIndicateProgress, int32_t lngCmd, bool bolSetConnectionState) {
  return Connection::InitGrabberCamera(*this, bolIndicateProgress, lngCmd, bolSetConnectionState);
}

int32_t frmMain::ReadCamPar(int32_t DeviceNumber, int16_t iCamTyp, int16_t iScanMode, bool bolIndicateProgress) {
  return Connection::ReadCamPar(*this, DeviceNumber, iCamTyp, iScanMode, bolIndicateProgress);
}

// A dialog that is not registered makes the click do nothing. Otherwise it is shown, brought to
// the normal state and then placed as window 2.
void frmMain::mnuCameraSelect_Click() {
  Form* dialog = Forms().Find("frmCameraSelect");
  if (dialog == nullptr) return;
  dialog->Show(this);
  dialog->SetWindowState(Form::vbNormal);
  KGRAB::PlaceForm(*dialog, kCameraSelectPlace);
}

// Puts a message box off until the TMR_INFO timer runs, so the caller goes on without waiting for
// the user. There is room for one message: a second call before the timer runs replaces the text
// and style of the first, and one box appears.
void frmMain::ArmInfoMessage(const std::string& text, int32_t style) {
  m_model.infoMessageText = text;
  m_model.glngInfoMsgStyle = style;
  m_model.infoMessagePending = true;
  if (m_info.IsLoaded()) m_info.Model()("lblErrorMsg").tag = text;
  CamControl::Waits().SetTimer(WaitService::TMR_INFO, Connection::MESSAGE_DELAY_MS, true);
}

void frmMain::tmrInfo_Timer() {
  // Stopped before the box comes up: the box's own message loop must not
  // show it a second time.
  CamControl::Waits().SetTimer(WaitService::TMR_INFO, Connection::MESSAGE_DELAY_MS, false);
  if (!m_model.infoMessagePending) return;
  // Cleared before the box opens. A message armed while the box is up sets the flag again and
  // keeps it; clearing it afterwards would drop that message.
  m_model.infoMessagePending = false;
  KGRAB::ShowMsgBox(m_model.infoMessageText, m_model.glngInfoMsgStyle, App().gstrMsgTitle);
}

// Cancel is passed by reference, so the decision made in Shutdown reaches the caller, which may
// then keep the window open.
void frmMain::Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) {
  Shutdown::Form_QueryUnload(*this, Cancel, UnloadMode);
}

void frmMain::Form_Unload(int16_t& Cancel) { Shutdown::Form_Unload(*this, Cancel); }

void frmMain::mnuExit_Click() { Shutdown::mnuExit_Click(*this); }

void frmMain::Form_Terminate() { Shutdown::Form_Terminate(); }

void frmMain::mnuTestIt_Click(int16_t Index) { handleTestMnu(Index, true); }

void frmMain::handleTestMnu(int16_t Index, bool bolSetParams) { ServiceMenu::handleTestMnu(*this, Index, bolSetParams); }

void frmMain::ImageMarkerToIIF() { ServiceMenu::ImageMarkerToIIF(); }

// Clicks only those of the two items that are checked, through the same path as a user's click. An
// item that is not checked is left alone, since a click on it would start a run instead of ending
// one.
void frmMain::doCheckImageMarkerEnd() {
  for (int16_t item : {ServiceMenu::ITEM_CHECK_IMAGE_MARKER, ServiceMenu::ITEM_CHECK_IMAGE_MARKER_STOP}) {
    if (m_model("mnuTestIt", item).checked) mnuTestIt_Click(item);
  }
}

void frmMain::doCheckIIF_RSR_End() {
  if (m_model("mnuTestIt", ServiceMenu::ITEM_TEST_IIF).checked) mnuTestIt_Click(ServiceMenu::ITEM_TEST_IIF);
}

void frmMain::mnuSettings_Click() {
  if (Form* settings = Forms().Find("frmSettings")) settings->Show(this);
}

void frmMain::mnuRecordingLoop_Click() {
  Form* loop = Forms().Find("frmMesse");
  if (loop == nullptr) return;
  CamControl::SkipQuietly([&] {
    loop->Show(this);
    loop->SetWindowState(Form::vbNormal);
  });
}

// Takes the view's measures, lays the controls out in the model and shows the result. When the
// layout widens the window, this run ends without a Sync, because the resize that follows lays out
// and shows everything with the new width.
void frmMain::Form_Resize() {
  // Taking the measures or laying out can raise another resize; the guard drops it so that the
  // model is not changed in the middle of a layout.
  if (m_inResize) return;
  m_inResize = true;
  if (m_view != nullptr) m_view->TakeMeasures(m_model);
  const bool allowed = KGRAB::ResizeAllowed(kResizeGet, 0) != 0;
  bool widened = MainLayout::Form_Resize(m_model, allowed);
  // Released before the new width is applied. Were it still set, the resize raised by
  // ApplyWindowWidth would return at the guard and the widened window would not be laid out.
  m_inResize = false;
  if (widened) {
    // The forms framework raises the handler again with the new width.
    if (m_view != nullptr) {
      m_view->ApplyWindowWidth(m_model);
    } else {
      // Without a view no resize event comes, so the client width is set to the window's width and
      // the handler is called directly. With a width of 12120 and a client width of 12000, the
      // difference of 120 is added and both become 12120.
      m_model.scaleWidth += m_model.width - m_model.scaleWidth;
      Form_Resize();
    }
    return;
  }
  Sync();
}

int32_t frmMain::calculatePictorHeight() const { return MainLayout::calculatePictorHeight(m_model); }

int32_t frmMain::ScaleWidth() const { return m_model.scaleWidth; }

// Widths of zero or less are ignored. With a loaded view the layout follows from the resize event;
// without one the client width is taken as equal to the window's width and the layout is run here.
void frmMain::SetWindowWidth(int32_t twips) {
  if (twips <= 0) return;
  m_model.width = twips;
  if (m_view != nullptr && IsLoaded()) {
    m_view->ApplyWindowWidth(m_model);  // its resize lays the window out
  } else {
    m_model.scaleWidth = twips;
    Form_Resize();
  }
}

// The model's height counts only while a loaded view supplies its measures; otherwise the base
// class answers.
int32_t frmMain::Height() const { return m_view != nullptr && IsLoaded() ? m_model.height : WidgetForm::Height(); }

// Loads the window first, because the view that carries out the change is made on loading.
void frmMain::SetHeight(int32_t twips) {
  Load();
  if (m_view != nullptr) m_view->ApplyWindowHeight(twips);  // its resize lays the window out
}

// Defines a method that runs one call on the model and then shows the result. The parameter names
// in the first argument must match those used in the second, as both are pasted into the same
// function. An error thrown by the call leaves the method before Sync.
#define FRMMAIN_FORWARD(name, call) \
  void frmMain::name {              \
    call;                           \
    Sync();                         \
  }

// A new function of ControlStates or StatusDisplay that changes the model belongs in this list, so
// that its change reaches the screen. Calls between functions inside those modules do not pass
// here: doDisplayRecordStatus runs DispStatus directly, and one Sync follows for both.
FRMMAIN_FORWARD(SetMenuStatePlayBack(), ControlStates::SetMenuStatePlayBack(m_model))
FRMMAIN_FORWARD(SetMenuStatePlayForward(), ControlStates::SetMenuStatePlayForward(m_model))
FRMMAIN_FORWARD(SetMenuStateStepBack(), ControlStates::SetMenuStateStepBack(m_model))
FRMMAIN_FORWARD(SetMenuStateStepForward(), ControlStates::SetMenuStateStepForward(m_model))
FRMMAIN_FORWARD(SetMenuStateLive(), ControlStates::SetMenuStateLive(m_model))
FRMMAIN_FORWARD(SetMenuStateRecord(), ControlStates::SetMenuStateRecord(m_model))
FRMMAIN_FORWARD(SetMenuStateStop(), ControlStates::SetMenuStateStop(m_model))
FRMMAIN_FORWARD(Dis_EnableButtonsForRecord(bool b), ControlStates::Dis_EnableButtonsForRecord(m_model, b))
FRMMAIN_FORWARD(Dis_EnableButtonsForLive(bool b), ControlStates::Dis_EnableButtonsForLive(m_model, b))
FRMMAIN_FORWARD(Dis_EnableButtonsForSave(bool b, bool s), ControlStates::Dis_EnableButtonsForSave(m_model, b, s))
FRMMAIN_FORWARD(Dis_EnableButtonsForReconnect(bool b), ControlStates::Dis_EnableButtonsForReconnect(m_model, b))
FRMMAIN_FORWARD(RecLiveForCameraEnabeld(bool b), ControlStates::RecLiveForCameraEnabeld(m_model, b))
FRMMAIN_FORWARD(ShowToolbarButtonDown(int16_t button), ControlStates::ShowToolbarButtonDown(m_model, button))
FRMMAIN_FORWARD(DoStopActions(), StatusDisplay::DoStopActions(m_model))
FRMMAIN_FORWARD(InitInfoline(), StatusDisplay::InitInfoline(m_model))
FRMMAIN_FORWARD(lblIFF1_Click(int index), StatusDisplay::lblIFF1_Click(m_model, index))
FRMMAIN_FORWARD(lblIFFV_Click(int index), StatusDisplay::lblIFFV_Click(m_model, index))
FRMMAIN_FORWARD(lblMIF_Click(int index), StatusDisplay::lblMIF_Click(m_model, index))
FRMMAIN_FORWARD(lblInfo2_Click(), StatusDisplay::lblInfo2_Click(m_model))
FRMMAIN_FORWARD(mnuADConversion_Click(), StatusDisplay::mnuADConversion_Click())
FRMMAIN_FORWARD(StatusBar1_PanelClick(int panel), StatusDisplay::StatusBar1_PanelClick(m_model, panel))
FRMMAIN_FORWARD(tmrCameraTemp_Timer(), StatusDisplay::tmrCameraTemp_Timer(m_model))
FRMMAIN_FORWARD(DispStatus(int16_t code), StatusDisplay::DispStatus(m_model, code))
FRMMAIN_FORWARD(doDisplayRecordStatus(), StatusDisplay::doDisplayRecordStatus(m_model))

#undef FRMMAIN_FORWARD

void frmMain::SetFrameSliderMin(int32_t value) {
  m_model("hsbFrame").min = value;
  Sync();
}
void frmMain::SetFrameSliderMax(int32_t value) {
  m_model("hsbFrame").max = value;
  Sync();
}
void frmMain::SetFrameSliderEnabled(bool enabled) {
  m_model("hsbFrame").enabled = enabled;
  Sync();
}
int32_t frmMain::FrameSliderMin() const { return m_model("hsbFrame").min; }
int32_t frmMain::FrameSliderMax() const { return m_model("hsbFrame").max; }
// The name is the model's, with array elements written as "name(i)". The labels that change with
// the frames, such as the frame number and time stamp, go through here for the comparison below.
void frmMain::SetLabelCaption(const std::string& name, const std::string& caption) {
  // Set at every frame: the window is left alone while the text stays.
  if (static_cast<const MainWindowModel&>(m_model)(name).caption == caption) return;
  m_model(name).caption = caption;
  Sync();
}
void frmMain::SetFirstFrameLabel(const std::string& caption) {
  m_model("lblFirstFrame").caption = caption;
  Sync();
}
void frmMain::SetLastFrameLabel(const std::string& caption) {
  m_model("lblLastFrame").caption = caption;
  Sync();
}
std::string frmMain::FirstFrameLabel() const { return m_model("lblFirstFrame").caption; }
std::string frmMain::LastFrameLabel() const { return m_model("lblLastFrame").caption; }
bool frmMain::RawMenuChecked() const { return m_model("mnuRaw").checked; }
bool frmMain::InfoLineMenuChecked() const { return m_model("mnuInfoLine").checked; }

bool frmMain::CameraTempMenuChecked() const { return m_model("mnuCameraTemp").checked; }

// Answers from the application's flag, which is separate from the IsLoaded state that Sync checks.
bool frmMain::MainLoaded() const { return App().gbolfrmMainLoaded != 0; }
void frmMain::SetServiceItemChecked(int16_t index, bool checked) {
  ServiceMenu::SetItemChecked(m_model, index, checked);
  Sync();
}
int32_t frmMain::ReadSettings(const std::string& strFilename, bool bolSkipSequenceParams) {
  return CamSettingsReader::ReadSettings(strFilename, bolSkipSequenceParams);
}
void frmMain::SetADConversionMenuVisible(bool visible) {
  m_model("mnuADConversion").visible = visible;
  Sync();
}
// The picture property holds the name of an image control, not an image.
void frmMain::SetConnectPicture(bool connected) {
  m_model("cmdConnect").picture = connected ? "imgConnected" : "imgConnectedNot";
  Sync();
}
void frmMain::SetCameraTempLabel(uint32_t foreColor, bool enabled) {
  auto& label = m_model("lblCameraTemp");
  label.foreColor = foreColor;
  label.enabled = enabled;
  Sync();
}
void frmMain::SetCameraTempLabelVisible(bool visible) {
  m_model("lblCameraTemp").visible = visible;
  Sync();
}
void frmMain::SetCameraStandbyMenuVisible(bool visible) {
  m_model("mnuCameraStandby").visible = visible;
  Sync();
}
void frmMain::SetSave2SDCardMenuVisible(bool visible) {
  m_model("mnuSave2SDCard").visible = visible;
  Sync();
}
bool frmMain::ReconnectProgressVisible() const { return m_model("pgbReconnect").visible; }
void frmMain::SetReconnectProgress(int32_t value) {
  m_model("pgbReconnect").value = value;
  Sync();
}
// Writes to the information window's model, not to this one, and so calls that window's Sync.
// While it is not loaded, only its model changes.
void frmMain::SetCountDownCaption(const std::string& caption) {
  m_info.Model()("lblCountDown").caption = caption;
  m_info.Sync();
}
std::string frmMain::FrameNumberCaption() const { return m_model("lblFrameNumber").caption; }
void frmMain::SetFrameNumberCaption(const std::string& caption) { SetLabelCaption("lblFrameNumber", caption); }
void frmMain::SetTimeStampLabel(const std::string& caption) { SetLabelCaption("lblTimeStamp", caption); }
// The read-error line, the image-marker error line, the information field's
// words, the frame source's picture and the raw save: the read-out writes
// them through the main window's controls.
std::string frmMain::InfoLabelCaption() const { return m_model("LBLiNFO").caption; }
void frmMain::SetInfoLabelCaption(const std::string& caption) {
  m_model("LBLiNFO").caption = caption;
  Sync();
}
std::string frmMain::InfoLabelTag() const { return m_model("LBLiNFO").tag; }
// The tag is only stored, without a Sync, unlike the caption and the visibility of the same label.
void frmMain::SetInfoLabelTag(const std::string& tag) { m_model("LBLiNFO").tag = tag; }
void frmMain::SetInfoLabelVisible(bool visible) {
  m_model("LBLiNFO").visible = visible;
  Sync();
}
void frmMain::SetTestOutputLabel(const std::string& caption) {
  m_model("lblTestAusgaben").caption = caption;
  Sync();
}
void frmMain::SetTestOutputVisible(bool visible) {
  m_model("lblTestAusgaben").visible = visible;
  Sync();
}
// The label array is written for indexes 0 to 3 only; 4 or -1, for example, is ignored without an
// error.
void frmMain::SetIifLabel(int16_t index, const std::string& caption) {
  if (index < 0 || index > 3) return;
  m_model("lblIFFV", index).caption = caption;
  Sync();
}
void frmMain::SetPixelSourcePicture(const std::string& imageControl) {
  m_model("imgPixelSource").picture = imageControl;
  Sync();
}
void frmMain::SetPixelSourceToolTip(const std::string& text) {
  m_model("imgPixelSource").toolTip = text;
  Sync();
}
void frmMain::SetSaveRawMenuEnabled(bool enabled) {
  m_model("mnuSaveRaw").enabled = enabled;
  Sync();
}
void frmMain::SetDigStatusLabel(const std::string& caption) { SetLabelCaption("lblDigStatus", caption); }
void frmMain::SetAnalogStatusLabel(const std::string& caption) { SetLabelCaption("lblAnalogStatus", caption); }
bool frmMain::DisplayPpinChecked() const { return m_model("mnuDisplayPpin").checked; }
void frmMain::SetSyncInIndicatorVisible(bool visible) {
  m_model("lblSync").visible = visible;
  Sync();
}
void frmMain::SetAutoSaveLabel(bool visible, const std::string& caption) {
  auto& label = m_model("lblAutoSave");
  label.visible = visible;
  label.caption = caption;
  Sync();
}

// Panels count from 1, and entry 0 takes the writes for every number outside the range. A call
// with panel 0 or -1 therefore changes no real panel and needs no check by the caller. m_panels
// must hold PANEL_COUNT + 1 entries, or at() throws for the last panel.
frmMain::Panel& frmMain::PanelAt(int16_t panel) {
  return m_panels.at(static_cast<size_t>(panel >= 1 && panel <= PANEL_COUNT ? panel : 0));
}
void frmMain::SetStatusPanelText(int16_t panel, const std::string& text) {
  PanelAt(panel).text = text;
  Sync();
}
void frmMain::SetStatusPanelVisible(int16_t panel, bool visible) {
  PanelAt(panel).visible = visible;
  Sync();
}
int32_t frmMain::StatusPanelWidth(int16_t panel) const {
  // An invalid number gives 0 rather than the width kept in entry 0, so a width set for panel 0
  // cannot be read back.
  return panel >= 1 && panel <= PANEL_COUNT ? m_panels[static_cast<size_t>(panel)].width : 0;
}
void frmMain::SetStatusPanelWidth(int16_t panel, int32_t twips) {
  PanelAt(panel).width = twips;
  Sync();
}
void frmMain::SetStatusPanelToolTip(int16_t panel, const std::string& text) {
  PanelAt(panel).toolTip = text;
  Sync();
}
int32_t frmMain::PictureHeight() const { return m_model("Pictor1").height; }
int32_t frmMain::ToolBarHeight() const { return m_model("picToolBar").height; }
int32_t frmMain::RingInfoHeight() const { return m_model("picRingInfo").height; }

// Shows or hides the diagnostic labels to match item 4 of mnuTestIt and writes the current address
// into their tool tips. The click handlers in StatusDisplay act only on visible labels, so this
// also decides whether a click on them reads frame 0.
void frmMain::ShowMIFAddress() {
  const std::string hex = vb::Hex32(App().glngIIFAddress);
  const std::string tip = "click here to get MIF with FPN-frame 0 (adr " + hex + ")";
  const bool shown = m_model("mnuTestIt", 4).checked;
  for (const std::string& name : m_model.Names()) {
    // rfind with position 0 tests only the start of the name. The bracket in each prefix limits
    // the match to elements of that array, so a control whose name merely begins with the same
    // letters is passed over.
    if (name.rfind("lblMIF(", 0) == 0 || name.rfind("lblIFFV(", 0) == 0 || name.rfind("lblIFF1(", 0) == 0) {
      m_model(name).visible = shown;
      m_model(name).toolTip = tip;
    }
  }
  // Written whether or not the labels are shown, so the address is already right when they appear.
  m_model("lblMIF", 1).caption = hex + " hex (click here for reload):";
  Sync();
}

// The same condition under which frmInfo does not keep itself hidden, but read afresh at each
// call, whereas frmInfo holds the answer from its last load.
bool frmMain::InfoVisible() const { return App().gbolFormNonVisible == 0 && App().gbolFormMinimized == 0; }

// Returns a copy: changing it has no effect on the navigation until it is handed back through
// SetPlayListState, which replaces the whole cursor.
PlayListCursor frmMain::PlayListState() const { return m_navigation->PlayListState(); }

void frmMain::SetPlayListState(const PlayListCursor& cursor) { m_navigation->PlayListState() = cursor; }

intptr_t frmMain::GetRawData(int32_t& error) { return RawPlayback::GetRawData(error); }

intptr_t frmMain::GetRawDatafromOpenedFile(int32_t& rc, const std::string& file) {
  return RawPlayback::GetRawDatafromOpenedFile(rc, file);
}

void frmMain::ShowFrameFromRawData(intptr_t address, bool show) { RawPlayback::ShowFrameFromRawData(address, show); }

// Lends the pointer; the read-out state stays the owner. Callers must not delete it or keep it
// beyond a change of objRecStream, and it is null while no stream object is held.
RecStreamClass* frmMain::objRawFile() { return Readout().objRecStream.get(); }
