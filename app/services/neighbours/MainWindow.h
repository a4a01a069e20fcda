#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "CommControl.h"
#include "frames/PlayListStep.h"

class RecStreamClass;

// What the services use of the main window frmMain beyond its form
// (position, caption, loaded flag: FormRegistry): its public members and the
// controls the services set. The main window implements it; the default
// keeps the values it is given and shows nothing. User-interface thread only.
class MainWindow {
 public:
  virtual ~MainWindow() = default;

  // frmMain::DoStopActions: stops the live, record or play loop
  // (gActionState 0) and resets the status display.
  virtual void DoStopActions() {}
  // frmMain::DoReConnect: closes and opens the camera connection again,
  // switching the frame source to the camera when asked.
  virtual void DoReConnect(bool bolSetFrameSource) { (void)bolSetFrameSource; }

  // The live and record commands the endurance test drives:
  // frmMain::DoLiveNow (live display for lngLiveTime ms; 0, or the frame
  // read-out's error code when live reading failed), StartRecordTimer (a
  // recording starts at the record timer's tick), DoAbortRecording (the
  // abort bookkeeping: 1 asks the running recording to stop),
  // glngRecordProgress (1 from the recording's start, 2 once it has ended in
  // the camera and is read back, 0 when the recording procedure is over) and
  // frmMain::ReadSettings (a camera settings file into the parameter table,
  // the sequence parameters skipped when asked: 0 read, negative when the
  // file holds no camera-type section, else the error of the failed open).
  virtual int32_t DoLiveNow(int32_t lngLiveTime) {
    (void)lngLiveTime;
    return 0;
  }
  virtual void StartRecordTimer() {}
  virtual int32_t DoAbortRecording(int32_t enuCmd) {
    (void)enuCmd;
    return 0;
  }
  virtual int32_t RecordProgress() const { return 0; }
  virtual int32_t ReadSettings(const std::string& strFilename, bool bolSkipSequenceParams) {
    (void)strFilename, (void)bolSkipSequenceParams;
    return 53;
  }
  // What the camera setup dialog calls: frmMain::Form_Resize (lays the
  // window out), ImageMarkerToIIF (the image marker into the information
  // field), RecLiveForCameraEnabeld (False disables the live and record
  // controls, True enables them), handleTestMnu (a service-menu item),
  // calculatePictorHeight (the height for the picture control, twips).
  virtual void Form_Resize() {}
  virtual void ImageMarkerToIIF() {}
  virtual void RecLiveForCameraEnabeld(bool bolEnabled) { (void)bolEnabled; }
  virtual void handleTestMnu(int16_t Index, bool bolSetParams) { (void)Index, (void)bolSetParams; }
  virtual int32_t calculatePictorHeight() const { return 0; }
  // The window's inner width (ScaleWidth) and its width, in twips; the
  // check mark of the service-menu item `index`.
  virtual int32_t ScaleWidth() const { return 0; }
  virtual void SetWindowWidth(int32_t twips) { (void)twips; }
  virtual bool ServiceItemChecked(int16_t index) const {
    (void)index;
    return false;
  }
  // Sets or clears the check mark of service-menu item `index` (the menu's
  // caption follows the marks).
  virtual void SetServiceItemChecked(int16_t index, bool checked) { (void)index, (void)checked; }

  // frmMain::CurrentFrame, the number of the frame shown.
  virtual int32_t CurrentFrame() const { return m_currentFrame; }
  virtual void SetCurrentFrame(int32_t frame) { m_currentFrame = frame; }

  // The frame slider hsbFrame and the labels of its range.
  virtual void SetFrameSliderMin(int32_t value) { (void)value; }
  virtual void SetFrameSliderMax(int32_t value) { (void)value; }
  virtual void SetFrameSliderEnabled(bool enabled) { (void)enabled; }
  virtual int32_t FrameSliderMin() const { return 0; }
  virtual int32_t FrameSliderMax() const { return 0; }
  virtual void SetFrameSliderValue(int32_t value) { (void)value; }
  virtual void SetFrameSliderSelection(int32_t selStart, int32_t selLength) { (void)selStart, (void)selLength; }
  virtual void SetFirstFrameLabel(const std::string& caption) { m_firstFrameLabel = caption; }
  virtual void SetLastFrameLabel(const std::string& caption) { m_lastFrameLabel = caption; }
  virtual std::string FirstFrameLabel() const { return m_firstFrameLabel; }
  virtual std::string LastFrameLabel() const { return m_lastFrameLabel; }

