#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "CameraSetup.h"
#include "ControlWidgetTree.h"
#include "DialogForm.h"

class Form;

// The window of the camera setup dialog frmCamera: one widget per control
// of its CameraSetup's control tree, under the control's name (arrays by
// Index), placed in twips at 15 per pixel; the sliders are the common
// slider. It shows what the dialog's code changed (and nothing else, so that
// what other code set on the widgets stays) and hands the operator's
// clicks, typing, keys, focus changes and slider moves to the code; a
// run-time failure of a handler is shown in a message box. User-interface
// thread only.
class CameraSetupView : public QWidget {
  Q_OBJECT

 public:
  // `unloadLater` unloads the form once the current event is handled.
  CameraSetupView(Form& form, std::function<void()> unloadLater);
  ~CameraSetupView() override;

  CameraSetup& Model() { return *m_model; }
  // Shows what the code changed.
  void Refresh();
  // The widget of a control; null when there is none.
  QWidget* Control(const std::string& name, int index = -1) const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build();
  void Connect(const SetupControls::Control& control, QWidget* widget);
  void Apply(const SetupControls::Control& control, QWidget* widget);
  void Run(const std::function<void()>& handler);
  // A press, move or release on the preview or a grab handle.
  bool MouseEvent(const SetupControls::Control& control, QWidget* widget, QEvent* event);

  std::function<void()> m_unloadLater;
  std::unique_ptr<CameraSetup> m_model;
  qv::ui::ControlWidgetTree m_tree{*this};
  bool m_refreshing = false;
  int m_handleDrag = -1;  // the handle being dragged, -1 none
};

// frmCamera as a form of the registry.
class CameraSetupForm : public DialogForm<CameraSetupView, CameraSetup> {
 public:
  CameraSetupForm() : DialogForm("frmCamera") {}
};
