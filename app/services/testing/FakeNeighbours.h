#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "AppState.h"
#include "neighbours/CameraControl.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "neighbours/PictureView.h"
#include "neighbours/ProfileWindow.h"
#include "neighbours/RecordingFiles.h"
#include "neighbours/ServiceTools.h"
#include "neighbours/SetupDialogs.h"
#include "neighbours/TriggerDialog.h"

// Test equipment: neighbours that answer from their fields and record the
// calls that change something, in order, as "Name(argument)".
struct CallLog {
  // Entries stand in call order and compare as plain text, so a changed spelling in a fake changes
  // what a test has to expect. The vector is public and can be cleared between two steps of a
  // test.
  std::vector<std::string> calls;
  // Appends without merging, so two equal calls in a row give two entries and a test can count
  // repeats.
  void Add(const std::string& call) { calls.push_back(call); }
};

// Answers for the main window. Label texts, panel data and AVI values end in fields, while actions
// end in the log. Methods that call MainWindow as well keep the base class behaviour beside the
// log entry.
class FakeMainWindow : public MainWindow {
 public:
  // Keeps a reference to the log, not a copy, so the log has to live longer than the fake.
  explicit FakeMainWindow(CallLog& log) : m_log(log) {}
  void Form_Resize() override { m_log.Add("frmMain.Form_Resize"); }
  void ImageMarkerToIIF() override { m_log.Add("ImageMarkerToIIF"); }
  // The flag is spelled True or False here, while some other methods write 1 or 0. An expected
  // entry must use the spelling of the method concerned.
  void RecLiveForCameraEnabeld(bool enabled) override {
    m_log.Add(std::string("RecLiveForCameraEnabeld(") + (enabled ? "True" : "False") + ")");
  }
  void handleTestMnu(int16_t index, bool set) override {
    m_log.Add("handleTestMnu(" + std::to_string(index) + "," + (set ? "True" : "False") + ")");
  }
  int32_t calculatePictorHeight() const override { return pictorHeight; }
  int32_t ScaleWidth() const override { return scaleWidth; }
  // The new width is logged and not stored: ScaleWidth goes on answering the scaleWidth field,
  // 12000 unless a test changes it.
  void SetWindowWidth(int32_t twips) override { m_log.Add("frmMain.Width(" + std::to_string(twips) + ")"); }
  // Index 3 answers from the field and other indices answer false. SetServiceItemChecked leaves
  // that field alone, so a test that wants the item checked sets serviceItem3Checked itself.
  bool ServiceItemChecked(int16_t index) const override { return index == 3 && serviceItem3Checked; }
  void SetServiceItemChecked(int16_t index, bool checked) override {
    m_log.Add("mnuTestIt(" + std::to_string(index) + ").Checked(" + (checked ? "True" : "False") + ")");
  }
  int32_t pictorHeight = 5000, scaleWidth = 12000;
  bool serviceItem3Checked = false;
  void DoStopActions() override { m_log.Add("DoStopActions"); }
  void DoReConnect(bool setFrameSource) override {
    m_log.Add(std::string("DoReConnect(") + (setFrameSource ? "True" : "False") + ")");
  }
  int32_t CurrentFrame() const override { return currentFrame; }
  // The frame is stored before it is logged, and CurrentFrame then answers it. A test can preset
  // currentFrame directly without leaving a log entry.
  void SetCurrentFrame(int32_t frame) override {
    currentFrame = frame;
    m_log.Add("SetCurrentFrame(" + std::to_string(frame) + ")");
  }
  // The limits set here are logged but not fed back: FrameSliderMin and FrameSliderMax answer from
  // sliderMin and sliderMax, which the test sets.
  void SetFrameSliderMin(int32_t v) override { m_log.Add("hsbFrame.Min(" + std::to_string(v) + ")"); }
  void SetFrameSliderMax(int32_t v) override { m_log.Add("hsbFrame.Max(" + std::to_string(v) + ")"); }
  void SetFrameSliderValue(int32_t v) override { m_log.Add("hsbFrame.Value(" + std::to_string(v) + ")"); }
  void SetFrameSliderEnabled(bool e) override { m_log.Add(std::string("hsbFrame.Enabled(") + (e ? "1" : "0") + ")"); }
  // The base class gets the caption first, then the call is logged, so the label keeps its normal
  // handling and the order of updates can still be checked.
  void SetFirstFrameLabel(const std::string& c) override {
    MainWindow::SetFirstFrameLabel(c);
    m_log.Add("lblFirstFrame(" + c + ")");
  }
  void SetLastFrameLabel(const std::string& c) override {
    MainWindow::SetLastFrameLabel(c);
    m_log.Add("lblLastFrame(" + c + ")");
  }
  // Reports an inclusive index range starting at 0: 16 buttons give 0 to 15. With sequenceButtons
  // at 0 the upper bound becomes -1, which is an empty range for a loop from lower to upper.
  void SequenceButtonBounds(int16_t& lower, int16_t& upper) const override {
    lower = 0;
    upper = static_cast<int16_t>(sequenceButtons - 1);
  }
  // The call has no argument, so the entry shows the slider value at the time of the scroll. That
  // tells a test whether the value was set before the scroll was raised.
  void FrameSliderScroll() override { m_log.Add("FrameSliderScroll(" + std::to_string(SliderValue()) + ")"); }
  void chkAllRingsSet(int16_t value) override { m_log.Add("chkAllRingsSet(" + std::to_string(value) + ")"); }
  int32_t PictureAreaHeight() const override { return pictureAreaHeight; }
  // A helper of the fake, not an override. It asks the base class for the value property of
  // hsbFrame, so it does not depend on currentFrame or the slider limits.
  int32_t SliderValue() const { return ControlProperty("hsbFrame", -1, ControlProp::Value); }
  bool RawMenuChecked() const override { return rawMenuChecked; }
  void SetADConversionMenuVisible(bool visible) override {
    m_log.Add(std::string("mnuADConversion.Visible(") + (visible ? "True" : "False") + ")");
  }
  void SetConnectPicture(bool connected) override {
    m_log.Add(std::string("cmdConnect.Picture(") + (connected ? "imgConnected" : "imgConnectedNot") + ")");
  }
  int32_t FrameSliderMin() const override { return sliderMin; }
  int32_t FrameSliderMax() const override { return sliderMax; }
  void SetFrameSliderSelection(int32_t start, int32_t length) override {
    m_log.Add("hsbFrame.Sel(" + std::to_string(start) + "," + std::to_string(length) + ")");
  }
  // The three status labels are kept without a log entry. A test reads the last text from the
  // field, and the log says nothing about when it was set.
  void SetTimeStampLabel(const std::string& c) override { timeStamp = c; }
  void SetDigStatusLabel(const std::string& c) override { digStatus = c; }
  void SetAnalogStatusLabel(const std::string& c) override { analogStatus = c; }
  // A fixed text, independent of the digStatus field that receives the label. A test can therefore
  // see whether D:0101 was carried from this getter to the label.
  std::string GetDigStatus() const override { return "D:0101"; }
  std::string GetAnalogStatus() const override { return "A:1.25"; }
  bool DisplayPpinChecked() const override { return displayPpin; }
  void SetSyncInIndicatorVisible(bool v) override { syncInVisible = v; }
  // Folds visibility and caption into one field: a visible label stores its caption, a hidden one
  // stores (hidden) and drops the caption. The field is empty until the first call, so hidden and
  // not yet set stay apart.
  void SetAutoSaveLabel(bool v, const std::string& c) override { autoSaveLabel = v ? c : "(hidden)"; }
  // The panel number indexes a four-element array directly, so it must be 0 to 3. StatusPanelText
  // reads the same slot back.
  void SetStatusPanelText(int16_t panel, const std::string& text) override { panelText[panel] = text; }
  std::string StatusPanelText(int16_t panel) const override { return panelText[panel]; }
  void SetStatusPanelVisible(int16_t panel, bool v) override {
    m_log.Add("Panel" + std::to_string(panel) + ".Visible(" + (v ? "1" : "0") + ")");
  }
  int32_t StatusPanelWidth(int16_t panel) const override { return panelWidth[panel]; }
  // Unlike the panel text, the width is both stored and logged, so a later StatusPanelWidth sees
  // it and the order of resizing can be checked. The panel number must be 0 to 3.
  void SetStatusPanelWidth(int16_t panel, int32_t twips) override {
    panelWidth[panel] = twips;
    m_log.Add("Panel" + std::to_string(panel) + ".Width(" + std::to_string(twips) + ")");
  }
  void SetStatusPanelToolTip(int16_t panel, const std::string& t) override {
    m_log.Add("Panel" + std::to_string(panel) + ".ToolTip(" + t + ")");
  }
  int32_t PictureHeight() const override { return pictureHeight; }
  // Constant heights, like those of the ring info below, give layout calculations a fixed basis:
  // with the default picture height of 6000 the three add up to 6500 twips.
  int32_t ToolBarHeight() const override { return 300; }
  int32_t RingInfoHeight() const override { return 200; }
  void SetCameraTempLabel(uint32_t foreColor, bool enabled) override {
    m_log.Add("lblCameraTemp(" + std::to_string(foreColor) + "," + (enabled ? "enabled" : "disabled") + ")");
  }
  void SetCameraTempLabelVisible(bool visible) override {
    m_log.Add(std::string("lblCameraTemp.Visible(") + (visible ? "True" : "False") + ")");
  }
  void ShowMIFAddress() override { m_log.Add("ShowMIFAddress"); }
  void SetCameraStandbyMenuVisible(bool v) override {
    m_log.Add(std::string("mnuCameraStandby.Visible(") + (v ? "True" : "False") + ")");
  }
  void SetSave2SDCardMenuVisible(bool v) override {
    m_log.Add(std::string("mnuSave2SDCard.Visible(") + (v ? "True" : "False") + ")");
  }
  bool ReconnectProgressVisible() const override { return progressVisible; }
  void SetReconnectProgress(int32_t value) override { m_log.Add("pgbReconnect(" + std::to_string(value) + ")"); }
  bool InfoVisible() const override { return infoVisible; }
  void SetCountDownCaption(const std::string& c) override { m_log.Add("lblCountDown(" + c + ")"); }
  // Also changes the caption that FrameNumberCaption answers: code 5 logs DispStatus(5) and leaves
  // the caption "status 5". A later SetFrameNumberCaption replaces it without a log entry, so the
  // field shows which of the two came last.
  void DispStatus(int16_t code) override {
    m_log.Add("DispStatus(" + std::to_string(code) + ")");
    frameNumberCaption = "status " + std::to_string(code);
  }
  std::string FrameNumberCaption() const override { return frameNumberCaption; }
  void SetFrameNumberCaption(const std::string& c) override { frameNumberCaption = c; }
  void SetHQcolorMenu(bool visible, bool checked) override {
    m_log.Add(std::string("mnuHQcolor(") + (visible ? "shown" : "hidden") + "," + (checked ? "checked" : "unchecked") +
              ")");
  }
  // Logs before handing the text to the base class, the reverse of the first and last frame
  // labels. Entries made during the base call would therefore follow this one.
  void put_info2(const std::string& text) override {
    m_log.Add("put_info2(" + text + ")");
    MainWindow::put_info2(text);
  }
  bool MainLoaded() const override { return mainLoaded; }
  void Dis_EnableButtonsForSave(bool action, bool slider) override {
    m_log.Add(std::string("Dis_EnableButtonsForSave(") + (action ? "True" : "False") + "," + (slider ? "True" : "False") +
              ")");
  }
  // With a hook set, both the returned address and the error number are the hook's business.
  // Without one the answer is address 0 with rawDataError, so a test of the successful path has to
  // supply a hook and a buffer that stays alive.
  intptr_t GetRawData(int32_t& error) override {
    m_log.Add("GetRawData");
    // The hook gets the error variable by reference. Nothing here sets it beforehand, so a hook
    // that leaves it alone leaves the caller's old value in place.
    if (onGetRawData) return onGetRawData(error);
    error = rawDataError;
    return 0;
  }
  // Logs the word buffer in place of the address, because addresses differ from run to run and
  // could not be compared with a fixed text. An address of 0 is still told apart.
  void ShowFrameFromRawData(intptr_t buffer, bool setSlider) override {
    m_log.Add(std::string("ShowFrameFromRawData(") + (buffer != 0 ? "buffer" : "0") + "," + (setSlider ? "True" : "False") +
              ")");
  }
  // Hands out the test's own pointer, null by default. The fake neither creates nor deletes the
  // object, so the test keeps it alive while it can be used.
  RecStreamClass* objRawFile() override { return rawFile; }
  void SetSaveRawMenuChecked(bool checked) override {
    m_log.Add(std::string("mnuSaveRaw.Checked(") + (checked ? "True" : "False") + ")");
  }

