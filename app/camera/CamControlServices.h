#pragma once

#include <cstdint>
#include <string>

#include "neighbours/CameraControl.h"

// The camera control as the application services see it: what they read of
// CamVers, the parameter block and the command channel, answered from the
// camera control's state and procedures. The program installs it among the
// services' neighbours. User-interface thread only.
class CamControlServices : public CameraControl {
 public:
  void SetCameraName(const std::string& name) override;
  std::string CameraName() const override;
  int32_t FrameSourceColorMode() const override;
  ScaleSteps FrameSourceSteps() const override;
  int32_t EndFrameNumber() const override;
  int32_t TrailerCount() const override;
  void SetTrailerCount(int32_t frames) override;
  int32_t FramesBeforeTrigger() const override;
  void SetFramesBeforeTrigger(int32_t frames) override;
  int32_t CameraType() const override;
  int32_t TypeGroup() const override;
  double FixedSensorFrequency() const override;
  int16_t CommandPort() const override;
  void CloseCameraLinkSerial(int16_t port) override;
  void InitCameraLinkSerial(int16_t port) override;
  void SendString(int16_t port, const std::string& command) override;
  int32_t NumLin() const override;
  int32_t GetModeFactor(bool applied) const override;
  SensorTimingResult CalcSensorTiming(int16_t mode, const SensorTimingRequest& request) override;
  int32_t MinImageSize(int16_t axis) const override;
  int32_t ImageWidth() const override;
  int32_t ImageHeight() const override;
  int32_t ImageWidthLimit() const override;
  int32_t ImageHeightLimit() const override;
  int32_t AlignImageWidth(int32_t left) const override;
  int32_t VerticalStep() const override;
  double GetFreeMemoryUnits() const override;
  bool IrigB() const override;
  double TriggerTime() const override;
  double RecordStartTime() const override;
  int32_t RecordPhase() const override;
  int32_t FramesPerSequence() const override;
  bool LastFrameFlag() const override;
  bool AutoSaveToSd() const override;
  int32_t LineLen() const override;
  int32_t PixelsPerMemUnit() const override;
  std::string GetBinningSuffix() const override;
  double ConvertGain(double totalGain) const override;
};
