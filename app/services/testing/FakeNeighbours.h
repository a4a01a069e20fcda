#pragma once

#include <string>
#include <vector>

#include "neighbours/CameraControl.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "neighbours/RecordingFiles.h"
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
  void SetFirstFrameLabel(const std::string& c) override { m_log.Add("lblFirstFrame(" + c + ")"); }
  void SetLastFrameLabel(const std::string& c) override { m_log.Add("lblLastFrame(" + c + ")"); }

  int32_t currentFrame = 0;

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

  int16_t width = 0;
  int16_t widthWithPanel = 0;
  int32_t firstFrame = 1;
  int32_t lastFrame = 1;

 private:
  CallLog& m_log;
};

class FakeCameraControl : public CameraControl {
 public:
  int32_t FrameSourceColorMode() const override { return colorMode; }
  ScaleSteps FrameSourceSteps() const override { return steps; }
  int32_t EndFrameNumber() const override { return endFrameNumber; }

  int32_t colorMode = 0;
  ScaleSteps steps;
  int32_t endFrameNumber = 0;
};

class FakeRecordingFiles : public RecordingFiles {
 public:
  std::string FileDialogTitle() const override { return fileDialogTitle; }
  std::string fileDialogTitle;
};

// One of each, installed while it lives.
struct FakeNeighbours {
  CallLog log;
  FakeMainWindow main{log};
  FakeTriggerDialog trigger{log};
  FakeCameraControl camera;
  FakeRecordingFiles files;

  FakeNeighbours() { InstallNeighbours({&camera, &main, &trigger, &files}); }
  ~FakeNeighbours() { InstallNeighbours({}); }
};
