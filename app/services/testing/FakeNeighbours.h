#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "neighbours/CameraControl.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "neighbours/RecordingFiles.h"
#include "neighbours/SetupDialogs.h"
#include "neighbours/TriggerDialog.h"

// Test equipment: neighbours that answer from their fields and record the
// calls that change something, in order, as "Name(argument)".
struct CallLog {
  std::vector<std::string> calls;
  void Add(const std::string& call) { calls.push_back(call); }
};

class FakeMainWindow : public MainWindow {
 public:
  explicit FakeMainWindow(CallLog& log) : m_log(log) {}
  int32_t CurrentFrame() const override { return currentFrame; }
  void SetCurrentFrame(int32_t frame) override {
    currentFrame = frame;
    m_log.Add("SetCurrentFrame(" + std::to_string(frame) + ")");
  }
  void SetFrameSliderMin(int32_t v) override { m_log.Add("hsbFrame.Min(" + std::to_string(v) + ")"); }
  void SetFrameSliderMax(int32_t v) override { m_log.Add("hsbFrame.Max(" + std::to_string(v) + ")"); }
  void SetFrameSliderEnabled(bool e) override { m_log.Add(std::string("hsbFrame.Enabled(") + (e ? "1" : "0") + ")"); }
  void SetFirstFrameLabel(const std::string& c) override { m_log.Add("lblFirstFrame(" + c + ")"); }
  void SetLastFrameLabel(const std::string& c) override { m_log.Add("lblLastFrame(" + c + ")"); }
  bool RawMenuChecked() const override { return rawMenuChecked; }
  void SetADConversionMenuVisible(bool visible) override {
    m_log.Add(std::string("mnuADConversion.Visible(") + (visible ? "True" : "False") + ")");
  }
  void SetConnectPicture(bool connected) override {
    m_log.Add(std::string("cmdConnect.Picture(") + (connected ? "imgConnected" : "imgConnectedNot") + ")");
  }

  int32_t currentFrame = 0;
  bool rawMenuChecked = false;

 private:
  CallLog& m_log;
};

class FakeTriggerDialog : public TriggerDialog {
 public:
  explicit FakeTriggerDialog(CallLog& log) : m_log(log) {}
  int16_t getfrmTriggerWidth(bool withPanel) override { return withPanel ? widthWithPanel : width; }
  int32_t AccessFrameRange(int16_t mode) override { return mode == 2 ? firstFrame : lastFrame; }
  void ShowFrameNumberInPlayForm(int32_t frame) override {
    m_log.Add("ShowFrameNumberInPlayForm(" + std::to_string(frame) + ")");
  }
  int32_t GetSequenceCount() override { return sequenceCount; }

  int32_t sequenceCount = 0;

  int16_t width = 0;
  int16_t widthWithPanel = 0;
  int32_t firstFrame = 1;
  int32_t lastFrame = 1;

 private:
  CallLog& m_log;
};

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
  void SendString(int16_t port, const std::string& text) override {
    m_log.Add("SendString(" + std::to_string(port) + "," + text + ")");
  }
  int32_t NumLin() const override { return numLin; }
  int32_t GetModeFactor(bool applied) const override { return applied ? 1 : modeFactor; }
  SensorTimingResult CalcSensorTiming(int16_t mode, const SensorTimingRequest& request) override {
    timingRequests.push_back({mode, request});
    if (timing) return timing(mode, request);
    return CameraControl::CalcSensorTiming(mode, request);
  }
  int32_t MinImageSize(int16_t axis) const override { return axis == 0 ? minWidth : minHeight; }
  int32_t ImageWidth() const override { return width; }
  int32_t ImageHeight() const override { return height; }
  int32_t ImageWidthLimit() const override { return width; }
  int32_t ImageHeightLimit() const override { return height; }
  int32_t AlignImageWidth(int32_t left) const override { return left / 8 * 8; }
  int32_t VerticalStep() const override { return 2; }
  double GetFreeMemoryUnits() const override { return freeMemoryUnits; }
  int32_t PixelsPerMemUnit() const override { return pixelsPerMemUnit; }

  int32_t colorMode = 0;
  ScaleSteps steps;
  int32_t endFrameNumber = 0;
  int32_t cameraType = 3;
  int32_t typeGroup = 0;
  double fixedSensorFrequency = 0;
  int16_t commandPort = 3;
  int32_t numLin = 0;
  int32_t modeFactor = 1;
  std::function<SensorTimingResult(int16_t, const SensorTimingRequest&)> timing;
  std::vector<std::pair<int16_t, SensorTimingRequest>> timingRequests;
  int32_t minWidth = 32, minHeight = 2, width = 1280, height = 1024;
  double freeMemoryUnits = 0;
  int32_t pixelsPerMemUnit = 8;

 private:
  CallLog& m_log;
};