  // Stored and logged, so a test can check the final text in measureResult as well as the sequence
  // of results in the log.
  void SetMeasureResultLabel(const std::string& c) override {
    measureResult = c;
    m_log.Add("lblMeasureResult(" + c + ")");
  }
  void SetInfoLabelVisible(bool v) override { m_log.Add(std::string("LBLiNFO.Visible(") + (v ? "1" : "0") + ")"); }
  void SetTestOutputLabel(const std::string& c) override { testOutput = c; }
  void SetTestOutputVisible(bool v) override {
    testOutputVisible = v;
    m_log.Add(std::string("lblTestAusgaben.Visible(") + (v ? "1" : "0") + ")");
  }
  // Masking the index with 3 keeps it inside the four labels: 0 to 3 map to themselves and 5 lands
  // in slot 1.
  void SetIifLabel(int16_t i, const std::string& c) override { iifLabels[i & 3] = c; }
  void SetPixelSourcePicture(const std::string& c) override { m_log.Add("imgPixelSource.Picture(" + c + ")"); }
  void SetPixelSourceToolTip(const std::string& t) override { m_log.Add("imgPixelSource.ToolTip(" + t + ")"); }
  void SetSaveRawMenuEnabled(bool e) override { m_log.Add(std::string("mnuSaveRaw.Enabled(") + (e ? "1" : "0") + ")"); }
  bool InfoLineMenuChecked() const override { return infoLineChecked; }
  void doCheckIIF_RSR_End() override { m_log.Add("doCheckIIF_RSR_End"); }
  // Copies the four values into fields without a log entry. A second call overwrites the first, so
  // the fields describe the latest frame.
  void setframeInfoForAvi(int32_t frame, int32_t sequence, double baseDate, double time) override {
    aviFrame = frame, aviSequence = sequence, aviBaseDate = baseDate, aviTime = time;
  }
  void doDisplayRecordStatus() override { m_log.Add("doDisplayRecordStatus"); }