  // The controls of the sequence bar by name, as the trigger module arranges
  // them: the buttons "cmdSequnce" (index 0 ...; SequenceButtonBounds gives
  // the array's bounds) and, with index -1, "lblSequence", "chkAllRings",
  // "lblFirstFrame", "lblLastFrame", "picRingInfo", "hsbFrame" (Value is the
  // frame slider's) and "Pictor1". Visible and Enabled are 0 or 1, BackColor
  // a colour value (0x00BBGGRR), lengths in twips. The default keeps what it
  // is given (controls start visible and enabled, all else 0).
  enum class ControlProp { Visible, Enabled, BackColor, Left, Top, Width, Height, Value };
  virtual int32_t ControlProperty(const std::string& name, int16_t index, ControlProp property) const {
    auto it = m_properties.find({name, index, property});
    if (it != m_properties.end()) return it->second;
    return property == ControlProp::Visible || property == ControlProp::Enabled ? 1 : 0;
  }
  virtual void SetControlProperty(const std::string& name, int16_t index, ControlProp property, int32_t value) {
    m_properties[{name, index, property}] = value;
  }
  virtual void SequenceButtonBounds(int16_t& lower, int16_t& upper) const {
    lower = 0;
    upper = 15;
  }
  // frmMain::FrameSliderScroll: shows the frame the slider stands on.
  virtual void FrameSliderScroll() {}
  // frmMain::chkAllRingsSet: checks (1) or clears (0) the all-rings box
  // without running its click.
  virtual void chkAllRingsSet(int16_t value) { (void)value; }
  // The height the main window has for the picture control (below the ring
  // bar, above the status bar), in twips.
  virtual int32_t PictureAreaHeight() const { return 0; }

  // The camera's command channel on a COM port: the command comm control
  // (transports 1 and 2; the command line's tap in serial mirror mode) and
  // the mirror comm control (the answer line's tap).
  virtual qv::platform::CommControl& CommandComm() { return m_commandComm; }
  virtual qv::platform::CommControl& MirrorComm() { return m_mirrorComm; }
  // The check mark of the menu item mnuRaw, and the Visible property of the
  // menu item mnuADConversion.
  virtual bool RawMenuChecked() const { return false; }
  virtual void SetADConversionMenuVisible(bool visible) { (void)visible; }
  // The button cmdConnect takes the picture of imgConnected (true) or of
  // imgConnectedNot (false).
  virtual void SetConnectPicture(bool connected) { (void)connected; }
  // The camera temperature label lblCameraTemp: its fore colour (a colour
  // value: 255 red, 32768 green, 0x80000012 the system's button text) and
  // enabled state, and whether it is shown.
  virtual void SetCameraTempLabel(uint32_t foreColor, bool enabled) { (void)foreColor, (void)enabled; }
  virtual void SetCameraTempLabelVisible(bool visible) { (void)visible; }
  // The checked state of the menu item mnuCameraTemp (the temperature
  // lines are shown).
  virtual bool CameraTempMenuChecked() const { return false; }
  // frmMain::ShowMIFAddress: refreshes the diagnostic address labels from
  // the camera state.
  virtual void ShowMIFAddress() {}
  // The Visible property of the menu items mnuCameraStandby and
  // mnuSave2SDCard.
  virtual void SetCameraStandbyMenuVisible(bool visible) { (void)visible; }
  virtual void SetSave2SDCardMenuVisible(bool visible) { (void)visible; }
  // The reconnect progress: the progress bar pgbReconnect (Visible read,
  // Value set); frmMain::InfoVisible (the main window's information labels
  // are shown) and then the information window's label frmInfo.lblCountDown.
  virtual bool ReconnectProgressVisible() const { return false; }
  virtual void SetReconnectProgress(int32_t value) { (void)value; }
  virtual bool InfoVisible() const { return false; }
  virtual void SetCountDownCaption(const std::string& caption) { (void)caption; }
  // frmMain::DispStatus (1 hides the status label and shows the time stamp,
  // 14 shows "no file" in red), which may change the caption of
  // lblFrameNumber.
  virtual void DispStatus(int16_t code) { (void)code; }
  virtual std::string FrameNumberCaption() const { return m_frameNumberCaption; }
  virtual void SetFrameNumberCaption(const std::string& caption) { m_frameNumberCaption = caption; }

