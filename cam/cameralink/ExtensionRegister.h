#pragma once

// The one register of a grabber extension: read and written on the grabber's
// device with flags 0; a failure's record is copied into the extension.

#include <cstdint>

class QvExtension;
class QvGrabber;

namespace qv::cam {

uint32_t ReadExtensionRegister(const QvExtension& extension, QvGrabber& grabber, uint32_t address, uint32_t& value);
uint32_t WriteExtensionRegister(const QvExtension& extension, QvGrabber& grabber, uint32_t address, uint32_t value);

// Bit `bit` of `value`.
inline bool Bit(uint32_t value, int bit) { return (value >> bit) & 1u; }

}  // namespace qv::cam