  int32_t currentFrame = 0;
  bool rawMenuChecked = false;
  bool progressVisible = false;
  bool infoVisible = false;
  std::string frameNumberCaption;
  int32_t sliderMin = 0, sliderMax = 0;
  int16_t sequenceButtons = 16;
  int32_t pictureAreaHeight = 0;
  // The two status texts start as unset, so a test can tell a label that was not written from one
  // that was written with an empty text.
  std::string timeStamp, digStatus = "unset", analogStatus = "unset";
  bool displayPpin = false;
  bool syncInVisible = false;
  std::string autoSaveLabel;
  std::string panelText[4];
  int32_t panelWidth[4] = {};
  int32_t pictureHeight = 6000;
  bool mainLoaded = true;
  // The error number GetRawData reports while no hook is set. It is nonzero from the start, so a
  // test gets the failing path unless it changes something.
  int32_t rawDataError = -21;
  std::function<intptr_t(int32_t&)> onGetRawData;
  RecStreamClass* rawFile = nullptr;
  std::string measureResult, testOutput;
  bool testOutputVisible = false;
  std::string iifLabels[4];
  bool infoLineChecked = false;
  // The sequence starts at -1 so that a call passing sequence 0 leaves a visible change.
  int32_t aviFrame = 0, aviSequence = -1;
  double aviBaseDate = 0, aviTime = 0;

 private:
  CallLog& m_log;
};

// Stands in for the trigger dialog and the frame, sequence and reference time data reached through
// it. Several methods are selected by a mode number, and the modes not handled specially fall
// through to a plain answer.
class FakeTriggerDialog : public TriggerDialog {
 public:
  explicit FakeTriggerDialog(CallLog& log) : m_log(log) {}
  // Two separate fields let a test see whether the caller asked for the width with or without the
  // panel. Both are 0 until set.
  int16_t getfrmTriggerWidth(bool withPanel) override { return withPanel ? widthWithPanel : width; }
  // Mode 2 reads the first frame and other modes read the last. StoreFrameRange numbers its modes
  // differently: storing 5 with mode 0 is read back here with mode 2. Reads are not logged, writes
  // are.
  int32_t AccessFrameRange(int16_t mode) override { return mode == 2 ? firstFrame : lastFrame; }
  void ShowFrameNumberInPlayForm(int32_t frame) override {
    m_log.Add("ShowFrameNumberInPlayForm(" + std::to_string(frame) + ")");
  }
  int32_t GetSequenceCount() override { return sequenceCount; }
  // An index outside the vector, including a negative one, gives a default-built record.
  // GetSequenceCount answers from sequenceCount and not from the size of this vector, so a test
  // fills both when they have to agree.
  RecordedSequenceInfo RecordedSequence(int32_t index) override {
    return index >= 0 && index < static_cast<int32_t>(sequences.size()) ? sequences[static_cast<size_t>(index)]
                                                                         : RecordedSequenceInfo{};
  }
  // The frame is logged as it arrives and is not changed. Mode 1 fills in the sequence and returns
  // the address, mode 2 returns the frame count, and other modes return 0 and leave the sequence
  // alone.
  int32_t HandleImageInfo(int16_t mode, int32_t& frame, int32_t& sequence, int32_t&) override {
    m_log.Add("HandleImageInfo(" + std::to_string(mode) + "," + std::to_string(frame) + ")");
    if (mode == 1) {
      sequence = imageInfoSequence;
      return imageInfoAddress;
    }
    return mode == 2 ? imageInfoFrames : 0;
  }
  // Answers -1 for changed and 0 for unchanged. The second argument is not written, so the
  // caller's value survives the call.
  int16_t HandleFramesBeforeRelative(int16_t mode, double&) override {
    m_log.Add("HandleFramesBeforeRelative(" + std::to_string(mode) + ")");
    return framesBeforeChanged ? -1 : 0;
  }
  int16_t HandleSequenceBar(int16_t mode, int32_t& value, int32_t& value2) override {
    // The second value appears in the entry for mode 3 alone: mode 3 with 10 and 20 logs
    // HandleSequenceBar(3,10,20), while mode 2 with the same values logs HandleSequenceBar(2,10).
    m_log.Add("HandleSequenceBar(" + std::to_string(mode) + "," + std::to_string(value) +
              (mode == 3 ? "," + std::to_string(value2) : std::string()) + ")");
    return mode == 11 ? currentSequence : 0;
  }
  // Mode 1 writes the reference time and other modes read it. Writing 12.5 clears refTimePending,
  // so the next read returns 0 with time 12.5. Reading does not clear the flag, so a pending time
  // is reported as -1 on repeated reads until mode 1 is called.
  int32_t AccessSequenceRefTime(int16_t mode, int32_t& frame, int32_t& sequence, int32_t& trigger,
                                double& time) override {
    m_log.Add("AccessSequenceRefTime(" + std::to_string(mode) + "," + std::to_string(frame) + ")");
    if (mode == 1) {
      refTimePending = false;
      storedRefTime = time;
      return 0;
    }
    // The trigger frame and time are filled in even when the result is 0, so a caller gets the
    // stored values whether or not a time is pending.
    trigger = triggerFrame;
    time = storedRefTime;
    (void)sequence;
    return refTimePending ? -1 : 0;
  }
  // The base class does its loading first and the entry follows, so frmTrigger.Load in the log
  // marks the end of the load. Unload keeps the same order.
  void Load() override {
    TriggerDialog::Load();
    m_log.Add("frmTrigger.Load");
  }
  void Unload() override {
    TriggerDialog::Unload();
    m_log.Add("frmTrigger.Unload");
  }
  // Kept without a log entry, whereas the related HandleFramesBeforeRelative and
  // ShowFramesBeforeRelative do leave one.
  void SetFramesBeforeText(const std::string& text) override { framesBeforeText = text; }
  void SendTriggerValues(int16_t set, int16_t a, int16_t b, int16_t c) override {
    m_log.Add("SendTriggerValues(" + std::to_string(set) + "," + std::to_string(a) + "," + std::to_string(b) + "," +
              std::to_string(c) + ")");
  }
  void CompactCameraFormLabels() override { m_log.Add("CompactCameraFormLabels"); }
  void ReloadAdjustCamParFormIfOpen() override { m_log.Add("ReloadAdjustCamParFormIfOpen"); }
  // The entry holds the literal word frame in place of the address, which would differ between
  // runs. It shares the name HandleImageInfo with the method above, so in the log the two differ
  // by their arguments.
  int32_t HandleImageInfoOfFrame(intptr_t) override {
    m_log.Add("HandleImageInfo(0,frame)");
    return imageInfoOfFrame;
  }
  void ResetImageInfoChecks() override { m_log.Add("ResetImageInfoChecks"); }
  void StoreFrameRange(int16_t mode, int32_t value) override {
    // Logged under the name AccessFrameRange, the name of the read method, so a test looks for
    // writes under that name.
    m_log.Add("AccessFrameRange(" + std::to_string(mode) + "," + std::to_string(value) + ")");
    (mode == 0 ? firstFrame : lastFrame) = value;
  }
  void MoveGlintraRoiOnDisplay(bool hide) override {
    m_log.Add(std::string("MoveGlintraRoiOnDisplay(") + (hide ? "1" : "0") + ")");
  }
  bool AutoSaveDisplayChecked() const override { return autoSaveDisplay; }
  bool AutomaticAdjustmentRunning() const override { return adjustmentRunning; }
  void ShowFramesBeforeRelative() override { m_log.Add("ShowFramesBeforeRelative"); }
  void RefreshGlintraRoiOnDisplay() override { m_log.Add("RefreshGlintraRoiOnDisplay"); }
  void ReloadTriggerFormIfOpen() override { m_log.Add("ReloadTriggerFormIfOpen"); }
  void ReloadCameraFormsIfOpen() override { m_log.Add("ReloadCameraFormsIfOpen"); }
  void ReloadAboutFormIfOpen() override { m_log.Add("ReloadAboutFormIfOpen"); }
  void ReloadSetTakeGeoFormIfOpen() override { m_log.Add("ReloadSetTakeGeoFormIfOpen"); }
  void ResetGlintraEventCount() override { m_log.Add("ResetGlintraEventCount"); }
  // Returns 0 whatever the mode. A test can check that the call was made but cannot choose another
  // result through a field.
  int32_t RoiDataToGlintra(int32_t mode) override {
    m_log.Add("RoiDataToGlintra(" + std::to_string(mode) + ")");
    return 0;
  }

