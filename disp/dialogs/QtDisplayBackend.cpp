/*
 * Serves displays with windows and devices from a cached list of screens. Qt's screen signals lead
 * to RefreshScreens, which replaces the list under m_mutex; the getters copy entries out under the
 * same lock, so callers hold no reference into it. CreateOwnWindow and AttachCallerWindow return
 * null without a QApplication. Devices get a reference to this backend and read the screens
 * through it when they open, so the backend must outlive them.
 */
#include "QtDisplayBackend.h"

#include <algorithm>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include "CallerWindowView.h"
#include "QtSurfaceDevice.h"
#include "QvDisplayEx.h"
#include "QvDisplayWindowAccess.h"
#include "QvWindow.h"
#include "UiApplication.h"

QtDisplayBackend::QtDisplayBackend() {
  RefreshScreens();
  // A screen plugged in later needs its own geometry connection; the loop below covers just the
  // screens present now.
  connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, &QtDisplayBackend::RefreshScreens);
    RefreshScreens();
  });
  connect(qApp, &QGuiApplication::screenRemoved, this, &QtDisplayBackend::RefreshScreens);
  connect(qApp, &QGuiApplication::primaryScreenChanged, this, &QtDisplayBackend::RefreshScreens);
  for (QScreen* screen : QGuiApplication::screens()) {
    connect(screen, &QScreen::geometryChanged, this, &QtDisplayBackend::RefreshScreens);
  }
}

QtDisplayBackend::~QtDisplayBackend() = default;

void QtDisplayBackend::RefreshScreens() {
  std::vector<Screen> screens;
  for (QScreen* screen : QGuiApplication::screens()) screens.push_back({screen->geometry(), screen->depth()});
  const int primary = static_cast<int>(QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen()));
  // The new list is built before the lock is taken, so a reading thread waits only for the swap.
  std::lock_guard<std::mutex> lock(m_mutex);
  m_screens = std::move(screens);
  // indexOf gives -1 when there is no primary screen; index 0 then stands in.
  m_primary = primary < 0 ? 0 : primary;
}

QtDisplayBackend::Screen QtDisplayBackend::ScreenAt(uint16_t index) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  // With no screen known, a 640x480, 32-bit one is reported, so callers need no case for an empty
  // list.
  if (m_screens.empty()) return Screen{QRect(0, 0, 640, 480), 32};
  return index < m_screens.size() ? m_screens[index] : m_screens[static_cast<size_t>(m_primary)];
}

QtDisplayBackend::Screen QtDisplayBackend::PrimaryScreen() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_screens.empty()) return Screen{QRect(0, 0, 640, 480), 32};
  return m_screens[static_cast<size_t>(std::min<int>(m_primary, static_cast<int>(m_screens.size()) - 1))];
}

uint16_t QtDisplayBackend::GetScreenCount() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return static_cast<uint16_t>(std::max<size_t>(m_screens.size(), 1));
}

CDisplayWindow* QtDisplayBackend::CreateOwnWindow(QvDisplayEx& display, void* owner, uint16_t x, uint16_t y,
                                                  uint32_t width, uint32_t height, bool fullScreen, uint16_t screen) {
  if (!qv::ui::HasApplication()) return nullptr;
  auto* window = new QvWindow(display, fullScreen, screen, qv::ui::WidgetFromHandle(owner));
  // A full-screen window is neither moved nor resized here; it gets the flag and the screen index
  // in its constructor. For the others a default x centres the window and y is ignored, while a
  // given x with a default y puts the top at 0.
  if (!fullScreen) {
    const QSize size(static_cast<int>(width), static_cast<int>(height));
    // DEFAULT_POSITION: placed here rather than by the window manager, which
    // may put a large window partly off the screen.
    window->move(x != QvDisplayEx::DEFAULT_POSITION ? QPoint(x, y == QvDisplayEx::DEFAULT_POSITION ? 0 : y)
                                                    : DefaultPlacement(size, window->screen()->availableGeometry()));
    window->resize(size);
  }
  QvDisplayWindowAccess::Created(display);
  return window;
}

// An 800x600 window in a 1920x1040 area at (0, 0) goes to (560, 220). One 2000 wide would give
// -40, which max raises to 0, so the left edge stays in the area.
QPoint QtDisplayBackend::DefaultPlacement(const QSize& size, const QRect& area) {
  return {area.left() + std::max(0, (area.width() - size.width()) / 2),
          area.top() + std::max(0, (area.height() - size.height()) / 2)};
}

CDisplayWindow* QtDisplayBackend::AttachCallerWindow(QvDisplayEx& display, void* handle) {
  if (!qv::ui::HasApplication()) return nullptr;
  QWidget* target = qv::ui::WidgetFromHandle(handle);
  if (target == nullptr) return nullptr;
  return new CallerWindowView(display, *target);
}

CDisplay* QtDisplayBackend::CreateDevice() { return new QtSurfaceDevice(*this); }

bool QtDisplayBackend::PumpMessage() {
  if (QCoreApplication::closingDown()) return false;
  // Blocks until an event comes; WakePump of a display window queues one to end the wait.
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  // Windows the displays let go of go now.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Asked again because the events just handled may have ended the application; false tells the
  // caller to stop pumping.
  return !QCoreApplication::closingDown();
}
