#pragma once

// The device finder dialogs live in a library of their own,
// libQvComDialogs.so, which links Qt; this library never does, so that
// headless users and programs with a Qt of their own stay free of it.
// SelectDevice loads the dialogs' library by name on first use (beside this
// library's file, then in the program's folder) and calls its one exported
// entry with what the dialogs need of this library. Without Qt's widgets in
// the process (so without a QApplication) the library is not loaded at all.

#include <cstdint>
#include <string>

#include "QvDeviceFinder.h"

// What the dialogs take from this library.
struct DeviceFinderDialogContext {
  std::string applicationName;  // "Tavrel Communication Library": box titles, the per-user values' application
  std::string registryKey;      // the per-user values' maker
  std::string helpFile;         // the library's help file
  // The host adapter's own IPv4 address (network order) for an access mode:
  // among the driver instances reached by device interface for MODE_DRV,
  // among the host network adapters otherwise. False when it is not found.
  bool (*adapterAddress)(uint32_t accessMode, const QvAdapterID& adapter, uint32_t& address) = nullptr;
};

// The entry: 0 with the chosen device in `entry`; 25 when no dialog could be
// shown or it ended other than with OK (the entry unchanged). Catches
// everything.
using DeviceFinderDialogEntry = uint32_t (*)(const DeviceFinderDialogContext& context,
                                             QvDeviceFinder::DeviceEntry& entry, void* ownerWindow);

inline constexpr const char* kDeviceFinderDialogLibrary = "libQvComDialogs.so";
inline constexpr const char* kDeviceFinderDialogEntryName = "QvComDialogsSelectDevice";

DeviceFinderDialogContext MakeDeviceFinderDialogContext();

// ==== test equipment ====
// A test that links the dialogs' objects into its own program hands their
// entry in here; SelectDevice then calls it instead of loading the library.
// Null, the default, loads the library. Inert unless a test sets it.
void SetDeviceFinderDialogEntry(DeviceFinderDialogEntry entry);
// ==== end test equipment ====