  int32_t sequenceCount = 0;
  int32_t imageInfoAddress = 0, imageInfoSequence = 0, imageInfoFrames = 0;
  bool framesBeforeChanged = false;
  std::string framesBeforeText;
  int32_t imageInfoOfFrame = 0;
  int16_t currentSequence = 0;  // HandleSequenceBar mode 11
  bool refTimePending = false;
  int32_t triggerFrame = 0;
  double storedRefTime = 0;
  bool autoSaveDisplay = false, adjustmentRunning = false;

  int16_t width = 0;
  int16_t widthWithPanel = 0;
  // First and last frame both start at 1, so the default range holds a single frame.
  int32_t firstFrame = 1;
  int32_t lastFrame = 1;

  std::vector<RecordedSequenceInfo> sequences;

 private:
  CallLog& m_log;
};

// Describes a camera through fields that a test presets. Most of it is queries, which are not
// logged; the serial port calls and FitLinesForFrameRate are, and sensor timing requests go into a
// list of their own.
class FakeCameraControl : public CameraControl {
 public:
  explicit FakeCameraControl(CallLog& log) : m_log(log) {}
  int32_t FrameSourceColorMode() const override { return colorMode; }
  ScaleSteps FrameSourceSteps() const override { return steps; }
  int32_t EndFrameNumber() const override { return endFrameNumber; }
  int32_t CameraType() const override { return cameraType; }
  int32_t TypeGroup() const override { return typeGroup; }
  double FixedSensorFrequency() const override { return fixedSensorFrequency; }
  int16_t CommandPort() const override { return commandPort; }
  void CloseCameraLinkSerial(int16_t port) override {
    m_log.Add("CloseCameraLinkSerial(" + std::to_string(port) + ")");
  }
  void InitCameraLinkSerial(int16_t port) override { m_log.Add("InitCameraLinkSerial(" + std::to_string(port) + ")"); }
  // The text is logged exactly as passed, so a command containing line ends or commas puts them
  // into the entry unchanged.
  void SendString(int16_t port, const std::string& text) override {
    m_log.Add("SendString(" + std::to_string(port) + "," + text + ")");
  }
  int32_t NumLin() const override { return numLin; }
  // The applied factor is fixed at 1, and modeFactor is the answer for the other case. Setting
  // modeFactor to 2 therefore creates a difference between the two.
  int32_t GetModeFactor(bool applied) const override { return applied ? 1 : modeFactor; }
  // The request is noted before it is answered, so it is in timingRequests whichever way the
  // answer is made. The hook replaces the base class calculation completely; without a hook the
  // base class answers. Because the requests are not in the shared log, their order relative to
  // other calls is not visible there.
  SensorTimingResult CalcSensorTiming(int16_t mode, const SensorTimingRequest& request) override {
    timingRequests.push_back({mode, request});
    if (timing) return timing(mode, request);
    return CameraControl::CalcSensorTiming(mode, request);
  }
  // Axis 0 asks for the width and other axis values for the height, by default 32 and 2.
  int32_t MinImageSize(int16_t axis) const override { return axis == 0 ? minWidth : minHeight; }
  int32_t ImageWidth() const override { return width; }
  int32_t ImageHeight() const override { return height; }
  // The limits return the same fields as the current size, so the image stands at its largest size
  // in both directions, and changing width or height moves the limit with it.
  int32_t ImageWidthLimit() const override { return width; }
  int32_t ImageHeightLimit() const override { return height; }
  // Integer division rounds down to a multiple of 8 for values from 0 upwards: 1283 gives 1280 and
  // 7 gives 0.
  int32_t AlignImageWidth(int32_t left) const override { return left / 8 * 8; }
  int32_t VerticalStep() const override { return 2; }
  double GetFreeMemoryUnits() const override { return freeMemoryUnits; }
  int32_t PixelsPerMemUnit() const override { return pixelsPerMemUnit; }
  bool IrigB() const override { return irigB; }
  double TriggerTime() const override { return triggerTime; }
  double RecordStartTime() const override { return recordStartTime; }
  int32_t RecordPhase() const override { return recordPhase; }
  int32_t FramesPerSequence() const override { return framesPerSequence; }
  bool LastFrameFlag() const override { return lastFrameFlag; }
  bool AutoSaveToSd() const override { return autoSaveToSd; }
  int32_t LineLen() const override { return lineLen; }
  std::string GetBinningSuffix() const override { return binningSuffix; }
  // Doubling makes a converted gain easy to tell from a raw one: 1.5 comes back as 3. A gain of 0
  // looks the same either way and proves nothing.
  double ConvertGain(double gain) const override { return gain * 2; }
  // The rate is cut to a whole number for the log, so 59.9 appears as 59. The result is 480
  // whatever the arguments are, and the width parameter hides the field of the same name.
  int32_t FitLinesForFrameRate(double rate, int32_t len, int32_t width) override {
    m_log.Add("FitLines(" + std::to_string(static_cast<int>(rate)) + "," + std::to_string(len) + "," +
              std::to_string(width) + ")");
    return 480;
  }

  int32_t colorMode = 0;
  ScaleSteps steps;
  int32_t endFrameNumber = 0;
  int32_t cameraType = 3;
  int32_t typeGroup = 0;
  double fixedSensorFrequency = 0;
  int16_t commandPort = 3;
  int32_t numLin = 0;
  int32_t modeFactor = 1;
  // Optional replacement for the timing calculation, called with the same mode and request that
  // were just recorded.
  std::function<SensorTimingResult(int16_t, const SensorTimingRequest&)> timing;
  std::vector<std::pair<int16_t, SensorTimingRequest>> timingRequests;
  int32_t minWidth = 32, minHeight = 2, width = 1280, height = 1024;
  double freeMemoryUnits = 0;
  int32_t pixelsPerMemUnit = 8;
  bool irigB = false;
  double triggerTime = 0, recordStartTime = 0;
  int32_t recordPhase = 0, framesPerSequence = 0;
  bool lastFrameFlag = false, autoSaveToSd = false;
  int32_t lineLen = 0;
  std::string binningSuffix;

