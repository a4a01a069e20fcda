// ShowDialog's and SelectCamera's way to the dialogs' library (see
// CameraDialogEntry.h).

#include "CameraDialogEntry.h"

#include <dlfcn.h>

#include <atomic>
#include <filesystem>
#include <mutex>

#include "CCamLibApp.h"
#include "Environment.h"

namespace {

std::atomic<RunSheetEntry> g_testRunSheet{nullptr};
std::atomic<SelectCameraEntry> g_testSelectCamera{nullptr};

// The folder of this library's own file.
std::filesystem::path OwnFolder() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&OwnFolder), &info) == 0 || info.dli_fname == nullptr) return {};
  return std::filesystem::path(info.dli_fname).parent_path();
}

// A process without Qt's widgets loaded has no QApplication.
bool WidgetsLoaded() {
  void* widgets = ::dlopen("libQt6Widgets.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (widgets == nullptr) return false;
  ::dlclose(widgets);
  return true;
}

// The library, loaded once and kept for the rest of the process.
void* Library() {
  static std::mutex mutex;
  static void* library = nullptr;
  std::lock_guard<std::mutex> lock(mutex);
  if (library != nullptr) return library;
  for (const std::filesystem::path& folder : {OwnFolder(), qv::platform::ProgramFolder()}) {
    if (folder.empty()) continue;
    library = ::dlopen((folder / kCameraDialogLibrary).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library != nullptr) return library;
  }
  return nullptr;
}

void* Entry(const char* name) {
  if (!WidgetsLoaded()) return nullptr;
  void* library = Library();
  return library != nullptr ? ::dlsym(library, name) : nullptr;
}

}  // namespace

CameraDialogContext MakeCameraDialogContext() {
  const CCamLibApp& app = CCamLibApp::Instance();
  CameraDialogContext context;
  context.applicationName = app.GetAppName();
  context.registryKey = app.GetRegistryKey();
  context.helpFile = app.GetHelpFilePath();
  return context;
}

RunSheetEntry CameraDialogRunSheet() {
  if (RunSheetEntry test = g_testRunSheet.load()) return test;
  return reinterpret_cast<RunSheetEntry>(Entry(kRunSheetEntryName));
}

SelectCameraEntry CameraDialogSelectCamera() {
  if (SelectCameraEntry test = g_testSelectCamera.load()) return test;
  return reinterpret_cast<SelectCameraEntry>(Entry(kSelectCameraEntryName));
}

void SetCameraDialogEntries(RunSheetEntry runSheet, SelectCameraEntry selectCamera) {
  g_testRunSheet = runSheet;
  g_testSelectCamera = selectCamera;
}
