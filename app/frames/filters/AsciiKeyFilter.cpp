#include "filters/AsciiKeyFilter.h"

#include <QEvent>
#include <QKeyEvent>

#include "VirtualKeys.h"

AsciiKeyFilter::AsciiKeyFilter(QObject* parent, std::function<int16_t(int16_t)> filter)
    : QObject(parent), m_filter(std::move(filter)) {}

bool AsciiKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  // The characters the box would get, as every window judges them: the
  // editing keys (Ctrl+A, Ctrl+V, ...) and keys without one pass.
  const int16_t ascii = qv::ui::KeyAscii(*static_cast<QKeyEvent*>(event));
  if (ascii == 0 || ascii == 27 || ascii >= 127) return QObject::eventFilter(watched, event);
  return m_filter(ascii) == 0;
}
