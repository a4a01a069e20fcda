/*
 * Passes GPIO reads and single-bit writes straight to the device, keeping no copy of the bits.
 */
#include "QvGPIOControlPage.h"

#include "QvCameraInterface.h"
#include "QvDevice.h"
#include "QvGrabber.h"

QvGPIOControlPage::QvGPIOControlPage(QvCameraInterface* camera)
    : QvPropertyPage(TEMPLATE_ID, "GPIO Control Bits", camera) {}

bool QvGPIOControlPage::Read(uint16_t& controlBits, uint16_t& inputs) const {
  return GetCamera()->GetGrabber().GetDevice().ReadGPIO(controlBits, inputs) == 0;
}

// Bit 5 gives the mask 0x0020, passed first to set or second to clear. Returns the device's
// result, where 0 is success, unlike Read.
uint32_t QvGPIOControlPage::WriteBit(int bit, bool checked, bool broadcast) const {
  const auto mask = static_cast<uint16_t>(1u << bit);
  QvDevice& device = GetCamera()->GetGrabber().GetDevice();
  return checked ? device.WriteGPIO(mask, 0, broadcast) : device.WriteGPIO(0, mask, broadcast);
}
