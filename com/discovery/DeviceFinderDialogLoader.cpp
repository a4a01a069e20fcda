// SelectDevice's way to the device finder dialogs: loads libQvComDialogs.so
// by name on first use and calls its entry (see DeviceFinderDialogEntry.h).

#include <dlfcn.h>

#include <atomic>
#include <filesystem>
#include <mutex>

#include "CComLibApp.h"
#include "DeviceFinderDialogEntry.h"
#include "Environment.h"
#include "LinkDrv.h"
#include "LinkUDP.h"
#include "QvResultCode.h"

namespace {

std::atomic<DeviceFinderDialogEntry> g_testEntry{nullptr};

bool AdapterAddress(uint32_t accessMode, const QvAdapterID& adapter, uint32_t& address) {
  try {
    if (accessMode == QvConfig::MODE_DRV) return LinkDrv::FindAdapterAddress(adapter, false, address);
    return LinkUDP::GetAdapterAddress(adapter, address);
  } catch (...) {
    return false;
  }
}

// The folder of this library's own file.
std::filesystem::path OwnFolder() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&AdapterAddress), &info) == 0 || info.dli_fname == nullptr) return {};
  return std::filesystem::path(info.dli_fname).parent_path();
}

// A process without Qt's widgets loaded has no QApplication.
bool WidgetsLoaded() {
  void* widgets = ::dlopen("libQt6Widgets.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (widgets == nullptr) return false;
  ::dlclose(widgets);
  return true;
}

DeviceFinderDialogEntry LoadedEntry() {
  static std::mutex mutex;
  static DeviceFinderDialogEntry entry = nullptr;
  std::lock_guard<std::mutex> lock(mutex);
  if (entry != nullptr) return entry;
  for (const std::filesystem::path& folder : {OwnFolder(), qv::platform::ProgramFolder()}) {
    if (folder.empty()) continue;
    void* library = ::dlopen((folder / kDeviceFinderDialogLibrary).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) continue;
    if (void* symbol = ::dlsym(library, kDeviceFinderDialogEntryName)) {
      // The library stays loaded for the rest of the process.
      entry = reinterpret_cast<DeviceFinderDialogEntry>(symbol);
      return entry;
    }
    ::dlclose(library);
  }
  return nullptr;
}

}  // namespace

DeviceFinderDialogContext MakeDeviceFinderDialogContext() {
  const CComLibApp& app = CComLibApp::Instance();
  DeviceFinderDialogContext context;
  context.applicationName = app.GetAppName();
  context.registryKey = app.GetRegistryKey();
  context.helpFile = app.GetHelpFilePath();
  context.adapterAddress = &AdapterAddress;
  return context;
}

void SetDeviceFinderDialogEntry(DeviceFinderDialogEntry entry) { g_testEntry = entry; }

bool RunDeviceFinderDialog(QvDeviceFinder&, QvDeviceFinder::DeviceEntry& entry, void* ownerWindow) {
  DeviceFinderDialogEntry run = g_testEntry.load();
  if (run == nullptr && WidgetsLoaded()) run = LoadedEntry();
  if (run == nullptr) return false;
  return run(MakeDeviceFinderDialogContext(), entry, ownerWindow) == QV_RESULT_OK;
}
