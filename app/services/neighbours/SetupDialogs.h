#pragma once

#include <cstdint>
#include <string>

// What the services use of the camera setup dialog frmCamera and its
// neighbours: the two shutter check boxes, the frame-rate slider with its
// captions and limits, and the recording-time text box. The setup module
// implements it; the default answers as a dialog with nothing checked.
// User-interface thread only.
class SetupDialogs {
 public:
  virtual ~SetupDialogs() = default;

  // Values (0 or 1) of the maximum-shutter and the low-light check boxes.
  virtual int16_t MaxShutterCheckBox() const { return 0; }
  virtual int16_t LowLightCheckBox() const { return 0; }
  // Sets the low-light check box (its click runs as the dialog's guard
  // value glngCamDialogState says).
  virtual void SetLowLightCheckBox(int16_t value) { (void)value; }

  // gbolfrmCameraLoaded (the camera setup dialog is loaded) and
  // gbolCameraSetupBusy (it applies a profile; the live read-out waits).
  virtual bool CameraWindowLoaded() const { return false; }
  virtual bool CameraSetupBusy() const { return false; }

  // The frame-rate slider.
  virtual void SetFrameRateSliderMin(int32_t value) { (void)value; }
  virtual void SetFrameRateSliderMax(int32_t value) { (void)value; }
  // frmCamera::setlblMaxCaption: the slider's minimum and maximum captions.
  virtual void setlblMaxCaption() {}

  // frmCamera::MinFreq and MaxFreq: the frame-rate range of the parameter
  // set of a camera type index.
  virtual int32_t MinFreq(int16_t index) {
    (void)index;
    return 1;
  }
  virtual int32_t MaxFreq(int16_t index) {
    (void)index;
    return 1;
  }

  // The recording-time text box, redrawn after the text is set.
  virtual void SetRecordingTimeText(const std::string& text) { (void)text; }

  // The setup dialog's label lblPixelClock.
  virtual void SetPixelClockLabel(const std::string& caption) { (void)caption; }
  // frmCamera::AdjustTrailercount: the trailer count of the parameter set
  // in force adjusted, the trigger values sent, the trigger dialog reloaded.
  virtual void AdjustTrailercount(int16_t index) { (void)index; }

  // The about box frmAbout (its loaded flag is the form's): its
  // temperature state label lblCameraTemperature (caption and fore colour),
  // and whether that label and its caption label lblCameraTemperatureTxt are
  // shown.
  virtual void SetAboutTemperature(const std::string& caption, uint32_t foreColor) { (void)caption, (void)foreColor; }
  virtual void SetAboutTemperatureVisible(bool visible) { (void)visible; }

  // The camera dialog frmCamera (its loaded flag is the form's): the back
  // colour of its trigger and sync-in labels lblTrigger and lblSyncIn.
  virtual void SetTriggerLabelsBackColor(uint32_t color) { (void)color; }
  // Each of the two on its own, and whether lblTrigger is shown (the live
  // loop's trigger-input light goes to lblSyncIn when it is not).
  virtual bool TriggerLabelVisible() const { return false; }
  virtual void SetTriggerLabelBackColor(uint32_t color) { (void)color; }
  virtual void SetSyncInLabelBackColor(uint32_t color) { (void)color; }
  // modADVal::GetADValue: the raw analog input converted as raw x A + B of
  // "ADConv.ini", with its unit and format text; reload 1 reads the file
  // anew. The default converts nothing (A 1, B 0, no unit, format "0").
  virtual double GetADValue(int32_t raw, std::string& unit, std::string& format, int32_t reload) {
    (void)reload;
    unit.clear();
    format = "0";
    return raw;
  }
  // frmCamera::AktParameter: the camera setup dialog shows the current
  // parameters.
  virtual void AktParameter() {}
  // The analog-input conversion window frmADConvParams, shown modeless
  // beside the main window at place 13.
  virtual void ShowADConvParams() {}
  // frmCamera::SetDefaultParams: the default gain, slope and black level
  // (with every sensor register when asked) written to the camera; the
  // dialog is loaded for it.
  virtual void SetDefaultParams(bool bolSetAllRegs) { (void)bolSetAllRegs; }
};