 private:
  CallLog& m_log;
};

// Stands in for the grabber and the frame display. Results come from fields, from a queue for
// repeated opens and from a map by frame command, which lets a test script failures and retries.
class FakeFrameReadout : public FrameReadout {
 public:
  explicit FakeFrameReadout(CallLog& log) : m_log(log) {}
  // Results in the queue are used up first, one per open. With openResults holding -1 and 0, the
  // first open returns -1 and the second 0, and from then on openResult answers. The call is
  // logged in either case, so retries can be counted.
  int32_t OpenGrabber(const std::string& text, int32_t device, int32_t counter) override {
    m_log.Add("OpenGrabber(" + text + "," + std::to_string(device) + "," + std::to_string(counter) + ")");
    if (!openResults.empty()) {
      const int32_t result = openResults.front();
      openResults.pop_front();
      return result;
    }
    return openResult;
  }
  int32_t CloseGrabber(int32_t device, int32_t counter) override {
    m_log.Add("CloseGrabber(" + std::to_string(device) + "," + std::to_string(counter) + ")");
    return 0;
  }
  // Stores the address and returns it in one step, and GetShownFramePtr answers it afterwards. The
  // entry contains the address as a number, so a fixed expected text needs a known value such as
  // 0.
  intptr_t SetShownFramePtr(intptr_t address) override {
    m_log.Add("SetShownFramePtr(" + std::to_string(address) + ")");
    return shownFrame = address;
  }
  intptr_t GetShownFramePtr() const override { return shownFrame; }
  void SetSettingsApplied() override { m_log.Add("SettingsApplied"); }
  // The order is log, hook, result. The hook runs before the result is looked up, so it can change
  // frameResults for the very call it is running in, and whatever it logs follows the entry of
  // this call.
  int32_t ReadAndShowFrame(int32_t frame, int16_t command) override {
    m_log.Add("ReadAndShowFrame(" + std::to_string(frame) + "," + std::to_string(command) + ")");
    if (onReadAndShowFrame) onReadAndShowFrame(frame, command);
    return ReadAndShowFrameResult(command);
  }
  int32_t GrabFrame(int16_t command, int32_t device) override {
    m_log.Add("GrabFrame(" + std::to_string(command) + "," + std::to_string(device) + ")");
    return 0;
  }
  int32_t ColumnTableByteCount() const override { return columnTableBytes; }
  int32_t ReadFrameRetry(int32_t frame) override {
    m_log.Add("ReadFrameRetry(" + std::to_string(frame) + ")");
    return retryResult;
  }
  // Looks the command up with find, since the method is const and operator[] would add entries. A
  // command without an entry counts as result 0. Tests can also call this directly without leaving
  // a log entry.
  int32_t ReadAndShowFrameResult(int16_t command) const {
    auto it = frameResults.find(command);
    return it == frameResults.end() ? 0 : it->second;
  }
  // Reads the signed counter as unsigned, so it keeps rising past the signed limit: -1 counts as
  // 4294967295. With the default timerBasis of 1 the time equals that count.
  double CounterToTime(int32_t counter) const override { return static_cast<uint32_t>(counter) * timerBasis; }
  void SetGrabberReconnected(bool r) override { reconnected = r; }
  bool GrabberReconnected() const override { return reconnected; }
  bool IsGrabberOpen() const override { return grabberOpen; }
  bool GrabberOpenResultOk() const override { return openResultOk; }
  // Ignores the address and returns the prepared text, so a test need not provide readable memory.
  // The label switch is what the log keeps.
  std::string IIFToHexText(intptr_t, int32_t labelSwitch) override {
    m_log.Add("IIFToHexText(" + std::to_string(labelSwitch) + ")");
    return iifHexText;
  }

  int32_t openResult = 0;
  std::deque<int32_t> openResults;  // answered first, one per open, then openResult
  int32_t columnTableBytes = 0;
  std::string iifHexText = "<IIF>";
  double timerBasis = 1;
  std::map<int16_t, int32_t> frameResults;  // ReadAndShowFrame's result by frame command
  int32_t retryResult = -1;                 // ReadFrameRetry's
  std::function<void(int32_t, int16_t)> onReadAndShowFrame;
  // Set through SetShownFramePtr or directly by a test. The fake stores the number and does not
  // read the memory behind it.
  intptr_t shownFrame = 0;
  bool reconnected = false;
  // Open and successful from the start, so a test of the disconnected case has to set these two
  // flags to false. OpenGrabber and CloseGrabber do not touch them.
  bool grabberOpen = true;
  bool openResultOk = true;

 private:
  CallLog& m_log;
};

// Stands in for the setup, camera and about windows. Check boxes, limits and the A/D conversion
// come from fields; label colours and slider limits go to the log.
class FakeSetupDialogs : public SetupDialogs {
 public:
  explicit FakeSetupDialogs(CallLog& log) : m_log(log) {}
  int16_t MaxShutterCheckBox() const override { return maxShutter; }
  int16_t LowLightCheckBox() const override { return lowLight; }
  void SetLowLightCheckBox(int16_t value) override {
    // The second number is the dialog state at the moment of the call. It lets a test check that
    // the application state was set before the check box was changed, which the box value alone
    // would not show.
    m_log.Add("chkLowLight(" + std::to_string(value) + "," + std::to_string(App().glngCamDialogState) + ")");
    lowLight = value;
  }
  bool CameraWindowLoaded() const override { return cameraWindowLoaded; }
  // Counts down on each busy answer: with setupBusyPolls at 2 the calls give true, true, false. A
  // loop that waits for the setup to finish therefore ends after a known number of polls. The
  // counter is mutable because this query is const.
  bool CameraSetupBusy() const override {
    if (setupBusyPolls > 0) {
      --setupBusyPolls;
      return true;
    }
    return false;
  }
  void SetFrameRateSliderMin(int32_t v) override { m_log.Add("sldFrameRate.Min(" + std::to_string(v) + ")"); }
  void SetFrameRateSliderMax(int32_t v) override { m_log.Add("sldFrameRate.Max(" + std::to_string(v) + ")"); }
  void setlblMaxCaption() override { m_log.Add("setlblMaxCaption"); }
  // The frequency limits ignore the argument, so one pair of values serves whatever is asked for.
  // The defaults are 1 and 100000.
  int32_t MinFreq(int16_t) override { return minFreq; }
  int32_t MaxFreq(int16_t) override { return maxFreq; }
  void SetRecordingTimeText(const std::string& text) override { recordingTimeText = text; }
  void AdjustTrailercount(int16_t index) override { m_log.Add("AdjustTrailercount(" + std::to_string(index) + ")"); }
  void SetPixelClockLabel(const std::string& caption) override { m_log.Add("lblPixelClock(" + caption + ")"); }
  void AktParameter() override { m_log.Add("AktParameter"); }
  // One entry stands for both labels. The two single-label setters below use their own names, so a
  // test can tell a joint change from two separate ones.
  void SetTriggerLabelsBackColor(uint32_t c) override { m_log.Add("lblTrigger+lblSyncIn(" + std::to_string(c) + ")"); }
  bool TriggerLabelVisible() const override { return triggerLabelVisible; }
  void SetTriggerLabelBackColor(uint32_t c) override { m_log.Add("lblTrigger(" + std::to_string(c) + ")"); }
  void SetSyncInLabelBackColor(uint32_t c) override { m_log.Add("lblSyncIn(" + std::to_string(c) + ")"); }
  // A straight line with adjustable slope and offset: raw 100 with factor 0.5 and offset -1 gives
  // 49. Unit and format are written on each call, so the caller's earlier texts are replaced, by
  // an empty unit and the format 0 unless the test sets others.
  double GetADValue(int32_t raw, std::string& unit, std::string& format, int32_t) override {
    unit = adUnit;
    format = adFormat;
    return raw * adFactor + adOffset;
  }
  bool triggerLabelVisible = false;
  double adFactor = 1, adOffset = 0;
  std::string adUnit, adFormat = "0";
  void SetAboutTemperature(const std::string& caption, uint32_t foreColor) override {
    m_log.Add("lblCameraTemperature(" + caption + "," + std::to_string(foreColor) + ")");
  }
  void SetAboutTemperatureVisible(bool visible) override {
    m_log.Add(std::string("lblCameraTemperature.Visible(") + (visible ? "True" : "False") + ")");
  }

