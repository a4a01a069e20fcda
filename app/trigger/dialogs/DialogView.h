#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "FormView.h"
#include "dialogs/DialogModel.h"

// The window of a DialogModel: the form window (FormView) over the model's
// controls, one Qt widget per control, named as the control (arrays with an
// Index), placed in its container in twips (15 per pixel), shown from the
// model by Sync and handing the user's actions to the model's DialogEvents
// (then syncing again). Buttons, option buttons, check boxes and text boxes
// report user actions only, combo boxes and sliders what changes them
// outside a Sync, so a Sync never runs a handler; images report the mouse
// over them and its buttons, and an image that names another as its picture
// shows that one's pixmap (the form's view gives the images theirs). A
// control of kind Control is made by `makeControl` (a hosted control), else
// an empty widget stands in. Closing the window only hides it. User-interface
// thread only.
class DialogView : public FormView {
  Q_OBJECT

 public:
  using ControlMaker = std::function<QWidget*(const DialogModel::Control&, QWidget* parent)>;

  DialogView(DialogModel& model, DialogEvents& events, ControlMaker makeControl = {});

  // Shows every control's properties as the model has them.
  void Sync();
  QWidget* WidgetOf(const std::string& element) const;

 protected:
  QWidget* MakeOwn(const SetupControls::Control& control, QWidget* parent, bool& none) override;
  bool ConnectOwn(const SetupControls::Control& control, QWidget* widget) override;
  void ApplyOwn(const SetupControls::Control& control, QWidget* widget) override;
  bool ColoursOwn(const SetupControls::Control&, QWidget*) override { return true; }
  void AfterRefresh() override;

  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  // The properties the window shows of a control of that kind by the form
  // window's common way.
  static uint32_t Shown(DialogModel::Kind kind);
  // Runs a report to the dialog's code, then shows the model again unless the
  // report unloaded the form.
  void Report(const std::function<void()>& report);

  DialogModel& m_model;
  DialogEvents& m_events;
  ControlMaker m_makeControl;
};
