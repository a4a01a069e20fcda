/*
 * Queues and clears timestamp triggers on the camera's device and collects the state the page
 * shows, each call reaching the device through the camera's grabber. When Add or Clear gets a
 * nonzero result, it reads the device's error info at once and returns it as text.
 */
#include "QvTimestampTriggersPage.h"

#include "QvCameraInterface.h"
#include "QvDevice.h"
#include "QvErrorInfo.h"
#include "QvGrabber.h"
#include "QvResultCode.h"

QvTimestampTriggersPage::QvTimestampTriggersPage(QvCameraInterface* camera)
    : QvPropertyPage(TEMPLATE_ID, "Timestamp Triggers", camera) {}

uint16_t QvTimestampTriggersPage::Mask() const {
  // A nonzero box counts as one whatever its value, so boxes {1, 0, 5, 0} give 1 + 4 = 5.
  return static_cast<uint16_t>((m_mask[0] != 0) + 2 * (m_mask[1] != 0) + 4 * (m_mask[2] != 0) + 8 * (m_mask[3] != 0));
}

std::string QvTimestampTriggersPage::DeviceError() const {
  QvErrorInfo error;
  GetCamera()->GetGrabber().GetDevice().GetErrorInfo(&error);
  return std::string(TavrelStatusMessage(error.ResultCode)) + ": " + error.Message;
}

std::string QvTimestampTriggersPage::Add() {
  QvDevice& device = GetCamera()->GetGrabber().GetDevice();
  if (device.SetTimestampTrigger(Mask(), static_cast<uint8_t>(m_counterSelect), m_value) == 0) return {};
  return DeviceError();
}

std::string QvTimestampTriggersPage::Clear() {
  if (GetCamera()->GetGrabber().GetDevice().ClearTimestampTriggers() == 0) return {};
  return DeviceError();
}

QvTimestampTriggersPage::Status QvTimestampTriggersPage::ReadStatus() const {
  QvDevice& device = GetCamera()->GetGrabber().GetDevice();
  Status status;
  status.fifoFull = device.IsTimestampTriggerFIFOFull();
  status.fifoEmpty = device.IsTimestampTriggerFIFOEmpty();
  status.timestampRead = device.GetTimestampCounterCurrentValue(status.timestamp) == 0;
  status.counterRead = device.GetCurrentCounterValue(0, status.counter) == 0;
  return status;
}

uint32_t QvTimestampTriggersPage::SpinValue(uint32_t value, int32_t change) {
  // The arithmetic is unsigned, so 0 with a positive change gives 4294967295.
  if (change > 0) return value - 1u;
  if (change < 0) return value + 1u;
  return value;
}
