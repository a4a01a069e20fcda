/*
 * Watches key presses for the whole application, sending F1 in the main window to help and the
 * rest to QvApp; true stops the key there.
 */
#include "KeyTranslator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "CommandIds.h"
#include "QvApp.h"

namespace tavrel {

KeyTranslator::KeyTranslator(QvApp& app) : app_(app) { qApp->installEventFilter(this); }

KeyTranslator::~KeyTranslator() {
  // The application object may already be gone by now.
  if (qApp != nullptr) qApp->removeEventFilter(this);
}

bool KeyTranslator::eventFilter(QObject* watched, QEvent* event) {
  // The type check is what makes the cast to QKeyEvent below valid.
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  const auto& key = static_cast<const QKeyEvent&>(*event);
  if (key.key() == Qt::Key_F1 && key.modifiers() == Qt::NoModifier &&
      static_cast<QWidget*>(watched)->window() == &app_.m_sheet) {
    return app_.m_sheet.OnCommand(ID_HELP);
  }
  return app_.PreTranslateMessage(watched, key);
}

}  // namespace tavrel
