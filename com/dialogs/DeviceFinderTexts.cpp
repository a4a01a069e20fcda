/*
 * Builds the wording and image numbers from the fields of one entry, without state. An empty name
 * or address selects a shorter device text, the access mode selects the way's text and image, and
 * the information text grows by optional parts.
 */
#include "DeviceFinderTexts.h"

namespace {

std::string Number(unsigned value) { return std::to_string(value); }

}  // namespace

// The finder dialog puts ways with the same device text under one tree item, so a change of
// wording here also changes the grouping.
std::string DeviceFinderTexts::DeviceText(const QvDeviceFinder::DeviceEntry& entry) {
  const bool named = !entry.name.empty();
  const bool addressed = !entry.ipAddress.empty();
  if (named && addressed) return "Device " + entry.name + " with IP address " + entry.ipAddress;  // string 3
  if (named) return "Device " + entry.name;                                                       // string 5
  if (addressed) return "Device (" + entry.macAddress + ") with IP address " + entry.ipAddress;   // string 4
  return "Device (" + entry.macAddress + ")";                                                     // string 6
}

std::string DeviceFinderTexts::WayText(const QvDeviceFinder::DeviceEntry& entry) {
  const std::string& adapter = entry.adapterID.GetIdentifier();
  switch (entry.accessMode) {
    case QvConfig::MODE_DRV:
      return "High-Performance Driver [" + adapter + "]";  // string 7
    case QvConfig::MODE_FILTER:
      return "Filter Driver [" + adapter + "]";  // string 9
    default:
      return "Network Adapter [" + adapter + "]";  // string 8
  }
}

// The result indexes the dialog's image list, whose order must follow the IMAGE_ constants.
int DeviceFinderTexts::WayImage(const QvDeviceFinder::DeviceEntry& entry) {
  switch (entry.accessMode) {
    case QvConfig::MODE_DRV:
      return IMAGE_DRIVER;
    case QvConfig::MODE_FILTER:
      return IMAGE_FILTER_DRIVER;
    default:
      return IMAGE_NETWORK_ADAPTER;
  }
}

std::string DeviceFinderTexts::InformationText(const QvDeviceFinder::DeviceEntry& entry) {
  std::string text = "Version " + Number(entry.versionMajor) + "." + Number(entry.versionMinor) + ", Device " +
                     Number(entry.deviceID) + ", Module " + Number(entry.moduleID) + "." + Number(entry.subModuleID);
  // Vendor 15 adds nothing, 16 adds ", Vendor 16" before the multicast part.
  if (entry.vendorID >= 16) text += ", Vendor " + Number(entry.vendorID);                   // strings 12, 13
  if (!entry.multicastAddress.empty()) text += ", Multicasting " + entry.multicastAddress;  // strings 11, 13
  return text;
}
