#pragma once

// The process-wide list of existing devices, in order of construction. Every
// QvDevice is in it from its construction to its destruction. Devices may be
// made and destroyed on several threads: the list has a lock of its own.

#include <cstdint>
#include <string>

#include "QvExport.h"

class QvDevice;

class QV_EXPORT QvDeviceList {
 public:
  // 0 and the device's position, or 25.
  static uint32_t FindDevice(QvDevice& device, uint16_t& index);
  static uint16_t GetDeviceCount();
  // The caller keeps the index below the count.
  static QvDevice& GetDevice(uint16_t index);

  // ==== discovery: readable names from devices.xml (QvDeviceListInformation.cpp) ====
  // The names of a device, module and sub-module number: 0 (the sub-module
  // name empty when the module has no such sub-module), 25 when the file
  // cannot be loaded or the device or module is not in it.
  static uint32_t GetInformation(uint8_t device, uint8_t module, uint8_t subModule, std::string& deviceName,
                                 std::string& moduleName, std::string& subModuleName);
  // ==== end discovery ====

  // Called by the QvDevice constructor and destructor: 18 when the device is
  // listed already / 25 when it is not listed, else 0.
  static uint32_t AddDevice(QvDevice* device);
  static uint32_t RemoveDevice(QvDevice* device);
};
