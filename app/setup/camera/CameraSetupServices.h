#pragma once

#include "neighbours/SetupDialogs.h"

class CameraSetupForm;
class CameraSetup;

// The camera setup dialog as the services, the camera control and the main
// window reach it (their SetupDialogs neighbour): its check boxes, frame-rate
// slider and labels, trailer count and main-window layout, and whether it is
// loaded or applies a profile. Reaching a control or procedure loads the
// dialog as the forms framework does (during the start-up the load stops
// early). The program installs one; user-interface thread only.
class CameraSetupServices : public SetupDialogs {
 public:
  explicit CameraSetupServices(CameraSetupForm& form) : m_form(form) {}

  int16_t MaxShutterCheckBox() const override;
  int16_t LowLightCheckBox() const override;
  void SetLowLightCheckBox(int16_t value) override;
  bool CameraWindowLoaded() const override;
  bool CameraSetupBusy() const override;
  void SetFrameRateSliderMin(int32_t value) override;
  void SetFrameRateSliderMax(int32_t value) override;
  void setlblMaxCaption() override;
  int32_t MinFreq(int16_t index) override;
  int32_t MaxFreq(int16_t index) override;
  void SetRecordingTimeText(const std::string& text) override;
  void SetPixelClockLabel(const std::string& caption) override;
  void AdjustTrailercount(int16_t index) override;
  void SetTriggerLabelsBackColor(uint32_t color) override;
  bool TriggerLabelVisible() const override;
  void SetTriggerLabelBackColor(uint32_t color) override;
  void SetSyncInLabelBackColor(uint32_t color) override;
  void AktParameter() override;
  // The analog conversion window of the form registry, owned by the main
  // window.
  void ShowADConvParams() override;
  void SetAboutTemperature(const std::string& caption, uint32_t foreColor) override;
  void SetAboutTemperatureVisible(bool visible) override;
  void SetDefaultParams(bool bolSetAllRegs) override;

 private:
  // The dialog's code, the form loaded first.
  CameraSetup& Dialog() const;
  CameraSetupForm& m_form;
};