  int16_t maxShutter = 0, lowLight = 0;
  bool cameraWindowLoaded = false;
  mutable int setupBusyPolls = 0;  // CameraSetupBusy answers True this many times
  int32_t minFreq = 1, maxFreq = 100000;
  std::string recordingTimeText;

 private:
  CallLog& m_log;
};

// Stands in for the file dialogs, automatic saving, SD card reading and the frame lists. Hooks let
// a test act in the middle of a call, and a queue scripts the results of successive saves.
class FakeRecordingFiles : public RecordingFiles {
 public:
  explicit FakeRecordingFiles(CallLog& log) : m_log(log) {}
  std::string FileDialogTitle() const override { return fileDialogTitle; }
  int16_t AutoSaveMode() const override { return autoSaveMode; }
  // Logs the request but leaves saveMode as it is, so FileDialogSaveMode goes on answering what
  // the test put there.
  void SetFileDialogSaveMode(bool save) override { m_log.Add(std::string("SaveMode(") + (save ? "1" : "0") + ")"); }
  // The stored count is logged as it arrives and not advanced, so the log shows whether the caller
  // adds up its own total between calls.
  int32_t DoRawDataAutoSaveFileActions(int32_t command, int16_t, const std::string&, int32_t& stored,
                                       int32_t& storedNow) override {
    m_log.Add("AutoSave(" + std::to_string(command) + "," + std::to_string(stored) + ")");
    // Reports 10 frames for this step even when the scripted result is a failure, so a test can
    // see whether the caller looks at the result before using the count.
    storedNow = 10;
    // Takes the next scripted result, or 0 once the queue is empty. With saveResults holding 0 and
    // -3, the first call returns 0, the second -3 and the third 0 again.
    int32_t result = saveResults.empty() ? 0 : saveResults.front();
    if (!saveResults.empty()) saveResults.pop_front();
    return result;
  }
  void CloseSdCardReader() override { m_log.Add("CloseSdCardReader"); }
  void SetSdWritingTexts(int16_t title, int16_t message, int16_t abortQuestion, int16_t status1,
                         int16_t status2) override {
    m_log.Add("SdWritingTexts(" + std::to_string(title) + "," + std::to_string(message) + "," +
              std::to_string(abortQuestion) + "," + std::to_string(status1) + "," + std::to_string(status2) + ")");
  }
  // A real modal window would hold the caller here. The hook takes the place of what happens while
  // it is open: the caller continues when the hook returns, and entries made by the hook follow
  // this one.
  void ShowSdWritingInfoModal() override {
    m_log.Add("frmSDWritingInfo.ShowModal");
    if (onSdWritingModal) onSdWritingModal();
  }
  bool FileDialogSaveMode() const override { return saveMode; }
  int16_t AutoSaveState() const override { return autoSaveState; }
  // The hook runs after the entry is made, so it can adjust the state for the new source before
  // the caller goes on.
  void SelectFrameSource(int32_t source) override {
    m_log.Add("SelectFrameSource(" + std::to_string(source) + ")");
    if (onSelectFrameSource) onSelectFrameSource(source);
  }
  // The frame number is not padded: frame 7 in folder out gives out/b7.bmp. With bitmapFolder left
  // empty the name starts with a slash, so a test that writes files sets the folder first.
  std::string BitmapFileName(int32_t frame) override { return bitmapFolder + "/b" + std::to_string(frame) + ".bmp"; }
  bool BitmapBayerChecked() const override { return bitmapBayer; }
  int32_t BitmapBayerStart() const override { return bitmapBayerStart; }
  std::string BitmapSeriesText() const override { return "C:\\bilder\\b.bmp"; }
  std::string RawFileShown() const override { return "C:\\rec\\a.rec"; }
  void ResetLoadSource() override { m_log.Add("ResetLoadSource"); }
  // The lowest bit of the dialog number picks one of two slots, so even numbers share slot 0 and
  // odd numbers slot 1. The other frame list methods use the same rule, which keeps flag, entries
  // and height of a dialog together.
  bool FrameListLoaded(int16_t dialog) const override { return listLoaded[dialog & 1]; }
  void AddFrameListEntry(int16_t dialog, const std::string& entry) override { lists[dialog & 1].push_back(entry); }
  void RemoveFrameListEntry(int16_t dialog, int32_t index) override {
    auto& list = lists[dialog & 1];
    // An index outside the list is ignored, so removing from an empty list does nothing. After a
    // removal the later entries move up by one, which matters to a caller that removes several in
    // a row.
    if (index >= 0 && index < static_cast<int32_t>(list.size())) list.erase(list.begin() + index);
  }
  int32_t FrameListCount(int16_t dialog) const override { return static_cast<int32_t>(lists[dialog & 1].size()); }
  void SetFrameListHeight(int16_t dialog, int32_t twips) override { listHeight[dialog & 1] = twips; }
  void SetFileDialogFrameChoice(bool fromTo, bool list) override {
    m_log.Add(std::string("frmFile.optFromTo(") + (fromTo ? "1" : "0") + "),optList(" + (list ? "1" : "0") + ")");
  }
  int32_t chkFileType() const override { return fileTypeNotRec; }
  // Reports 0 and delivers no frame data, so a test checks the request through its log entry and
  // not through a changed picture.
  int32_t ReadSdCardFrame(int32_t frame, bool show, bool setSlider) override {
    m_log.Add("ReadSdCardFrame(" + std::to_string(frame) + "," + (show ? "1" : "0") + "," + (setSlider ? "1" : "0") +
              ")");
    return 0;
  }
  bool NoFrameDisplay() const override { return noFrameDisplay; }
  void SetNoFrameDisplay(bool noDisplay) override { noFrameDisplay = noDisplay; }
  void SaveAutoSaveParams() override { m_log.Add("SaveAutoSaveParams"); }
  // Changes the mode without a log entry. Saving the parameters is logged separately, so a test
  // checks the new mode in the field and the save in the log.
  void SetAutoSaveMode(int16_t mode) override { autoSaveMode = mode; }
  void SaveAutoSaveParam(int16_t key) override { m_log.Add("SaveAutoSaveParam(" + std::to_string(key) + ")"); }
  void ShowColourMenus(bool show) override { m_log.Add(std::string("ShowColourMenus(") + (show ? "1" : "0") + ")"); }
  bool Saving() const override { return saving; }
  void CancelSave() override { m_log.Add("CancelSave"); }
  bool AviExportActive() const override { return aviExport; }
  void StopAviExport() override { m_log.Add("StopAviExport"); }
  void SetAutoSaveState(int16_t state) override { autoSaveState = state; }
  std::string RawFixedInfo() const override { return rawFixedInfo; }
  std::string RawInfoText() const override { return rawInfoText; }
  bool RawIrigB() const override { return rawIrigB; }