class FakeFrameReadout : public FrameReadout {
 public:
  explicit FakeFrameReadout(CallLog& log) : m_log(log) {}
  int32_t OpenGrabber(const std::string& text, int32_t device, int32_t counter) override {
    m_log.Add("OpenGrabber(" + text + "," + std::to_string(device) + "," + std::to_string(counter) + ")");
    return openResult;
  }
  int32_t CloseGrabber(int32_t device, int32_t counter) override {
    m_log.Add("CloseGrabber(" + std::to_string(device) + "," + std::to_string(counter) + ")");
    return 0;
  }
  intptr_t SetShownFramePtr(intptr_t address) override {
    m_log.Add("SetShownFramePtr(" + std::to_string(address) + ")");
    return address;
  }
  int32_t ReadAndShowFrame(int32_t frame, int16_t command) override {
    m_log.Add("ReadAndShowFrame(" + std::to_string(frame) + "," + std::to_string(command) + ")");
    return 0;
  }
  void SetGrabberReconnected(bool r) override { reconnected = r; }
  bool GrabberReconnected() const override { return reconnected; }
  bool IsGrabberOpen() const override { return grabberOpen; }
  bool GrabberOpenResultOk() const override { return openResultOk; }

  int32_t openResult = 0;
  bool reconnected = false;
  bool grabberOpen = true;
  bool openResultOk = true;

 private:
  CallLog& m_log;
};

class FakeSetupDialogs : public SetupDialogs {
 public:
  explicit FakeSetupDialogs(CallLog& log) : m_log(log) {}
  int16_t MaxShutterCheckBox() const override { return maxShutter; }
  int16_t LowLightCheckBox() const override { return lowLight; }
  void SetFrameRateSliderMin(int32_t v) override { m_log.Add("sldFrameRate.Min(" + std::to_string(v) + ")"); }
  void SetFrameRateSliderMax(int32_t v) override { m_log.Add("sldFrameRate.Max(" + std::to_string(v) + ")"); }
  void setlblMaxCaption() override { m_log.Add("setlblMaxCaption"); }
  int32_t MinFreq(int16_t) override { return minFreq; }
  int32_t MaxFreq(int16_t) override { return maxFreq; }
  void SetRecordingTimeText(const std::string& text) override { recordingTimeText = text; }

  int16_t maxShutter = 0, lowLight = 0;
  int32_t minFreq = 1, maxFreq = 100000;
  std::string recordingTimeText;

 private:
  CallLog& m_log;
};

class FakeRecordingFiles : public RecordingFiles {
 public:
  explicit FakeRecordingFiles(CallLog& log) : m_log(log) {}
  std::string FileDialogTitle() const override { return fileDialogTitle; }
  int16_t AutoSaveMode() const override { return autoSaveMode; }
  void SetFileDialogSaveMode(bool save) override { m_log.Add(std::string("SaveMode(") + (save ? "1" : "0") + ")"); }
  int32_t DoRawDataAutoSaveFileActions(int32_t command, int16_t, const std::string&, int32_t& stored,
                                       int32_t& storedNow) override {
    m_log.Add("AutoSave(" + std::to_string(command) + "," + std::to_string(stored) + ")");
    storedNow = 10;
    int32_t result = saveResults.empty() ? 0 : saveResults.front();
    if (!saveResults.empty()) saveResults.pop_front();
    return result;
  }
  void CloseSdCardReader() override { m_log.Add("CloseSdCardReader"); }

  std::string fileDialogTitle;
  int16_t autoSaveMode = 0;
  std::deque<int32_t> saveResults;

 private:
  CallLog& m_log;
};

// One of each, installed while it lives.
struct FakeNeighbours {
  CallLog log;
  FakeMainWindow main{log};
  FakeTriggerDialog trigger{log};
  FakeCameraControl camera{log};
  FakeRecordingFiles files{log};
  FakeFrameReadout frames{log};
  FakeSetupDialogs setup{log};

  FakeNeighbours() { InstallNeighbours({&camera, &main, &trigger, &files, &frames, &setup}); }
  ~FakeNeighbours() { InstallNeighbours({}); }
};
