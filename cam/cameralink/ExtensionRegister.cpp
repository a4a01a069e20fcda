/*
 * Passes single register accesses to the grabber's device and, when one fails, hands back what the
 * extension's SetErrorInfo returns for the device.
 */
#include "ExtensionRegister.h"

#include "QvDevice.h"
#include "QvExtension.h"
#include "QvGrabber.h"
#include "QvResultCode.h"

namespace qv::cam {

uint32_t ReadExtensionRegister(const QvExtension& extension, QvGrabber& grabber, uint32_t address, uint32_t& value) {
  QvDevice& device = grabber.GetDevice();
  // One register is read straight into the caller's variable, so use the value only after
  // QV_RESULT_OK.
  if (device.ReadRegisters(address, &value, 1, 0) != QV_RESULT_OK) return extension.SetErrorInfo(device);
  return QV_RESULT_OK;
}

uint32_t WriteExtensionRegister(const QvExtension& extension, QvGrabber& grabber, uint32_t address, uint32_t value) {
  QvDevice& device = grabber.GetDevice();
  if (device.WriteRegister(address, value, 0) != QV_RESULT_OK) return extension.SetErrorInfo(device);
  return QV_RESULT_OK;
}

}  // namespace qv::cam
