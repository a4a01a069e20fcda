// The display's way to its windowing side: the backend a test installed, or
// the one of libQvDispDialogs.so, loaded by name on first use.

#include "DisplayBackend.h"

#include <dlfcn.h>

#include <atomic>
#include <filesystem>
#include <mutex>

#include "CDisplay.h"
#include "CDisplaySurface.h"
#include "CDisplayWindow.h"
#include "DisplayTestSeams.h"
#include "Environment.h"

DisplayBackend::~DisplayBackend() = default;
CDisplay::~CDisplay() = default;
CDisplaySurface::~CDisplaySurface() = default;
CDisplayWindow::~CDisplayWindow() = default;

namespace {

std::atomic<DisplayBackend*> g_testBackend{nullptr};

// The folder of this library's own file.
std::filesystem::path OwnFolder() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&CurrentDisplayBackend), &info) == 0 || info.dli_fname == nullptr) return {};
  return std::filesystem::path(info.dli_fname).parent_path();
}

// A process without Qt's widgets loaded has no QApplication.
bool WidgetsLoaded() {
  void* widgets = ::dlopen("libQt6Widgets.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (widgets == nullptr) return false;
  ::dlclose(widgets);
  return true;
}

DisplayBackendEntry LoadedEntry() {
  static std::mutex mutex;
  static DisplayBackendEntry entry = nullptr;
  std::lock_guard<std::mutex> lock(mutex);
  if (entry != nullptr) return entry;
  for (const std::filesystem::path& folder : {OwnFolder(), qv::platform::ProgramFolder()}) {
    if (folder.empty()) continue;
    void* library = ::dlopen((folder / kDisplayDialogLibrary).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) continue;
    if (void* symbol = ::dlsym(library, kDisplayBackendEntryName)) {
      // The library stays loaded for the rest of the process.
      entry = reinterpret_cast<DisplayBackendEntry>(symbol);
      return entry;
    }
    ::dlclose(library);
  }
  return nullptr;
}

}  // namespace

void SetDisplayBackendForTesting(DisplayBackend* backend) { g_testBackend = backend; }

DisplayBackend* CurrentDisplayBackend() {
  if (DisplayBackend* backend = g_testBackend.load()) return backend;
  if (!WidgetsLoaded()) return nullptr;
  const DisplayBackendEntry entry = LoadedEntry();
  return entry != nullptr ? entry() : nullptr;
}
