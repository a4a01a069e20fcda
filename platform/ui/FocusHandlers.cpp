#include "FocusHandlers.h"

#include <QFocusEvent>
#include <QPointer>
#include <QTimer>

namespace qv::ui {

void FocusHandlers::Handle(const QEvent& focus, std::function<void()> handler) {
  const bool focusEvent = focus.type() == QEvent::FocusIn || focus.type() == QEvent::FocusOut;
  const bool byMouse = focusEvent && static_cast<const QFocusEvent&>(focus).reason() == Qt::MouseFocusReason;
  if (!byMouse && m_waiting.empty()) {
    handler();
    return;
  }
  // Behind the ones that wait, so that the order stays.
  m_waiting.push_back(std::move(handler));
  if (byMouse) QTimer::singleShot(0, this, &FocusHandlers::RunWaiting);
  else RunWaiting();
}

void FocusHandlers::RunWaiting() {
  // A handler that lets events run does not start the next one inside
  // itself; the loop below runs it after.
  if (m_running) return;
  const QPointer<FocusHandlers> alive(this);
  m_running = true;
  while (!m_waiting.empty()) {
    std::function<void()> handler = std::move(m_waiting.front());
    m_waiting.pop_front();
    handler();
    if (!alive) return;  // the handler closed the window
  }
  m_running = false;
}

}  // namespace qv::ui
