/*
 * Turns Return and Esc into button clicks through one event filter on the application. The Mark
 * functions install the filter and tag a button with a dynamic property; DesktopKey, which sees
 * key presses before their receivers do, searches the window for a tagged button when the key
 * comes. No list of buttons is kept, so a mark lasts as long as its button.
 */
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
constexpr const char* kDefaultProperty = "qvDefaultButton";
constexpr const char* kFilterName = "qvDesktopKeys";

// The class has no Q_OBJECT, so findChild can tell it from the application's other children only
// by its object name; without the name the check for an installed filter would not work.
class DesktopKeyFilter : public QObject {
 public:
  explicit DesktopKeyFilter(QObject* parent) : QObject(parent) { setObjectName(kFilterName); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    return DesktopKey(watched, event) || QObject::eventFilter(watched, event);
  }
};

QAbstractButton* MarkedButtonOf(QWidget* window, const char* property) {
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    // A marked button that is hidden or disabled is passed over, and the search goes on to the
    // next marked one.
    if (button->property(property).toBool() && button->isVisible() && button->isEnabled()) return button;
  }
  return nullptr;
}

bool IsReturn(const QKeyEvent& key) {
  // Enter on the numeric keypad comes with KeypadModifier, which must not count as a modifier
  // here.
  return (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
         (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter);
}

}  // namespace

void UseDesktopKeys() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (app == nullptr || app->findChild<DesktopKeyFilter*>(kFilterName, Qt::FindDirectChildrenOnly) != nullptr) return;
  app->installEventFilter(new DesktopKeyFilter(app));
}

void MarkCancelButton(QAbstractButton& button) {
  UseDesktopKeys();
  button.setProperty(kCancelProperty, true);
}

void MarkDefaultButton(QPushButton& button) {
  UseDesktopKeys();
  button.setProperty(kDefaultProperty, true);
  button.setDefault(true);  // drawn as the default
}

bool DesktopKey(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  const auto* key = static_cast<const QKeyEvent*>(event);
  // A key the focused control did not take goes on to its parents; only its
  // first receiver counts, but for Return reaching the window itself, which
  // is the default button's.
  if (QWidget* focus = QApplication::focusWidget(); focus != nullptr && focus != widget) {
    // Return on a focused push button is dealt with further down, when the button itself receives
    // the key, so it does not press the default button as well.
    if (!widget->isWindow() || focus->window() != widget || !IsReturn(*key) ||
        qobject_cast<QPushButton*>(focus) != nullptr)
      return false;
    QAbstractButton* byDefault = MarkedButtonOf(widget, kDefaultProperty);
    if (byDefault == nullptr) return false;
    byDefault->click();
    return true;
  }
  const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  // Combinations such as Ctrl+Return or Shift+Esc are left to the control.
  if (!plain) return false;
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    auto* button = qobject_cast<QPushButton*>(widget);
    if (button == nullptr || !button->isEnabled() || !button->isVisible()) return false;
    button->click();
    return true;
  }
  if (key->key() == Qt::Key_Escape) {
    QAbstractButton* cancel = MarkedButtonOf(widget->window(), kCancelProperty);
    // Without a usable cancel button, Esc goes on to the widget as an ordinary key.
    if (cancel == nullptr) return false;
    cancel->click();
    return true;
  }
  return false;
}

}  // namespace qv::ui
