#pragma once

#include <cstdint>
#include <string>

// What the services use of the service tools' adjustment form
// frmAdjustCamPar: its loaded flag, its parameter text boxes (indexed by
// CamParIndex) and ShowAllParams. The service tools implement it; the
// default is a form that is not loaded. User-interface thread only.
class ServiceTools {
 public:
  virtual ~ServiceTools() = default;

  virtual bool AdjustFormLoaded() const { return false; }
  virtual void SetParamText(int16_t index, const std::string& text) { (void)index, (void)text; }
  // frmAdjustCamPar::ShowAllParams.
  virtual void ShowAllParams() {}
  // The endurance-test form's check box that, while the form is loaded
  // (gTestLoopActive), makes the recording's read-back take its time stamp
  // from a frame.
  virtual bool TimeFromFrameChecked() const { return false; }
  // The adjustment form's amplifier register k: its box txtRegAx(k) and
  // slider sldRegAx(k) show the value.
  virtual void SetRegisterText(int16_t k, int32_t value) { (void)k, (void)value; }
  // frmAdjustCamPar.bolImageSizeTestRunning: its image-size test runs.
  virtual bool ImageSizeTestRunning() const { return false; }
  // frmAdjustCamPar::StopImageSizeTest.
  virtual void StopImageSizeTest() {}
  // The download mode of frmWriteFileToCamera (1 while it sends a file to
  // the camera): grabs run although the camera did not answer.
  virtual bool DownloadMode() const { return false; }

  // The dead-pixel tool frmDetectDeadPix: its label lblAproxiCycles (the
  // column pass's iterations), showColDetectionResults and
  // ActivateExchangeColumns. The endurance test frmTestLoop: loaded, its
  // check box chkShowNoSquare and its labels lblDetectResult(0 .. 5).
  virtual void SetAproxiCyclesLabel(const std::string& caption) { (void)caption; }
  virtual void showColDetectionResults() {}
  virtual void ActivateExchangeColumns(bool active) { (void)active; }
  virtual bool TestLoopLoaded() const { return false; }
  virtual bool ShowNoSquareChecked() const { return false; }
  virtual void SetDetectResultLabel(int16_t index, const std::string& caption) { (void)index, (void)caption; }
  // gbolfrmDetectDeadPixLoaded and the dialog's column check boxes
  // chkColumns(index) (Value 1 checked, 0 unchecked).
  virtual bool DetectDeadPixLoaded() const { return false; }
  // frmWriteFileToCamera::setControlsForDownloadOnly: the download dialog
  // restricted to the firmware download.
  virtual void setControlsForDownloadOnly() {}
  virtual void SetDeadPixColumnChecked(int16_t index, int16_t value) { (void)index, (void)value; }
};
