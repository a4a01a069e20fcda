#pragma once

// The view of the Camera Link page (QvCameraLinkPage): template 115
// "CameraLink Settings" or 157 "LVDS" with its GPIO output box; each control
// enabled unless its setting is fixed (the frame-valid ones also not in line
// scan), and "Camera clock detected" read every 200 ms while the page is
// active. UI thread only.

#include "CameraPageView.h"

class QCheckBox;
class QComboBox;
class QTimer;
class QvCameraLinkPage;

class CameraLinkPageView : public CameraPageView {
  Q_OBJECT

 public:
  CameraLinkPageView(QvCameraLinkPage& model, const CameraDialogContext& context);

  void OnTimer();

 protected:
  void OnInitDialog() override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  bool Exchange(bool save) override;
  bool Apply() override;

 private:
  QvCameraLinkPage& page_;
  QComboBox* serialSelect_;
  QCheckBox* dataValidEnabled_;
  QCheckBox* dataValidLow_;
  QCheckBox* lineValidLow_;
  QCheckBox* lineValidEdge_;
  QCheckBox* frameValidLow_;
  QCheckBox* frameValidEdge_;
  QCheckBox* clock_;
  QComboBox* frameValidFunction_;
  QComboBox* lineValidFunction_;
  QCheckBox* gpioOutputs_ = nullptr;
  QTimer* timer_;
};
