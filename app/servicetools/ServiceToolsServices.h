#pragma once

#include "neighbours/ServiceTools.h"

// The service tools as the services and the other modules see them: the
// open adjustment form's parameter boxes, registers and image-size test; the
// download form's serial terminal mark (the Camera Link serial calls act
// while it is set); the loaded dead-pixel form's result labels and column
// exchange for the frame processing; the loaded endurance form's detection
// labels and switches. The program installs it among the services'
// neighbours. User-interface thread only.
class ServiceToolsServices : public ServiceTools {
 public:
  bool AdjustFormLoaded() const override;
  void SetParamText(int16_t index, const std::string& text) override;
  void ShowAllParams() override;
  void SetRegisterText(int16_t k, int32_t value) override;
  bool ImageSizeTestRunning() const override;
  void StopImageSizeTest() override;
  bool DownloadMode() const override;
  void SetAproxiCyclesLabel(const std::string& caption) override;
  void showColDetectionResults() override;
  void ActivateExchangeColumns(bool active) override;
  bool DetectDeadPixLoaded() const override;
  void SetDeadPixColumnChecked(int16_t index, int16_t value) override;
  bool TimeFromFrameChecked() const override;
  bool TestLoopLoaded() const override;
  bool ShowNoSquareChecked() const override;
  void SetDetectResultLabel(int16_t index, const std::string& caption) override;
};
