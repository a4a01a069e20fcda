// The display's way to its windowing side: the backend a test installed, or
// the one of libQvDispDialogs.so, loaded by name on first use.

#include "DisplayBackend.h"

#include <atomic>
#include <mutex>

#include "CDisplay.h"
#include "CDisplaySurface.h"
#include "CDisplayWindow.h"
#include "DialogLibrary.h"
#include "DisplayTestSeams.h"

DisplayBackend::~DisplayBackend() = default;
CDisplay::~CDisplay() = default;
CDisplaySurface::~CDisplaySurface() = default;
CDisplayWindow::~CDisplayWindow() = default;

namespace {

std::atomic<DisplayBackend*> g_testBackend{nullptr};

DisplayBackendEntry LoadedEntry() {
  static std::mutex mutex;
  static DisplayBackendEntry entry = nullptr;
  std::lock_guard<std::mutex> lock(mutex);
  if (entry == nullptr) {
    entry = reinterpret_cast<DisplayBackendEntry>(qv::platform::LoadEntryBeside(
        reinterpret_cast<const void*>(&CurrentDisplayBackend), kDisplayDialogLibrary, kDisplayBackendEntryName));
  }
  return entry;
}

}  // namespace

void SetDisplayBackendForTesting(DisplayBackend* backend) { g_testBackend = backend; }

DisplayBackend* CurrentDisplayBackend() {
  if (DisplayBackend* backend = g_testBackend.load()) return backend;
  if (!qv::platform::WidgetsLoaded()) return nullptr;
  const DisplayBackendEntry entry = LoadedEntry();
  return entry != nullptr ? entry() : nullptr;
}