  // The time-stamp and input labels, and the input texts of the frame shown
  // (frmMain::GetDigStatus "D:...", frmMain::GetAnalogStatus "A:...").
  virtual void SetTimeStampLabel(const std::string& caption) { (void)caption; }
  virtual void SetDigStatusLabel(const std::string& caption) { (void)caption; }
  virtual void SetAnalogStatusLabel(const std::string& caption) { (void)caption; }
  virtual std::string GetDigStatus() const { return "D:"; }
  virtual std::string GetAnalogStatus() const { return "A:"; }
  // The check mark of mnuDisplayPpin (the input display).
  virtual bool DisplayPpinChecked() const { return false; }

  // The sync-in indicator label and the auto-save label.
  virtual void SetSyncInIndicatorVisible(bool visible) { (void)visible; }
  virtual void SetAutoSaveLabel(bool visible, const std::string& caption) { (void)visible, (void)caption; }

  // StatusBar1, panels counted from 1; widths in twips.
  virtual void SetStatusPanelText(int16_t panel, const std::string& text) { (void)panel, (void)text; }
  virtual std::string StatusPanelText(int16_t panel) const {
    (void)panel;
    return {};
  }
  virtual void SetStatusPanelVisible(int16_t panel, bool visible) { (void)panel, (void)visible; }
  virtual int32_t StatusPanelWidth(int16_t panel) const {
    (void)panel;
    return 0;
  }
  virtual void SetStatusPanelWidth(int16_t panel, int32_t twips) { (void)panel, (void)twips; }
  virtual void SetStatusPanelToolTip(int16_t panel, const std::string& text) { (void)panel, (void)text; }

  // What the frame read-out writes: the frame rate in lblMeasureResult; the
  // read-error text in LBLiNFO (caption, Tag, Visible); the image-marker
  // error text in lblTestAusgaben (caption, Visible); the information field's
  // words in lblIFFV(0) to lblIFFV(3); the picture and tool tip of
  // imgPixelSource, copied from the named image control (imgSrcCamera,
  // imgSrcFile, ImageRaw, imgSD); the Enabled property of mnuSaveRaw; the
  // check mark of mnuInfoLine.
  virtual void SetMeasureResultLabel(const std::string& caption) { (void)caption; }
  virtual std::string InfoLabelCaption() const { return m_infoCaption; }
  virtual void SetInfoLabelCaption(const std::string& caption) { m_infoCaption = caption; }
  virtual std::string InfoLabelTag() const { return m_infoTag; }
  virtual void SetInfoLabelTag(const std::string& tag) { m_infoTag = tag; }
  virtual void SetInfoLabelVisible(bool visible) { (void)visible; }
  virtual void SetTestOutputLabel(const std::string& caption) { (void)caption; }
  virtual void SetTestOutputVisible(bool visible) { (void)visible; }
  virtual void SetIifLabel(int16_t index, const std::string& caption) { (void)index, (void)caption; }
  virtual void SetPixelSourcePicture(const std::string& imageControl) { (void)imageControl; }
  virtual void SetPixelSourceToolTip(const std::string& text) { (void)text; }
  virtual void SetSaveRawMenuEnabled(bool enabled) { (void)enabled; }
  virtual bool InfoLineMenuChecked() const { return false; }
  // frmMain::doCheckIIF_RSR_End (ends the pattern test of the information
  // field) and frmMain::doDisplayRecordStatus (the status line of a
  // recording).
  virtual void doCheckIIF_RSR_End() {}
  virtual void doDisplayRecordStatus() {}
  // frmMain::setframeInfoForAvi: the frame's number, sequence, base date and
  // time, kept for the AVI export.
  virtual void setframeInfoForAvi(int32_t frame, int32_t sequence, double baseDate, double time) {
    (void)frame, (void)sequence, (void)baseDate, (void)time;
  }

