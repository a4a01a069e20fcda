#include "QvWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>

#include "DisplayIcon.h"
#include "QvDisplayEx.h"

namespace {

Qt::WindowFlags FlagsFor(bool fullScreen) {
  Qt::WindowFlags flags = Qt::Window;
  if (fullScreen) flags |= Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
  return flags;
}

QScreen* ScreenAt(uint16_t index) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  return index < screens.size() ? screens[index] : QGuiApplication::primaryScreen();
}

}  // namespace

QvWindow::QvWindow(QvDisplayEx& display, bool fullScreen, uint16_t screen, QWidget* owner)
    : DisplayWindowWidget(display, owner, FlagsFor(fullScreen)), m_fullScreen(fullScreen), m_screen(screen) {
  setObjectName("QvWindow");
  setWindowTitle("QvDisplayEx");
  setWindowIcon(DisplayWindowIcon());
  uint32_t minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
  display.OnMinMaxInfo(minWidth, minHeight, maxWidth, maxHeight);
  setMinimumSize(static_cast<int>(minWidth), static_cast<int>(minHeight));
  setMaximumSize(static_cast<int>(maxWidth), static_cast<int>(maxHeight));
  // A windowed display opens on the primary screen.
  setScreen(fullScreen ? ScreenAt(screen) : QGuiApplication::primaryScreen());
  connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* added) {
    WatchScreen(added);
    ScreenChanged();
  });
  connect(qApp, &QGuiApplication::screenRemoved, this, &QvWindow::ScreenChanged);
  for (QScreen* each : QGuiApplication::screens()) WatchScreen(each);
}

QvWindow::~QvWindow() { BeginDestruction(); }

void QvWindow::WatchScreen(QScreen* screen) {
  connect(screen, &QScreen::geometryChanged, this, &QvWindow::ScreenChanged);
}

void QvWindow::ScreenChanged() {
  QvDisplayEx* display = Display();
  if (display != nullptr && display->IsOpened()) display->GetSubDisplayInfo(0).displayRebuildRequest = true;
}

void QvWindow::RequestRestore() {
  QvDisplayEx* display = Display();
  if (display != nullptr && display->IsOpened()) display->GetSubDisplayInfo(0).surfaceRestoreRequest = true;
}

// ---------------------------------------------------------------------------
// CDisplayWindow

void QvWindow::Show() {
  if (!m_fullScreen) {
    show();
    return;
  }
  // The screen's whole size, whatever size was asked for.
  QScreen* screen = ScreenAt(m_screen);
  setGeometry(screen->geometry());
  showFullScreen();
}

void QvWindow::Move(int32_t x, int32_t y) { move(x, y); }

void QvWindow::ResizeClient(uint32_t width, uint32_t height) {
  resize(static_cast<int>(width), static_cast<int>(height));
}

void QvWindow::SetTitle(const std::string& title) { setWindowTitle(QString::fromStdString(title)); }

std::string QvWindow::GetTitle() const { return windowTitle().toStdString(); }

uint32_t QvWindow::GetShowState(ShowState& state) const {
  const Qt::WindowStates states = windowState();
  if (states & Qt::WindowMinimized) {
    state = ShowState::Minimized;
  } else if (states & Qt::WindowMaximized) {
    state = ShowState::Maximized;
  } else {
    state = ShowState::Normal;
  }
  return 0;
}

uint32_t QvWindow::SetShowState(ShowState state) {
  switch (state) {
    case ShowState::Maximized:
      showMaximized();
      break;
    case ShowState::Minimized:
      showMinimized();
      break;
    case ShowState::Normal:
      showNormal();
      break;
  }
  return 0;
}

void QvWindow::Destroy() {
  if (!Exists()) return;
  hide();
  ReportGone();
}

// ---------------------------------------------------------------------------
// Events

void QvWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  // As the system's window destruction does: the display closes itself.
  if (Exists()) ReportGone();
}

void QvWindow::moveEvent(QMoveEvent* event) {
  DisplayWindowWidget::moveEvent(event);
  if (QvDisplayEx* display = Display()) display->OnMove(event->pos().x(), event->pos().y());
}

void QvWindow::resizeEvent(QResizeEvent* event) {
  DisplayWindowWidget::resizeEvent(event);
  if (m_fullScreen && !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) RequestRestore();
  if (QvDisplayEx* display = Display()) display->OnSize(event->size().width(), event->size().height());
}

void QvWindow::paintEvent(QPaintEvent* event) {
  if (m_focusLost) {
    m_focusLost = false;
    RequestRestore();
  }
  DisplayWindowWidget::paintEvent(event);
}

void QvWindow::focusOutEvent(QFocusEvent* event) {
  m_focusLost = true;
  DisplayWindowWidget::focusOutEvent(event);
}

void QvWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) RequestRestore();
  DisplayWindowWidget::changeEvent(event);
}
