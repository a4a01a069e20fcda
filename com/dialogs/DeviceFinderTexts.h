#pragma once

// The texts of the device finder: the device items (strings 3 to 6), the
// ways to a device (strings 7 to 9) with their images, the information text
// of the item under the mouse (strings 10 to 13), and the messages. Plain
// functions of a device entry, free of widgets.

#include <string>

#include "QvDeviceFinder.h"

class DeviceFinderTexts {
 public:
  static constexpr const char* COULD_NOT_ADD = "Could not add new entry";
  static constexpr const char* DRIVER_QUESTION =
      "You are selecting a connection through the High-Performance Driver\n"
      "without an assigned IP address!\n"
      "\n"
      "This mode is only recommended for direct connections from the host's network card to the device.\n"
      "\n"
      "If you are connected through a network it is HIGHLY recommended that\n"
      "you assign an IP address here.\n"
      "\n"
      "Assign an address now?";
  static constexpr const char* ONLY_VALUES_1_TO_254 = "Only values 1 to 254 are allowed in the IP address fields";
  static constexpr const char* CANNOT_SET_IP = "Cannot set IP on device";
  static constexpr const char* CANNOT_SET_NAME = "Cannot set name on device";

  // The tree's images: one per way (by access mode), and the device's.
  static constexpr int IMAGE_DRIVER = 0;
  static constexpr int IMAGE_NETWORK_ADAPTER = 1;
  static constexpr int IMAGE_FILTER_DRIVER = 2;
  static constexpr int IMAGE_DEVICE = 3;

  // "Device %s with IP address %s" and the like, by what is known.
  static std::string DeviceText(const QvDeviceFinder::DeviceEntry& entry);
  // "Network Adapter [%s]" and the like, with the adapter's identifier.
  static std::string WayText(const QvDeviceFinder::DeviceEntry& entry);
  static int WayImage(const QvDeviceFinder::DeviceEntry& entry);
  // "Version %u.%u, Device %u, Module %u.%u[, Vendor %u][, Multicasting %s]";
  // the vendor shows from 16 on.
  static std::string InformationText(const QvDeviceFinder::DeviceEntry& entry);
};
