#pragma once

// The view of "Grabber Settings" (QvGrabberPage): the channel list as the
// title of the channel's group, the channel's trigger settings, and the
// settings of all channels, enabled by the firmware's gates. UI thread only.

#include "CameraPageView.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QvGrabberPage;

namespace qv::ui {
class UpDown;
}

class GrabberPageView : public CameraPageView {
  Q_OBJECT

 public:
  GrabberPageView(QvGrabberPage& model, const CameraDialogContext& context);

  void OnSettingChanged();
  void OnSelchangeChannel();

 protected:
  void OnInitDialog() override;
  bool Exchange(bool save) override;
  bool Apply() override;

 private:
  QvGrabberPage& page_;
  QComboBox* channel_;
  QCheckBox* forceSingleShot_;
  QLineEdit* framesToSkip_;
  qv::ui::UpDown* framesSpin_;
  QCheckBox* autoRetrigger_;
  QCheckBox* gpioTrigger_;
  QComboBox* pipeCount_;
  QCheckBox* testPattern_;
  QCheckBox* sequenceId_;
  QComboBox* waterLevel_;
  QComboBox* pixelShifting_;
  QCheckBox* invert_;
  QComboBox* portMapping_;
};