  bool saveMode = false;
  bool saving = false, aviExport = false;
  int16_t autoSaveState = 0;
  bool noFrameDisplay = false;
  std::function<void(int32_t)> onSelectFrameSource;
  std::function<void()> onSdWritingModal;
  bool listLoaded[2] = {};
  std::vector<std::string> lists[2];
  int32_t listHeight[2] = {};
  // Starts at 1, so a test has to set it to 0 to get the other file type choice.
  int32_t fileTypeNotRec = 1;
  std::string bitmapFolder;
  bool bitmapBayer = false;
  int32_t bitmapBayerStart = 0;
  // Blank texts of a fixed 96 characters, so code that cuts pieces out at positions up to there
  // finds characters to work on. A replacement text should keep that length if the code under test
  // relies on it.
  std::string rawFixedInfo = std::string(96, ' '), rawInfoText = std::string(96, ' ');
  bool rawIrigB = false;

  std::string fileDialogTitle;
  int16_t autoSaveMode = 0;
  std::deque<int32_t> saveResults;

 private:
  CallLog& m_log;
};

// Stands in for the picture control. It remembers the buffer last given to it, so pixels can be
// read back, and numbers the regions it is asked to add. Nothing is drawn.
class FakePictureView : public IPictureView {
 public:
  explicit FakePictureView(CallLog& log) : m_log(log) {}
  // Region numbers count up from 1 and are not reused after DeleteRoi, so a number in the log
  // stands for one region during the life of the fake. The rectangle itself is not kept.
  int32_t AddRoi(int32_t l, int32_t t, int32_t w, int32_t h) override {
    m_log.Add("AddRoi(" + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(w) + "," +
              std::to_string(h) + ")");
    return ++lastId;
  }
  void DeleteRoi(int32_t id) override { m_log.Add("DeleteRoi(" + std::to_string(id) + ")"); }
  void RoiMove(int32_t id, int32_t l, int32_t t, int32_t w, int32_t h) override {
    m_log.Add("RoiMove(" + std::to_string(id) + "," + std::to_string(l) + "," + std::to_string(t) + "," +
              std::to_string(w) + "," + std::to_string(h) + ")");
  }
  void SetRoiColor(int32_t id, int32_t c) override {
    m_log.Add("SetRoiColor(" + std::to_string(id) + "," + std::to_string(c) + ")");
  }
  void SetRoiCaption(int32_t id, const std::string& c) override {
    m_log.Add("SetRoiCaption(" + std::to_string(id) + "," + c + ")");
  }
  void SetRoiActiveBorder(int32_t id, bool a) override {
    m_log.Add("SetRoiActiveBorder(" + std::to_string(id) + "," + (a ? "1" : "0") + ")");
  }
  // Width and height are set by the test. Handing over a picture changes sourceWidth and
  // sourceHeight instead, so the two pairs can differ.
  int32_t ImageWidth() const override { return width; }
  int32_t ImageHeight() const override { return height; }
  bool Paint() const override { return paint; }
  void SetPaint(bool p) override {
    paint = p;
    m_log.Add(std::string("Paint(") + (p ? "1" : "0") + ")");
  }
  void Refresh() override { m_log.Add("Refresh"); }
  void SetBayerFilterMethod(int32_t method) override {
    IPictureView::SetBayerFilterMethod(method);
    m_log.Add("BayerFilterMethod(" + std::to_string(method) + ")");
  }
  void ReserveInfoTextLen(int32_t a, int32_t b) override {
    m_log.Add("ReserveInfoTextLen(" + std::to_string(a) + "," + std::to_string(b) + ")");
  }
  bool SetBayerPicture(intptr_t buffer, int32_t w, int32_t h, int32_t bpp) override {
    return Take("SetBayerPicture", buffer, w, h, bpp);
  }
  bool SetColorPicture(intptr_t buffer, int32_t w, int32_t h, int32_t bpp) override {
    return Take("SetColorPicture", buffer, w, h, bpp);
  }
  // Answers false and keeps the previous source, so the caller sees that no binned picture was
  // taken, and the picture counter does not move.
  bool BinBayerPicture(intptr_t, int32_t w, int32_t h, int32_t bpp) override {
    m_log.Add("BinBayerPicture(" + std::to_string(w) + "," + std::to_string(h) + "," + std::to_string(bpp) + ")");
    return false;
  }
  // Forgets the address but keeps the size. From then on GetSourceGreyLevel returns 0 until
  // another picture is set.
  void ResetImagePointers() override {
    source = 0;
    m_log.Add("ResetImagePointers");
  }
  // The source's sample at picture pixel (x, y) as the control reads it:
  // rows padded to 4 bytes, the last memory row on top unless ViewFlip.
  int32_t GetSourceGreyLevel(int32_t x, int32_t y) const override {
    // Without a source, or for a point outside the picture, the level is 0. A real sample of 0
    // looks the same, so a test picture should use other values where the difference matters.
    if (source == 0 || x < 0 || y < 0 || x >= sourceWidth || y >= sourceHeight) return 0;
    // Rounds the row length up to a multiple of 4: a width of 5 gives 8 bytes, while 1280 stays
    // 1280.
    const int32_t row = (sourceWidth + 3) / 4 * 4;
    // With 3 rows and no flip, y 0 reads memory row 2. For a width of 5, pixel (2, 0) is then byte
    // 2 * 8 + 2 = 18 of the buffer; with the flip it is byte 2.
    const int32_t memoryRow = ViewFlip() ? y : sourceHeight - 1 - y;
    // Reads one byte per pixel straight from the buffer that was handed over. No copy was made, so
    // that buffer must still exist and hold the padded rows.
    return reinterpret_cast<const uint8_t*>(source)[static_cast<size_t>(memoryRow) * row + x];
  }
  void SetInfoText(const std::string& a, const std::string& b) override {
    infoText1 = a, infoText2 = b;
    m_log.Add("SetInfoText(" + a + "|" + b + ")");
  }
  void SetRoiVisible(int32_t id, bool v) override {
    m_log.Add("SetRoiVisible(" + std::to_string(id) + "," + (v ? "1" : "0") + ")");
  }
  void SetInfotextVisible(bool v) override {
    IPictureView::SetInfotextVisible(v);
    m_log.Add(std::string("InfotextVisible(") + (v ? "1" : "0") + ")");
  }
  // The base class has to receive the flag as well, because GetSourceGreyLevel asks ViewFlip() for
  // the row order. Logging alone would leave the pixels read back in the old order.
  void SetViewFlip(bool f) override {
    IPictureView::SetViewFlip(f);
    m_log.Add(std::string("ViewFlip(") + (f ? "1" : "0") + ")");
  }
  void SetViewCenter(bool c) override { m_log.Add(std::string("ViewCenter(") + (c ? "1" : "0") + ")"); }
  void SetBayerFilterStart(int32_t p) override {
    IPictureView::SetBayerFilterStart(p);
    m_log.Add("BayerFilterStart(" + std::to_string(p) + ")");
  }
  void SetBayerFactors(double r, double g, double b) override {
    // The factors go to the base class, and the entry carries no numbers, so the log proves the
    // call but not its values.
    IPictureView::SetBayerFactors(r, g, b);
    m_log.Add("SetBayerFactors");
  }
  // Bitmap files: the size and depth `fileInfo` gives (when fileInfoOk),
  // the pixel rows filled with 0x5A, no file loaded as a source.
  bool GetFileInfo(const std::string& file, int32_t& w, int32_t& h, int32_t& bw, int32_t& bpp) override {
    m_log.Add("GetFileInfo(" + file + ")");
    // On failure the size and depth variables are left untouched, so a caller must check the
    // result before using them.
    if (!fileInfoOk) return false;
    // The order in fileInfo is w, h, bw, bpp. A test fills the four values and also sets
    // fileInfoOk, since the values alone are not reported.
    w = fileInfo[0], h = fileInfo[1], bw = fileInfo[2], bpp = fileInfo[3];
    return true;
  }
  bool CopyFileBitsToBuffer(const std::string&, intptr_t buffer, int32_t size) override {
    m_log.Add("CopyFileBitsToBuffer(" + std::to_string(size) + ")");
    // Writes exactly size bytes, so the caller's buffer must have at least that many. The uniform
    // pattern shows which part of a larger buffer was filled.
    std::fill_n(reinterpret_cast<uint8_t*>(buffer), size, uint8_t{0x5A});
    return true;
  }
  bool BMPopen(const std::string& file) override {
    m_log.Add("BMPopen(" + file + ")");
    return false;
  }

