#pragma once

#include <array>
#include <memory>
#include <string>

#include "forms/WidgetForm.h"
#include "neighbours/MainWindow.h"
#include "window/MainWindowModel.h"
#include "window/frmInfo.h"

class MainWindowView;
class FrameNavigation;
class PictureInteraction;
class IPictureView;
class PictorPicture;
class KeyMap;
class MenuCommands;
class FileMenus;

// The main window: its model of named controls, the procedures of its
// layout, control states and status display, the MainWindow neighbour the
// services and the camera control call, and its thin Qt view. The view is
// made on Load and shows the model after every procedure.
// User-interface thread only.
class frmMain : public WidgetForm, public MainWindow {
 public:
  frmMain();
  ~frmMain() override;

  MainWindowModel& Model() { return m_model; }
  // The information window, which the main window keeps.
  frmInfo& Info() { return m_info; }
  // Shows the model in the view (nothing while the window is not loaded).
  void Sync();
  // Shows the model and paints the control at once.
  void RepaintControl(const std::string& name);

  // Form_Load: the start-up of the application (the window is loaded, not
  // yet shown).
  void Form_Load();
  // The window icon from the icon-carrying window frmAppIconCVK.
  void TakeApplicationIcon();
  // Record › display while recording: toggles FLAG_DISPLAY_RECORD.
  void mnuRecordAndDisplay_Click();

  // Camera connection.
  void cmdConnect_Click();
  void DoReConnect(bool bolSetFrameSource = false);
  int32_t InitGrabberCamera(bool bolIndicateProgress = false, int32_t lngCmd = 0, bool bolSetConnectionState = false);
  int32_t ReadCamPar(int32_t DeviceNumber, int16_t iCamTyp, int16_t iScanMode, bool bolIndicateProgress = false);
  // The camera selection dialog frmCameraSelect, modeless beside the window
  // (place 2).
  void mnuCameraSelect_Click();
  // The message of a failed grabber open, shown once by tmrInfo_Timer at
  // the first turn of the message loop 10 ms after it was armed, whether
  // the information window is still loaded or not.
  void ArmInfoMessage(const std::string& text, int32_t style);
  void tmrInfo_Timer();
  // The recording chain (record/RecordControl) and the recording loop
  // (record/RecordLoop): arms tmrRecordAction (50 ms) unless a recording
  // start is pending; its tick; the repeated recording; one recording.
  void StartRecordTimer() override;
  void tmrRecordAction_Timer();
  int32_t StartRecord();
  virtual int16_t DoRecordNow();
  void writeRecordLog(int16_t intNr);
  int32_t Wait4SDWriteComplete();

  // Live mode and the toolbar (live/LiveLoop).
  int32_t DoLiveNow(int32_t lngLiveTime = 0);
  std::string FormatDigInput(int32_t DigInputData) const;
  std::string FormatAnalogInput(int32_t lngAnalog) const;
  std::string GetDigStatus() const override;
  std::string GetAnalogStatus() const override;
  void imgLive_Click();
  void mnuLive_Click();
  void mnuStop_Click();
  void imgStop_Click();
  void imgStartRecord_Click();
  void tmrRecord_Timer();

  // The recording's abort bookkeeping: 0 a recording begins, 1 stop
  // request, 2 its end, 3 forget the request, 4 gives 1 unless an abort was
  // asked; 2 otherwise.
  int32_t DoAbortRecording(int32_t enuCmd = 0) override;
  // The .rec file the file dialog names, read through the play-back.
  intptr_t GetRawData(int32_t& error) override;
  intptr_t GetRawDatafromOpenedFile(int32_t& rc, const std::string& file) override;
  void ShowFrameFromRawData(intptr_t address, bool show) override;
  RecStreamClass* objRawFile() override;
  // glngCameraRecordState: 1 while a recording is prepared and runs, 2 once
  // the camera has ended it, 0 after.
  int32_t RecordProgress() const override { return m_model.glngCameraRecordState; }

