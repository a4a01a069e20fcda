// Registers, configuration words, resets, I2C and callbacks of the device
// object against the emulated interface.

#include "DeviceFixture.h"
#include "QvResultCode.h"

namespace {}  // namespace
