/*
 * Fetches only the firmware version from the device info, passing null for the other fields; true
 * means success.
 */
#include "CompareFirmwareVersion.h"
#include "QvDevice.h"

bool ReadFirmwareVersion(QvDevice& device, uint8_t& major, uint8_t& minor) {
  return device.GetDeviceInfo(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, &major, &minor, nullptr) == 0;
}
