#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <string>

#include "ControlWidgetTree.h"
#include "dialogs/DialogModel.h"

// The widgets of a DialogModel: one Qt widget per control, named as the
// control (arrays with an Index), placed in its container in twips (15 per
// pixel), shown from the model by Sync and handing the user's actions to the
// model's DialogEvents (then syncing again). Buttons, option buttons, check
// boxes and text boxes report user actions only, combo boxes and sliders
// what changes them outside a Sync, so a Sync never runs a handler; images
// report the mouse over them and its buttons, and an image that names
// another as its picture shows that one's pixmap (the form's view gives
// the images theirs). A control of kind Control is made by `makeControl` (a
// hosted control), else an empty widget stands in. User-interface thread
// only.
class DialogView : public QWidget {
  Q_OBJECT

 public:
  using ControlMaker = std::function<QWidget*(const DialogModel::Control&, QWidget* parent)>;

  DialogView(DialogModel& model, DialogEvents& events, ControlMaker makeControl = {});

  void Sync();
  QWidget* WidgetOf(const std::string& element) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void Build(ControlMaker& makeControl);
  void Wire(const std::string& element, QWidget* widget);
  void After();
  DialogModel& m_model;
  DialogEvents& m_events;
  qv::ui::ControlWidgetTree m_tree{*this};
  bool m_syncing = false;
};
