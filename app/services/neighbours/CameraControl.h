#pragma once

#include <cstdint>
#include <string>

// What the services use of the camera control (the camera version record
// CamVers, the command channel, sensor timing): the camera control module
// implements it; until it is installed, this default keeps the values it is
// given and does nothing else. Tests install a recording fake.
// User-interface thread only.
class CameraControl {
 public:
  virtual ~CameraControl() = default;

  // CamVers.strCameraName: the operator's name of the camera.
  virtual void SetCameraName(const std::string& name) { m_cameraName = name; }
  virtual std::string CameraName() const { return m_cameraName; }

  // The colour mode of the frame source in use (gaFrameSourceParams of
  // gFrameSource); 1 is colour.
  virtual int32_t FrameSourceColorMode() const { return 0; }

  // The scale factors of the frame source in use (gaFrameSourceSteps of
  // gFrameSource): 1/1 normal, 2/1 compression X2, 2/2 the 2x2 mode.
  struct ScaleSteps {
    int32_t x = 1;
    int32_t y = 1;
  };
  virtual ScaleSteps FrameSourceSteps() const { return {}; }

  // CamVers.lngEndFrameNumber: the last frame number of the recording.
  virtual int32_t EndFrameNumber() const { return 0; }

  // CamVers.lngTrailerCount and CamVers.lngFramesBeforeTrigger: frames to
  // record after and before the trigger.
  virtual int32_t TrailerCount() const { return m_trailerCount; }
  virtual void SetTrailerCount(int32_t frames) { m_trailerCount = frames; }
  virtual int32_t FramesBeforeTrigger() const { return m_framesBefore; }
  virtual void SetFramesBeforeTrigger(int32_t frames) { m_framesBefore = frames; }

  // CamVers.CameraType (1 to 7, 0 unknown), CamVers.lngTypeGroup (1 for
  // types 4 to 7) and the fixed sensor frequency of a type-group-1 camera.
  virtual int32_t CameraType() const { return 0; }
  virtual int32_t TypeGroup() const { return 0; }
  virtual double FixedSensorFrequency() const { return 0; }

  // The serial command channel on a transport (gCommandPort).
  virtual int16_t CommandPort() const { return 0; }
  virtual void CloseCameraLinkSerial(int16_t port) { (void)port; }
  virtual void InitCameraLinkSerial(int16_t port) { (void)port; }
  virtual void SendString(int16_t port, const std::string& command) { (void)port, (void)command; }

  // glngNumLin: the current frame height in lines.
  virtual int32_t NumLin() const { return 0; }

  // modSensorClock::GetModeFactor: 2 with double speed (applied, or as
  // chosen in the setup dialog), else 1.
  virtual int32_t GetModeFactor(bool applied) const {
    (void)applied;
    return 1;
  }

  // The sensor timing calculation for a parameter record: the wish in, the
  // fitted line length, lines, sensor frequency and frame rate out. The
  // parameter records pass both flags True and mode 5 (frame rate given) or
  // 4 (the window's range).
  struct SensorTimingRequest {
    double frameRate = 0;
    int32_t lineLen = 0;
    int32_t numLin = 0;
    int32_t timingParam = 0;
    bool fixedLines = true;
    bool fixedWidth = true;
    bool centre = false;
    int32_t cameraType = 0;
  };
  struct SensorTimingResult {
    int32_t lineLen = 0;
    int32_t numLin = 0;
    double sensorFreq = 0;
    double frameRate = 0;
  };
  virtual SensorTimingResult CalcSensorTiming(int16_t mode, const SensorTimingRequest& request) {
    (void)mode;
    return {request.lineLen, request.numLin, 0, request.frameRate};
  }

  // The camera parameter block: minimum image size (axis 0 width, 1 height),
  // image width and height and their limits, in step units; the horizontal
  // alignment of a left offset and the vertical step.
  virtual int32_t MinImageSize(int16_t axis) const {
    (void)axis;
    return 1;
  }
  virtual int32_t ImageWidth() const { return 1; }
  virtual int32_t ImageHeight() const { return 1; }
  virtual int32_t ImageWidthLimit() const { return 1; }
  virtual int32_t ImageHeightLimit() const { return 1; }
  virtual int32_t AlignImageWidth(int32_t left) const { return left; }
  virtual int32_t VerticalStep() const { return 1; }

  // Free camera memory in memory units and the pixels per memory unit
  // (gPixelsPerMemUnit).
  virtual double GetFreeMemoryUnits() const { return 0; }

  // CamVers.bolIrigB, dblTriggerTime and dblRecordStartTime (microseconds),
  // lngRecordPhase (1 while a recording runs), lngFramesPerSequence,
  // bolLastFrameFlag and bolAutoSaveToSd.
  virtual bool IrigB() const { return false; }
  virtual double TriggerTime() const { return 0; }
  virtual double RecordStartTime() const { return 0; }
  virtual int32_t RecordPhase() const { return 0; }
  virtual int32_t FramesPerSequence() const { return 0; }
  virtual bool LastFrameFlag() const { return false; }
  virtual bool AutoSaveToSd() const { return false; }

  // glngLineLen: the current frame width.
  virtual int32_t LineLen() const { return 0; }

  // CamControl::GetBinningSuffix (" (X2)", " (X4)" or empty) and
  // CamControl::ConvertGain of a CP_TotalGain value.
  virtual std::string GetBinningSuffix() const { return {}; }
  virtual double ConvertGain(double totalGain) const { return totalGain; }

  // modSensorClock::FitFrameTiming with FIT_NEAREST_ONCE on a record of the
  // frame rate, line length and data width (lines searched): the lines
  // found.
  virtual int32_t FitLinesForFrameRate(double frameRate, int32_t lineLen, int32_t dataWidth) {
    (void)frameRate, (void)lineLen, (void)dataWidth;
    return 0;
  }
  virtual int32_t PixelsPerMemUnit() const { return 8; }

 private:
  std::string m_cameraName;
  int32_t m_trailerCount = 0;
  int32_t m_framesBefore = 0;
};
