#pragma once

#include <functional>
#include <memory>

#include "CameraSetup.h"
#include "DialogForm.h"
#include "FormView.h"

class Form;

// The window of the camera setup dialog frmCamera: the form window
// (FormView) over its CameraSetup's control tree, with its own widgets of the
// sensor window editor: the sensor drawing, the window rectangle and the
// drag of its grab handles; the window is as wide as the dialog and as high
// as its lowest control. User-interface thread only.
class CameraSetupView : public FormView {
  Q_OBJECT

 public:
  // `unloadLater` unloads the form once the current event is handled.
  CameraSetupView(Form& form, std::function<void()> unloadLater);
  ~CameraSetupView() override;

  CameraSetup& Model() { return *m_model; }

 protected:
  QWidget* MakeOwn(const SetupControls::Control& control, QWidget* parent, bool& none) override;
  void ApplyOwn(const SetupControls::Control& control, QWidget* widget) override;
  bool ColoursOwn(const SetupControls::Control& control, QWidget* widget) override;
  // A press, move or release on the preview or a grab handle.
  bool MouseEvent(const SetupControls::Control& control, QWidget* widget, QEvent* event) override;
  void AfterRefresh() override;
  bool RefreshAfterRun() const override { return true; }

 private:
  std::unique_ptr<CameraSetup> m_model;
  int m_handleDrag = -1;  // the handle being dragged, -1 none
};

// frmCamera as a form of the registry.
class CameraSetupForm : public DialogForm<CameraSetupView, CameraSetup> {
 public:
  CameraSetupForm() : DialogForm("frmCamera") {}
};
