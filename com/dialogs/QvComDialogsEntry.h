#pragma once

// The one exported entry of libQvComDialogs.so, which QvComLib's
// SelectDevice finds by name (DeviceFinderDialogEntry.h): runs the "Network
// Device Finder" modally through the UI services and hands out the chosen
// way to a device. 25 without a QApplication on the calling thread, when the
// dialog ends other than with OK, or when it goes away with its owner.

#include <cstdint>

#include "DeviceFinderDialogEntry.h"
#include "QvExport.h"

extern "C" QV_EXPORT uint32_t QvComDialogsSelectDevice(const DeviceFinderDialogContext& context,
                                                       QvDeviceFinder::DeviceEntry& entry, void* ownerWindow);
