#pragma once

// The view of "GPIO Control Bits" (QvGPIOControlPage): the input values and
// control bits read every 200 ms while the page is active, and the write
// boxes of bits 0 to 3, each click setting or clearing its bit at once. UI
// thread only.

#include "CameraPageView.h"

class QCheckBox;
class QTimer;
class QvGPIOControlPage;

class ControlPageView : public CameraPageView {
  Q_OBJECT

 public:
  ControlPageView(QvGPIOControlPage& model, const CameraDialogContext& context);

  void OnTimer();

 protected:
  void OnInitDialog() override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  bool HasHelp(uint32_t id) const override;

 private:
  QvGPIOControlPage& page_;
  QCheckBox* inputs_[16];
  QCheckBox* control_[16];
  QCheckBox* write_[16];
  QCheckBox* broadcast_;
  QTimer* timer_;
};
