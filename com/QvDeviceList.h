#pragma once

// The process-wide list of existing devices, in order of construction. Every
// QvDevice is in it from its construction to its destruction. Devices may be
// made and destroyed on several threads: the list has a lock of its own.

#include <cstdint>

#include "QvExport.h"

class QvDevice;

class QV_EXPORT QvDeviceList {
 public:
  // 0 and the device's position, or 25.
  static uint32_t FindDevice(QvDevice& device, uint16_t& index);
  static uint16_t GetDeviceCount();
  // The caller keeps the index below the count.
  static QvDevice& GetDevice(uint16_t index);

  // Called by the QvDevice constructor and destructor: 18 when the device is
  // listed already / 25 when it is not listed, else 0.
  static uint32_t AddDevice(QvDevice* device);
  static uint32_t RemoveDevice(QvDevice* device);
};
