/*
 * Keeps a window's position, title and show state in memory and passes moves, resizes and
 * destruction on to its display. Destroy gives its notice while the window still exists; a Release
 * arriving meanwhile only sets a flag, and CloseByUser deletes the object once its handling count
 * is back to 0. The client area has a lock because display threads read it.
 */
#include "MemoryDisplayWindow.h"

#include "MemoryBackend.h"
#include "QvDisplayWindowAccess.h"

namespace {
constexpr uint32_t kInvalidWindowHandle = 1400;
}

MemoryDisplayWindow::MemoryDisplayWindow(MemoryBackend& backend, QvDisplayEx* display, const DisplayRect& client,
                                         bool fullScreen)
    : m_backend(backend), m_display(display), m_fullScreen(fullScreen), m_client(client) {
  m_backend.Track(this, true);
}

MemoryDisplayWindow::~MemoryDisplayWindow() { m_backend.Track(this, false); }

void MemoryDisplayWindow::Move(int32_t x, int32_t y) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_client = DisplayRect{x, y, x + m_client.Width(), y + m_client.Height()};
  }
  // Outside the lock: ClientAreaOnScreen takes the same non-recursive mutex, so a display asking
  // for the area here would otherwise deadlock.
  if (m_display != nullptr) m_display->OnMove(x, y);
}

void MemoryDisplayWindow::ResizeClient(uint32_t width, uint32_t height) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_client.right = m_client.left + static_cast<int32_t>(width);
    m_client.bottom = m_client.top + static_cast<int32_t>(height);
  }
  if (m_display != nullptr) m_display->OnSize(width, height);
}

uint32_t MemoryDisplayWindow::GetShowState(ShowState& state) const {
  if (failPlacement) return kInvalidWindowHandle;
  state = m_state;
  return 0;
}

uint32_t MemoryDisplayWindow::SetShowState(ShowState state) {
  if (failPlacement) return kInvalidWindowHandle;
  m_state = state;
  return 0;
}

DisplayRect MemoryDisplayWindow::ClientAreaOnScreen() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_client;
}

void MemoryDisplayWindow::Destroy() {
  if (!m_exists) return;
  ++m_handling;
  // The destruction notice, once, while the window still exists, as a
  // system window's comes: its display stops its threads before one of
  // them can find the window gone.
  if (m_display != nullptr && !m_destroyReported) {
    m_destroyReported = true;
    QvDisplayWindowAccess::Closed(*m_display);
  }
  m_exists = false;
  --m_handling;
}

void MemoryDisplayWindow::Release() {
  if (m_handling > 0) {
    m_releasePending = true;
    return;
  }
  delete this;
}

void MemoryDisplayWindow::CloseByUser() {
  // Counted once more around Destroy, so that the object outlives it and m_releasePending can
  // still be read below.
  ++m_handling;
  Destroy();
  --m_handling;
  if (m_releasePending && m_handling == 0) delete this;
}
