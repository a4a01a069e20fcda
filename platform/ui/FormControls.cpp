/*
 * Finds a form's controls by walking its live QObject tree on each call; nothing is cached, so a
 * control added, renamed or deleted shows in the next lookup. FindControl filters the list that
 * FormControls gathers through Walk, while FormOf goes the other way, up the parent chain.
 */
#include "FormControls.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QWidget>

namespace qv::ui {

namespace {

bool IsControlName(const QString& name) { return !name.isEmpty() && !name.startsWith(QLatin1String("qt_")); }

// A widget is listed before its descendants, so a lookup without an index meets an outer control
// ahead of an inner one of the same name.
void Walk(QObject* node, std::vector<ControlRef>& out) {
  for (QObject* child : node->children()) {
    if (auto* widget = qobject_cast<QWidget*>(child)) {
      // Another form parented to this one is not part of it.
      if (qobject_cast<QDialog*>(widget) != nullptr) continue;
      if (IsControlName(widget->objectName())) out.emplace_back(widget);
      Walk(widget, out);
    } else if (auto* action = qobject_cast<QAction*>(child)) {
      if (IsControlName(action->objectName())) out.emplace_back(action);
    }
  }
}

}  // namespace

QString FormName(const QWidget* form) {
  if (form == nullptr) return {};
  return form->objectName().isEmpty() ? QString::fromLatin1(form->metaObject()->className()) : form->objectName();
}

std::vector<ControlRef> FormControls(QWidget* form) {
  std::vector<ControlRef> controls;
  if (form != nullptr) Walk(form, controls);
  return controls;
}

ControlRef FindControl(QWidget* form, const QString& name, std::optional<int> index) {
  for (const ControlRef& control : FormControls(form)) {
    if (control.Name() != name) continue;
    if (!index || control.Index() == index) return control;
  }
  return {};
}

void NameControl(QObject* control, const QString& name, std::optional<int> index) {
  control->setObjectName(name);
  if (index) control->setProperty("Index", *index);
}

QWidget* FormOf(QObject* control) {
  for (QObject* o = control; o != nullptr; o = o->parent()) {
    auto* widget = qobject_cast<QWidget*>(o);
    // A QMenu is a window in its own right, so it is stepped over to reach the window that owns
    // it.
    if (widget != nullptr && widget->isWindow() && qobject_cast<QMenu*>(widget) == nullptr) return widget;
  }
  return nullptr;
}

}  // namespace qv::ui
