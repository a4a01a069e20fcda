/*
 * Puts a callback in front of QLineEdit's key handling and another behind its loss of focus.
 */
#include "GlintraTextBox.h"

#include <QFocusEvent>
#include <QKeyEvent>

GlintraTextBox::GlintraTextBox(const QString& name, QWidget* parent, std::function<void(int16_t&)> keyPress,
                               std::function<void()> lostFocus)
    : QLineEdit(parent), m_keyPress(std::move(keyPress)), m_lostFocus(std::move(lostFocus)) {
  setObjectName(name);
}

void GlintraTextBox::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  // Codes from 0x8000 do not fit the filter's int16_t, and Ctrl, Alt or Meta combinations are no
  // typed characters; both go straight to QLineEdit.
  if (text.size() == 1 && text[0].unicode() < 0x8000 && (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0) {
    int16_t key = int16_t(text[0].unicode());
    m_keyPress(key);
    // Only 0 has an effect: any other code the filter sets is ignored and the original key is
    // typed.
    if (key == 0) {
      event->accept();
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}

void GlintraTextBox::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) return;
  m_lostFocus();
}