  int32_t lastId = 0, width = 0, height = 0;
  bool paint = false;
  intptr_t source = 0;
  int32_t sourceWidth = 0, sourceHeight = 0;
  int pictures = 0;  // pictures taken
  bool fileInfoOk = false;
  int32_t fileInfo[4] = {};
  std::string infoText1, infoText2;

 private:
  // Shared by the Bayer and the colour picture. It keeps the address, not the pixels, so the
  // buffer belongs to the caller and must outlive later reads. A null buffer is still counted and
  // logged, but the result is false.
  bool Take(const char* name, intptr_t buffer, int32_t w, int32_t h, int32_t bpp) {
    source = buffer, sourceWidth = w, sourceHeight = h;
    ++pictures;
    m_log.Add(std::string(name) + "(" + std::to_string(w) + "," + std::to_string(h) + "," + std::to_string(bpp) + ")");
    return buffer != 0;
  }
  CallLog& m_log;
};

// Stands in for the profile window: two flags say whether it is open and whether the mean is
// wanted, and the request to show a pixel value goes to the log.
class FakeProfileWindow : public ProfileWindow {
 public:
  explicit FakeProfileWindow(CallLog& log) : m_log(log) {}
  bool IsLoaded() const override { return loaded; }
  bool PixelMeanChecked() const override { return mean; }
  void DispPixelValueAtMousePos(int32_t x, int32_t y, bool m) override {
    m_log.Add("DispPixelValueAtMousePos(" + std::to_string(x) + "," + std::to_string(y) + "," + (m ? "1" : "0") +
              ")");
  }
  bool loaded = false, mean = false;

 private:
  CallLog& m_log;
};

// Stands in for the service and test windows. Its flags start as false, so service features are
// off until a test turns them on.
class FakeServiceTools : public ServiceTools {
 public:
  explicit FakeServiceTools(CallLog& log) : m_log(log) {}
  bool AdjustFormLoaded() const override { return loaded; }
  // The text follows an equals sign outside the brackets: parameter 2 with text 10 logs
  // txtParam(2)=10.
  void SetParamText(int16_t i, const std::string& t) override { m_log.Add("txtParam(" + std::to_string(i) + ")=" + t); }
  void ShowAllParams() override { m_log.Add("ShowAllParams"); }
  bool TimeFromFrameChecked() const override { return timeFromFrame; }
  bool DownloadMode() const override { return downloadMode; }
  bool ImageSizeTestRunning() const override { return imageSizeTestRunning; }
  // Clears the flag before logging, so code that asks ImageSizeTestRunning again sees the test as
  // ended.
  void StopImageSizeTest() override {
    imageSizeTestRunning = false;
    m_log.Add("StopImageSizeTest");
  }
  bool imageSizeTestRunning = false;
  void SetAproxiCyclesLabel(const std::string& c) override { aproxiCycles = c; }
  void showColDetectionResults() override { m_log.Add("showColDetectionResults"); }
  void ActivateExchangeColumns(bool a) override {
    m_log.Add(std::string("ActivateExchangeColumns(") + (a ? "True" : "False") + ")");
  }
  bool TestLoopLoaded() const override { return testLoopLoaded; }
  bool ShowNoSquareChecked() const override { return noSquare; }
  // The remainder keeps the index within the six labels: 7 lands in slot 1. The index must not be
  // negative, since the remainder would then be negative too.
  void SetDetectResultLabel(int16_t i, const std::string& c) override { detectResult[i % 6] = c; }
  bool loaded = false;
  bool timeFromFrame = false;
  bool downloadMode = false;
  bool testLoopLoaded = false, noSquare = false;
  std::string aproxiCycles, detectResult[6];

 private:
  CallLog& m_log;
};

// One of each, installed while it lives.
struct FakeNeighbours {
  // Has to stay the first member. Members are built in the order they are declared and destroyed
  // in reverse, so the log exists before the fakes take their reference to it and goes away after
  // them.
  CallLog log;
  FakeMainWindow main{log};
  FakeTriggerDialog trigger{log};
  FakeCameraControl camera{log};
  FakeRecordingFiles files{log};
  FakeFrameReadout frames{log};
  FakeSetupDialogs setup{log};
  FakePictureView picture{log};
  FakeServiceTools service{log};
  FakeProfileWindow profile{log};

  FakeNeighbours() {
    // The list follows the order InstallNeighbours expects, which is not the order of the members
    // above. The pointers lead into this object, so it must stay where it is while the code under
    // test runs.
    InstallNeighbours({&camera, &main, &trigger, &files, &frames, &setup, &picture, &service, &profile});
  }
  // Runs before the members are destroyed, so the pointers are replaced while the fakes still
  // exist. It installs an empty set and does not bring back an earlier one, so keep one
  // FakeNeighbours alive at a time.
  ~FakeNeighbours() { InstallNeighbours({}); }
};
