/*
 * Remembers the active window at construction and gives it the front again at destruction, through
 * a QPointer that reads null once that window has been deleted.
 */
#include "FrontWindow.h"

#include <QApplication>

namespace qv::ui {

KeepFrontWindow::KeepFrontWindow() : m_front(QApplication::activeWindow()) {}

KeepFrontWindow::~KeepFrontWindow() {
  QWidget* front = m_front.data();
  if (front == nullptr || !front->isVisible()) return;
  front->raise();
  front->activateWindow();
}

void KeepFrontWindow::OpenBehind(QWidget& window) {
  QWidget* front = m_front.data();
  if (front == nullptr || front == &window || !front->isVisible()) return;
  window.setAttribute(Qt::WA_ShowWithoutActivating, true);
}

}  // namespace qv::ui
