#include "filters/AsciiKeyFilter.h"

#include <QEvent>
#include <QKeyEvent>

AsciiKeyFilter::AsciiKeyFilter(QObject* parent, std::function<int16_t(int16_t)> filter)
    : QObject(parent), m_filter(std::move(filter)) {}

bool AsciiKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  int16_t ascii = 0;
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    ascii = 13;
  } else if (key->key() == Qt::Key_Backspace) {
    ascii = 8;
  } else if (key->text().size() == 1 && key->text()[0].unicode() >= 32 && key->text()[0].unicode() < 127) {
    ascii = static_cast<int16_t>(key->text()[0].unicode());
  } else {
    return QObject::eventFilter(watched, event);
  }
  return m_filter(ascii) == 0;
}
