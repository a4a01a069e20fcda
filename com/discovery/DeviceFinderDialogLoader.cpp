// SelectDevice's way to the device finder dialogs: loads libQvComDialogs.so
// by name on first use and calls its entry (see DeviceFinderDialogEntry.h).

#include <atomic>
#include <mutex>

#include "CComLibApp.h"
#include "DeviceFinderDialogEntry.h"
#include "DialogLibrary.h"
#include "LinkDrv.h"
#include "LinkUDP.h"
#include "QvResultCode.h"

namespace {

// Null means that no test has handed in an entry; atomic because it may be set and read on
// different threads.
std::atomic<DeviceFinderDialogEntry> g_testEntry{nullptr};

// The dialogs call this through a plain function pointer in the context, so an exception is turned
// into false here instead of passing into their library.
bool AdapterAddress(uint32_t accessMode, const QvAdapterID& adapter, uint32_t& address) {
  try {
    if (accessMode == QvConfig::MODE_DRV) return LinkDrv::FindAdapterAddress(adapter, false, address);
    return LinkUDP::GetAdapterAddress(adapter, address);
  } catch (...) {
    return false;
  }
}

// The mutex lets one thread at a time load the library. A failed load leaves the entry null, so
// the next call tries again. The address of AdapterAddress serves only to tell the loader which
// module to look beside.
DeviceFinderDialogEntry LoadedEntry() {
  static std::mutex mutex;
  static DeviceFinderDialogEntry entry = nullptr;
  std::lock_guard<std::mutex> lock(mutex);
  // The library stays loaded for the rest of the process.
  if (entry == nullptr)
    entry = reinterpret_cast<DeviceFinderDialogEntry>(qv::platform::LoadEntryBeside(
        reinterpret_cast<const void*>(&AdapterAddress), kDeviceFinderDialogLibrary, kDeviceFinderDialogEntryName));
  return entry;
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

// An entry from a test is taken first and runs even when no widgets are loaded. The context is a
// temporary that lives until the call returns, so the dialogs must not keep a reference to it.
// Every result but QV_RESULT_OK becomes false.
bool RunDeviceFinderDialog(QvDeviceFinder&, QvDeviceFinder::DeviceEntry& entry, void* ownerWindow) {
  DeviceFinderDialogEntry run = g_testEntry.load();
  if (run == nullptr && qv::platform::WidgetsLoaded()) run = LoadedEntry();
  if (run == nullptr) return false;
  return run(MakeDeviceFinderDialogContext(), entry, ownerWindow) == QV_RESULT_OK;
}
