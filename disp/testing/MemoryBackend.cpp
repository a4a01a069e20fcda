/*
 * Supplies a display under test with memory windows and memory devices and stands in for the
 * system's message pump. The object registers itself as the display backend while it exists, so
 * displays have to be finished with it before it goes. Live windows and devices are kept in two
 * lists in order of creation, which also decide whether a caller's handle is accepted. One mutex
 * guards both lists and the task queue; tasks run outside it.
 */
#include "MemoryBackend.h"

#include <algorithm>

#include "DisplayTestSeams.h"
#include "MemoryDisplayWindow.h"
#include "MemorySurfaceDevice.h"
#include "QvDisplayEx.h"
#include "QvDisplayWindowAccess.h"

namespace {

// The display's wrapper of a caller's window: everything goes to that window,
// which the display never destroys.
class CallerWindow : public CDisplayWindow {
 public:
  // Keeps only a reference, so the caller's window must outlive this wrapper.
  explicit CallerWindow(MemoryDisplayWindow& window) : m_window(window) {}
  bool Exists() const override { return m_window.Exists(); }
  void Show() override { m_window.Show(); }
  void Move(int32_t x, int32_t y) override { m_window.Move(x, y); }
  void ResizeClient(uint32_t width, uint32_t height) override { m_window.ResizeClient(width, height); }
  void SetTitle(const std::string& title) override { m_window.SetTitle(title); }
  std::string GetTitle() const override { return m_window.GetTitle(); }
  uint32_t GetShowState(ShowState& state) const override { return m_window.GetShowState(state); }
  uint32_t SetShowState(ShowState state) override { return m_window.SetShowState(state); }
  DisplayRect ClientAreaOnScreen() const override { return m_window.ClientAreaOnScreen(); }
  void WakePump() override { m_window.WakePump(); }
  void Destroy() override {}
  // Deletes the wrapper alone, which therefore has to come from new and must not be touched after
  // this call.
  void Release() override { delete this; }

 private:
  MemoryDisplayWindow& m_window;
};

}  // namespace

MemoryBackend::MemoryBackend() { SetDisplayBackendForTesting(this); }

MemoryBackend::~MemoryBackend() { SetDisplayBackendForTesting(nullptr); }

CDisplayWindow* MemoryBackend::CreateOwnWindow(QvDisplayEx& display, void* owner, uint16_t x, uint16_t y,
                                               uint32_t width, uint32_t height, bool fullScreen,
                                               uint16_t screen) {
  // Noted before the failure check, so a test can see what was asked for even when no window is
  // made.
  lastScreen = screen;
  lastOwner = owner;
  if (settings.failWindow) return nullptr;
  DisplayRect client;
  if (fullScreen) {
    client = DisplayRect{0, 0, static_cast<int32_t>(settings.modeWidth.load()),
                         static_cast<int32_t>(settings.modeHeight.load())};
  } else {
    // The system's default place is the top-left corner of the screen.
    const int32_t left = x == QvDisplayEx::DEFAULT_POSITION ? 0 : x;
    const int32_t top = y == QvDisplayEx::DEFAULT_POSITION ? 0 : y;
    // Right and bottom are the edges just past the area: 640 x 480 at 10,20 gives 10, 20, 650,
    // 500.
    client = DisplayRect{left, top, left + static_cast<int32_t>(width), top + static_cast<int32_t>(height)};
  }
  auto* window = new MemoryDisplayWindow(*this, &display, client, fullScreen);
  // The display is told of its window before it receives the pointer from this call.
  QvDisplayWindowAccess::Created(display);
  return window;
}

CDisplayWindow* MemoryBackend::AttachCallerWindow(QvDisplayEx&, void* handle) {
  auto* window = static_cast<MemoryDisplayWindow*>(handle);
  // The handle is only compared with the addresses of live windows and not followed, so a window
  // already gone gives null and no wrapper.
  if (!IsLive(window)) return nullptr;
  return new CallerWindow(*window);
}

CDisplay* MemoryBackend::CreateDevice() {
  // Counts every device ever made; the number does not fall when one is destroyed.
  ++m_devicesMade;
  return new MemorySurfaceDevice(*this);
}

bool MemoryBackend::PumpMessage() {
  std::function<void()> task;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_tasks.empty()) return false;
    // The task is moved out under the lock and run after its release. It may then call Post or
    // Window itself, which would deadlock on this non-recursive mutex if the lock were still held.
    task = std::move(m_tasks.front());
    m_tasks.pop_front();
  }
  task();
  return true;
}

// Tasks run in the order posted, one for each PumpMessage call, on the thread that pumps.
void MemoryBackend::Post(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_tasks.push_back(std::move(task));
}

// Null when no device is alive. The lock covers only the lookup and does not keep the returned
// device alive.
MemorySurfaceDevice* MemoryBackend::Device() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_devices.empty() ? nullptr : m_devices.back();
}

MemoryDisplayWindow* MemoryBackend::Window() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_windows.empty() ? nullptr : m_windows.back();
}

void MemoryBackend::Track(MemorySurfaceDevice* device, bool live) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (live) {
    m_devices.push_back(device);
  } else {
    // Removing an entry keeps the order of the rest, so the last one is still the newest. A
    // pointer that is not listed changes nothing.
    m_devices.erase(std::remove(m_devices.begin(), m_devices.end(), device), m_devices.end());
  }
}

void MemoryBackend::Track(MemoryDisplayWindow* window, bool live) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (live) {
    m_windows.push_back(window);
  } else {
    m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), window), m_windows.end());
  }
}

bool MemoryBackend::IsLive(const MemoryDisplayWindow* window) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return std::find(m_windows.begin(), m_windows.end(), window) != m_windows.end();
}
