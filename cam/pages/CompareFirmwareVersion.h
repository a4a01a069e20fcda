#pragma once

// Compares two firmware versions of the network video interface given as
// major and minor byte, by the value major + minor / 1000 (so 3.14 is major 3,
// minor 14 and lies below 3.52, and 3.2 reads as 3.002): -1 when the first is
// lower, 0 when equal, 1 when higher.

#include <cstdint>

#include "QvExport.h"

QV_EXPORT int CompareFirmwareVersion(uint8_t major1, uint8_t minor1, uint8_t major2, uint8_t minor2);

class QvDevice;

// The firmware version the device reports (GetDeviceInfo); false when it
// cannot be read.
QV_EXPORT bool ReadFirmwareVersion(QvDevice& device, uint8_t& major, uint8_t& minor);
