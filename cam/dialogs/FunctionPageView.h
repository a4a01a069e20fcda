#pragma once

// The view of "GPIO Function Select" (QvGPIOFunctionPage): a pin and its
// function, a camera-control line and its function; choosing a pin or line
// shows its function, choosing a function stores it. UI thread only.

#include "CameraPageView.h"

class QComboBox;
class QvGPIOFunctionPage;

class FunctionPageView : public CameraPageView {
  Q_OBJECT

 public:
  FunctionPageView(QvGPIOFunctionPage& model, const CameraDialogContext& context);

 protected:
  void OnInitDialog() override;
  bool Apply() override;
  bool HasHelp(uint32_t) const override { return false; }

 private:
  void ShowPin();
  void ShowLine();

  QvGPIOFunctionPage& page_;
  QComboBox* pin_;
  QComboBox* pinFunction_;
  QComboBox* line_;
  QComboBox* lineFunction_;
};