  // Shut-down.
  void Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode);
  void Form_Unload(int16_t& Cancel);
  void mnuExit_Click();
  void Form_Terminate();

  // Service menu.
  void mnuTestIt_Click(int16_t Index);
  void handleTestMnu(int16_t Index, bool bolSetParams = false);
  void ImageMarkerToIIF();
  // Ends the image-marker checks (items 1 and 2) that are on.
  void doCheckImageMarkerEnd();
  void doCheckIIF_RSR_End() override;
  // The camera settings window frmSettings and the demonstration loop
  // window frmMesse, modeless and owned by the main window.
  void mnuSettings_Click();
  void mnuRecordingLoop_Click();

  // Layout.
  void Form_Resize();
  int32_t calculatePictorHeight() const;
  // Control states.
  void SetMenuStatePlayBack();
  void SetMenuStatePlayForward();
  void SetMenuStateStepBack();
  void SetMenuStateStepForward();
  void SetMenuStateLive();
  void SetMenuStateRecord();
  void SetMenuStateStop();
  void Dis_EnableButtonsForRecord(bool bolAction);
  void Dis_EnableButtonsForLive(bool bolAction);
  void Dis_EnableButtonsForSave(bool bolAction, bool bolAffectFrameSlider = false);
  void Dis_EnableButtonsForReconnect(bool bolAction);
  void RecLiveForCameraEnabeld(bool bolEnabled);
  void ShowToolbarButtonDown(int16_t button);
  // Status display.
  void DoStopActions();
  void InitInfoline();
  void lblIFF1_Click(int index);
  void lblIFFV_Click(int index);
  void lblMIF_Click(int index);
  void lblInfo2_Click();
  void mnuADConversion_Click();
  void StatusBar1_PanelClick(int panel);
  void tmrCameraTemp_Timer();

  // MainWindow.
  void SetFrameSliderMin(int32_t value) override;
  void SetFrameSliderMax(int32_t value) override;
  void SetFrameSliderEnabled(bool enabled) override;
  int32_t FrameSliderMin() const override;
  int32_t FrameSliderMax() const override;
  void SetFirstFrameLabel(const std::string& caption) override;
  void SetLastFrameLabel(const std::string& caption) override;
  std::string FirstFrameLabel() const override;
  std::string LastFrameLabel() const override;
  bool RawMenuChecked() const override;
  bool InfoLineMenuChecked() const override;
  bool CameraTempMenuChecked() const override;
  // gbolfrmMainLoaded: False once the window's close has begun.
  bool MainLoaded() const override;
  void SetServiceItemChecked(int16_t index, bool checked) override;
  // The camera settings file reader (settings/CamSettingsReader).
  int32_t ReadSettings(const std::string& strFilename, bool bolSkipSequenceParams) override;
  void SetADConversionMenuVisible(bool visible) override;
  void SetConnectPicture(bool connected) override;
  void SetCameraTempLabel(uint32_t foreColor, bool enabled) override;
  void SetCameraTempLabelVisible(bool visible) override;
  void SetCameraStandbyMenuVisible(bool visible) override;
  void SetSave2SDCardMenuVisible(bool visible) override;
  bool ReconnectProgressVisible() const override;
  void SetReconnectProgress(int32_t value) override;
  void SetCountDownCaption(const std::string& caption) override;
  void doDisplayRecordStatus() override;
  void DispStatus(int16_t code) override;
  std::string FrameNumberCaption() const override;
  void SetFrameNumberCaption(const std::string& caption) override;
  void SetTimeStampLabel(const std::string& caption) override;
  std::string InfoLabelCaption() const override;
  void SetInfoLabelCaption(const std::string& caption) override;
  std::string InfoLabelTag() const override;
  void SetInfoLabelTag(const std::string& tag) override;
  void SetInfoLabelVisible(bool visible) override;
  void SetTestOutputLabel(const std::string& caption) override;
  void SetTestOutputVisible(bool visible) override;
  void SetIifLabel(int16_t index, const std::string& caption) override;
  void SetPixelSourcePicture(const std::string& imageControl) override;
  void SetPixelSourceToolTip(const std::string& text) override;
  void SetSaveRawMenuEnabled(bool enabled) override;
  void SetDigStatusLabel(const std::string& caption) override;
  void SetAnalogStatusLabel(const std::string& caption) override;
  bool DisplayPpinChecked() const override;
  void SetSyncInIndicatorVisible(bool visible) override;
  void SetAutoSaveLabel(bool visible, const std::string& caption) override;
  void SetStatusPanelText(int16_t panel, const std::string& text) override;
  void SetStatusPanelVisible(int16_t panel, bool visible) override;
  int32_t StatusPanelWidth(int16_t panel) const override;
  void SetStatusPanelWidth(int16_t panel, int32_t twips) override;
  void SetStatusPanelToolTip(int16_t panel, const std::string& text) override;
  int32_t PictureHeight() const override;
  int32_t ToolBarHeight() const override;
  int32_t RingInfoHeight() const override;
  // The diagnostic labels lblMIF, lblIFFV, lblIFF1: shown by service item 4,
  // the information frame address in their tool tips and in lblMIF(1).
  void ShowMIFAddress() override;
  // False when the command line asked for a hidden or minimized window.
  bool InfoVisible() const override;
  // PlayListState (the navigation's place in the play list).
  PlayListCursor PlayListState() const override;
  void SetPlayListState(const PlayListCursor& cursor) override;

  // Frames: the slider, the sequence bar, playing and stepping
  // (navigation/); the picture's events and the bars beside it (picture/).
  FrameNavigation& Navigation() { return *m_navigation; }
  PictureInteraction& PictureEvents() { return *m_pictureEvents; }
  // The keyboard shortcuts (menus/), the File menu's load and save items
  // with the play, recording, measuring and marker items, and the menu
  // commands of the Camera, Filter, View, Help, language and Record menus.
  KeyMap& Keys() { return *m_keys; }
  FileMenus& FileItems() { return *m_fileMenus; }
  MenuCommands& Menus() { return *m_menus; }
  // vsbZoom set from code: its Change handler runs when the value differs.
  void SetZoomBar(int32_t value);
  // The picture control Pictor1: its adapter while the view shows the
  // control, else the neighbour registry's picture (a control that shows
  // nothing unless one is installed in its place). HasPictor: the view
  // shows the control.
  IPictureView& Pictor1();
  bool HasPictor() const { return m_pictor != nullptr; }
  // The view made Pictor1's control (null: a placeholder) and is gone: the
  // adapter of a new control takes the registry's picture slot while it is
  // empty, and leaves it with its control.
  void AttachPictor(QObject* control);
  // Gives the control the keyboard focus (nothing while not loaded).
  void SetFocusTo(const std::string& name);
  void RawContrastBrightness(bool bolRaw);
  void FrameSliderScroll() override;
  void SetFrameSliderValue(int32_t value) override;
  void SetFrameSliderSelection(int32_t selStart, int32_t selLength) override;
  int32_t ControlProperty(const std::string& name, int16_t index, ControlProp property) const override;
  void SetControlProperty(const std::string& name, int16_t index, ControlProp property, int32_t value) override;
  // The inner width as the last layout measured it, and a new width of the
  // window (twips), which lays the window out anew.
  int32_t ScaleWidth() const override;
  void SetWindowWidth(int32_t twips) override;
  // The window's height as its layout counts it (the client area and the
  // frame's design height, MainWindowView::FRAME_HEIGHT_PIXELS).
  int32_t Height() const override;
  void SetHeight(int32_t twips) override;
  void SequenceButtonBounds(int16_t& lower, int16_t& upper) const override;
  void chkAllRingsSet(int16_t value) override;
  int32_t PictureAreaHeight() const override;
  void setframeInfoForAvi(int32_t frame, int32_t sequence, double baseDate, double time) override;
  static constexpr int SEQUENCE_BUTTONS = 16;

  // StatusBar1's panels (1 to 3 as the services use them).
  struct Panel {
    std::string text;
    std::string toolTip;
    bool visible = true;
    int32_t width = 3000;
  };
  static constexpr int PANEL_COUNT = 4;
  const Panel& StatusPanel(int panel) const { return m_panels.at(static_cast<size_t>(panel)); }

 protected:
  std::unique_ptr<QWidget> CreateWidget() override;
  void OnLoad() override;
  void OnUnload() override;

 private:
  Panel& PanelAt(int16_t panel);
  // A label's caption, shown when it differs from the one shown.
  void SetLabelCaption(const std::string& name, const std::string& caption);
  MainWindowModel m_model;
  frmInfo m_info;
  std::array<Panel, PANEL_COUNT + 1> m_panels{};
  MainWindowView* m_view = nullptr;
  std::unique_ptr<FrameNavigation> m_navigation;
  std::unique_ptr<PictureInteraction> m_pictureEvents;
  std::unique_ptr<PictorPicture> m_pictor;
  std::unique_ptr<KeyMap> m_keys;
  std::unique_ptr<FileMenus> m_fileMenus;
  std::unique_ptr<MenuCommands> m_menus;
  bool m_inResize = false;
};
