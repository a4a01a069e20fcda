/*
 * The view lies over the caller's widget and watches its events to keep the same size, while the
 * window operations are forwarded to that widget. The widget can be deleted at any time; m_target
 * then becomes null, the operations do nothing and the state calls return an error code.
 */
#include "CallerWindowView.h"

#include <QEvent>

CallerWindowView::CallerWindowView(QvDisplayEx& display, QWidget& target)
    : DisplayWindowWidget(display, &target, Qt::Widget), m_target(&target) {
  setObjectName("QvDisplayView");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setGeometry(target.rect());
  target.installEventFilter(this);
  UpdateArea();
}

CallerWindowView::~CallerWindowView() {
  BeginDestruction();
  // As a child of the target, the view can be destroyed in the course of the target's own
  // destruction, when m_target is already null.
  if (!m_target.isNull()) m_target->removeEventFilter(this);
}

bool CallerWindowView::eventFilter(QObject* watched, QEvent* event) {
  // A move leaves the view's geometry within its parent as it was, but its place on the screen
  // changes, so the area is updated for both events.
  if (watched == m_target && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
    setGeometry(m_target->rect());
    UpdateArea();
  }
  return DisplayWindowWidget::eventFilter(watched, event);
}

void CallerWindowView::Show() {
  if (m_target.isNull()) return;
  m_target->show();
  show();
  // Puts the view above the other children of the caller's widget.
  raise();
  UpdateArea();
}

void CallerWindowView::Move(int32_t x, int32_t y) {
  if (!m_target.isNull()) m_target->move(x, y);
}

void CallerWindowView::ResizeClient(uint32_t width, uint32_t height) {
  if (!m_target.isNull()) m_target->resize(static_cast<int>(width), static_cast<int>(height));
}

void CallerWindowView::SetTitle(const std::string& title) {
  if (!m_target.isNull()) m_target->setWindowTitle(QString::fromStdString(title));
}

std::string CallerWindowView::GetTitle() const {
  return m_target.isNull() ? std::string() : m_target->windowTitle().toStdString();
}

uint32_t CallerWindowView::GetShowState(ShowState& state) const {
  if (m_target.isNull()) return 1400;
  const Qt::WindowStates states = m_target->windowState();
  // Minimized is tested first because Qt can hold both flags at once, for a maximized window that
  // was then minimized.
  state = (states & Qt::WindowMinimized)   ? ShowState::Minimized
          : (states & Qt::WindowMaximized) ? ShowState::Maximized
                                           : ShowState::Normal;
  return 0;
}

uint32_t CallerWindowView::SetShowState(ShowState state) {
  if (m_target.isNull()) return 1400;
  m_target->setWindowState(state == ShowState::Minimized   ? Qt::WindowMinimized
                           : state == ShowState::Maximized ? Qt::WindowMaximized
                                                           : Qt::WindowNoState);
  return 0;
}
