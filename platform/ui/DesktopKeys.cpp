#include "DesktopKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace qv::ui {

namespace {

constexpr const char* kCancelProperty = "qvCancelButton";
constexpr const char* kFilterName = "qvDesktopKeys";

class DesktopKeyFilter : public QObject {
 public:
  explicit DesktopKeyFilter(QObject* parent) : QObject(parent) { setObjectName(kFilterName); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    return DesktopKey(watched, event) || QObject::eventFilter(watched, event);
  }
};

QAbstractButton* CancelButtonOf(QWidget* window) {
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    if (button->property(kCancelProperty).toBool() && button->isVisible() && button->isEnabled()) return button;
  }
  return nullptr;
}

}  // namespace

void UseDesktopKeys() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (app == nullptr || app->findChild<DesktopKeyFilter*>(kFilterName, Qt::FindDirectChildrenOnly) != nullptr) return;
  app->installEventFilter(new DesktopKeyFilter(app));
}

void MarkCancelButton(QAbstractButton& button) { button.setProperty(kCancelProperty, true); }

bool DesktopKey(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  // A key the focused control did not take goes on to its parents; only its
  // first receiver counts.
  if (QWidget* focus = QApplication::focusWidget(); focus != nullptr && focus != widget) return false;
  const auto* key = static_cast<const QKeyEvent*>(event);
  const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (!plain) return false;
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    auto* button = qobject_cast<QPushButton*>(widget);
    if (button == nullptr || !button->isEnabled() || !button->isVisible()) return false;
    button->click();
    return true;
  }
  if (key->key() == Qt::Key_Escape) {
    QAbstractButton* cancel = CancelButtonOf(widget->window());
    if (cancel == nullptr) return false;
    cancel->click();
    return true;
  }
  return false;
}

}  // namespace qv::ui
