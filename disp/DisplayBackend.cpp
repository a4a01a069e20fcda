// The display's way to its windowing side: the backend a test installed, or
// the one of libQvDispDialogs.so, loaded by name on first use.

#include "DisplayBackend.h"

#include <atomic>
#include <mutex>
#include <string>

#include "CDisplay.h"
#include "CDisplaySurface.h"
#include "CDisplayWindow.h"
#include "DialogLibrary.h"
#include "DisplayTestSeams.h"

// These destructors are the first virtual functions of their classes with a body outside the
// class, so the vtables of the four interfaces are emitted here and implementations elsewhere link
// against this library for them.
DisplayBackend::~DisplayBackend() = default;
CDisplay::~CDisplay() = default;
CDisplaySurface::~CDisplaySurface() = default;
CDisplayWindow::~CDisplayWindow() = default;

namespace {

std::atomic<DisplayBackend*> g_testBackend{nullptr};

struct Loaded {
  std::mutex mutex;
  std::string file = kDisplayDialogLibrary;
  DisplayBackendEntry entry = nullptr;
};

Loaded& Library() {
  static Loaded loaded;
  return loaded;
}

DisplayBackendEntry LoadedEntry() {
  Loaded& loaded = Library();
  std::lock_guard<std::mutex> lock(loaded.mutex);
  // A failed load leaves the entry null, so the next call tries the library again; only a found
  // entry is kept.
  if (loaded.entry == nullptr) {
    loaded.entry = reinterpret_cast<DisplayBackendEntry>(
        qv::platform::LoadEntryBeside(reinterpret_cast<const void*>(&CurrentDisplayBackend), loaded.file.c_str(),
                                      kDisplayBackendEntryName));
  }
  return loaded.entry;
}

}  // namespace

void SetDisplayBackendForTesting(DisplayBackend* backend) { g_testBackend = backend; }

void SetDisplayDialogLibraryForTesting(const char* file) {
  Loaded& loaded = Library();
  std::lock_guard<std::mutex> lock(loaded.mutex);
  loaded.file = file != nullptr ? file : kDisplayDialogLibrary;
  // Dropping the entry makes the next lookup load by the new name.
  loaded.entry = nullptr;
}

DisplayBackend* CurrentDisplayBackend() {
  // The installed backend is asked for before the widgets check, so it also works in a process
  // without Qt's widgets.
  if (DisplayBackend* backend = g_testBackend.load()) return backend;
  if (!qv::platform::WidgetsLoaded()) return nullptr;
  const DisplayBackendEntry entry = LoadedEntry();
  return entry != nullptr ? entry() : nullptr;
}
