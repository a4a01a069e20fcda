/*
 * Keeps the process-wide records that displays share. A display is put in the table as not
 * external, gets its mark changed while it opens, and must be removed before its address can be
 * reused. The window count and the current entry are separate atomics, so reading them takes no
 * lock. The system display list is fixed by the backend in use at the first request.
 */
#include "DisplayRegistry.h"

#include <atomic>
#include <map>
#include <mutex>

#include "DisplayBackend.h"

namespace display_registry {
namespace {

struct DisplayTable {
  std::mutex mutex;
  std::map<const QvDisplayEx*, bool> external;
};

DisplayTable& Table() {
  static DisplayTable table;
  return table;
}

std::atomic<uint32_t> g_openWindows{0};
std::atomic<uint16_t> g_currentSystemDisplay{0};

}  // namespace

void Enter(const QvDisplayEx* display) {
  DisplayTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.external[display] = false;
}

void Remove(const QvDisplayEx* display) {
  DisplayTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.external.erase(display);
}

void SetExternal(const QvDisplayEx* display, bool external) {
  DisplayTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.external[display] = external;
}

bool IsExternal(const QvDisplayEx* display) {
  DisplayTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  const auto found = table.external.find(display);
  return found != table.external.end() && found->second;
}

void WindowCreated() { g_openWindows.fetch_add(1); }

void WindowClosed() {
  uint32_t count = g_openWindows.load();
  // A failed exchange reloads the count, so the loop retries with the fresh value and ends at 0; a
  // plain subtraction would wrap 0 to 4294967295.
  while (count > 0 && !g_openWindows.compare_exchange_weak(count, count - 1)) {
  }
}

uint32_t OpenWindowCount() { return g_openWindows.load(); }

const std::vector<SystemDisplay>& SystemDisplays() {
  // One entry per screen where there are several, else the one default entry.
  static const std::vector<SystemDisplay> list = [] {
    std::vector<SystemDisplay> displays;
    DisplayBackend* backend = CurrentDisplayBackend();
    const uint16_t screens = backend != nullptr ? backend->GetScreenCount() : 0;
    if (screens > 1) {
      for (uint16_t screen = 0; screen < screens; ++screen) displays.push_back({false, screen});
    }
    // One screen and no backend both end here.
    if (displays.empty()) displays.push_back({true, 0});
    return displays;
  }();
  return list;
}

uint16_t CurrentSystemDisplay() { return g_currentSystemDisplay.load(); }
void SetCurrentSystemDisplay(uint16_t index) { g_currentSystemDisplay.store(index); }

}  // namespace display_registry