  // What the recording files set: the second information label lblInfo2
  // (hidden, emptied, or showing a file name it sizes itself to) and
  // frmMain::put_info2, which shows a text in it; the menu item mnuHQcolor
  // (shown only for colour sources, checked while the picture demosaics);
  // the check mark of mnuGammaCorrection; gbolfrmMainLoaded, which the
  // window's query-unload clears first.
  virtual void SetInfo2Visible(bool visible) { m_info2Visible = visible; }
  virtual bool Info2Visible() const { return m_info2Visible; }
  virtual void SetInfo2Caption(const std::string& caption) { m_info2Caption = caption; }
  virtual std::string Info2Caption() const { return m_info2Caption; }
  virtual void put_info2(const std::string& text) {
    m_info2Caption = text;
    m_info2Visible = true;
  }
  virtual void SetHQcolorMenu(bool visible, bool checked) { (void)visible, (void)checked; }
  virtual bool GammaCorrectionMenuChecked() const { return m_gammaMenuChecked; }
  virtual void SetGammaCorrectionMenuChecked(bool checked) { m_gammaMenuChecked = checked; }
  virtual bool MainLoaded() const { return true; }
  // What the file dialog uses: frmMain::Dis_EnableButtonsForSave (False
  // disables the play, live and record controls and the loaded file
  // dialog's cmdOK and cmdFileDialog, True enables them);
  // frmMain::GetRawData (the .rec file named by AutoSaveParam opened and the
  // frame to show read: its buffer, error 0 or -21, -20, -22, -31);
  // frmMain::ShowFrameFromRawData; frmMain::objRawFile, the record file
  // object of the play-back; the check mark of mnuSaveRaw.
  // (Dis_EnableButtonsForSave and ShowFrameFromRawData stand below.)
  virtual intptr_t GetRawData(int32_t& error) {
    error = -21;
    return 0;
  }
  virtual RecStreamClass* objRawFile() { return nullptr; }
  virtual void SetSaveRawMenuChecked(bool checked) { (void)checked; }
  // PlayListState, the main window's place in the play list: the file
  // dialog hands over its own place after loading a list of bitmaps, so that
  // stepping goes on from there.
  virtual PlayListCursor PlayListState() const { return m_playListState; }
  virtual void SetPlayListState(const PlayListCursor& cursor) { m_playListState = cursor; }

  // What the AVI export uses: frmMain::Dis_EnableButtonsForSave (the save
  // actions off while a run writes, and on again), and the raw play-back of
  // the open .rec file: GetRawDatafromOpenedFile (the address of frame
  // AutoSaveParam.lngRawRecordNumber read from the file, rc 0 when read),
  // ShowFrameFromRawData (shows that buffer, filling gAviFrameInfo) and
  // GetFromRawData_Free (releases it). The default reads nothing.
  virtual void Dis_EnableButtonsForSave(bool action, bool affectFrameSlider) { (void)action, (void)affectFrameSlider; }
  virtual intptr_t GetRawDatafromOpenedFile(int32_t& rc, const std::string& file) {
    (void)file;
    rc = -1;
    return 0;
  }
  virtual void ShowFrameFromRawData(intptr_t address, bool show) { (void)address, (void)show; }
  virtual void GetFromRawData_Free() {}

  // Heights in twips of the picture control and of picToolBar and
  // picRingInfo.
  virtual int32_t PictureHeight() const { return 0; }
  virtual int32_t ToolBarHeight() const { return 0; }
  virtual int32_t RingInfoHeight() const { return 0; }

 private:
  int32_t m_currentFrame = 0;
  std::string m_firstFrameLabel, m_lastFrameLabel;
  std::map<std::tuple<std::string, int16_t, ControlProp>, int32_t> m_properties;
  std::string m_frameNumberCaption;
  std::string m_infoCaption, m_infoTag;
  std::string m_info2Caption;
  bool m_info2Visible = false;
  bool m_gammaMenuChecked = false;
  PlayListCursor m_playListState;
  qv::platform::CommControl m_commandComm;
  qv::platform::CommControl m_mirrorComm;
};
