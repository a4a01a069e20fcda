/*
 * Carries the shown channel's trigger settings between the working copies and the slots, and
 * derives from the device's firmware version which controls are enabled. LoadChannel overwrites
 * the working copies without saving them, so on a channel change StoreWorkingCopies must run
 * first, while m_currentChannel still names the old channel. OnOK does that store itself before
 * the camera applies the page.
 */
#include "QvGrabberPage.h"

#include "CompareFirmwareVersion.h"
#include "QvCameraInterface.h"
#include "QvGrabber.h"

QvGrabberPage::QvGrabberPage(QvCameraInterface* camera) : QvPropertyPage(TEMPLATE_ID, "Grabber Settings", camera) {}

QvGrabberPage::FirmwareGates QvGrabberPage::GatesFor(bool known, uint8_t major, uint8_t minor) {
  FirmwareGates gates;
  // Returning early leaves every gate at its default, true. With a known version 3.15, waterLevel
  // is on while pixelSettings and sequenceId are off.
  if (!known) return gates;
  gates.sequenceId = CompareFirmwareVersion(major, minor, 3, 53) >= 0;
  gates.waterLevel = CompareFirmwareVersion(major, minor, 3, 14) >= 0;
  gates.pixelSettings = CompareFirmwareVersion(major, minor, 3, 16) >= 0;
  return gates;
}

QvGrabberPage::FirmwareGates QvGrabberPage::DeviceGates() const {
  uint8_t major = 0, minor = 0;
  const bool known = ReadFirmwareVersion(GetCamera()->GetGrabber().GetDevice(), major, minor);
  return GatesFor(known, major, minor);
}

void QvGrabberPage::LoadChannel(int32_t channel) {
  m_currentChannel = channel;
  // The modulo keeps the index inside the array: channel 17 uses slot 1, and -1 converts to
  // 4294967295 and uses slot 15.
  const ChannelSlot& slot = m_slots[static_cast<uint32_t>(channel) % MAX_CHANNELS];
  m_forceSingleShot = slot.forceSingleShot;
  m_framesToSkip = slot.framesToSkip;
  m_gpioTriggerable = slot.gpioTriggerable;
  m_autoRetrigger = slot.autoRetrigger;
  m_pipeCount = slot.pipeCount;
}

void QvGrabberPage::StoreWorkingCopies() {
  ChannelSlot& slot = m_slots[static_cast<uint32_t>(m_currentChannel) % MAX_CHANNELS];
  slot.forceSingleShot = m_forceSingleShot;
  slot.framesToSkip = m_framesToSkip;
  slot.gpioTriggerable = m_gpioTriggerable;
  slot.autoRetrigger = m_autoRetrigger;
  slot.pipeCount = m_pipeCount;
}

void QvGrabberPage::MarkModified(bool modified) {
  if (!m_initialised) return;
  SetModified(modified);
  m_modified = modified;
}

bool QvGrabberPage::IsModified() const { return m_modified; }

bool QvGrabberPage::OnOK() {
  StoreWorkingCopies();
  // On failure the page stays marked as modified, although the slot already holds the new values.
  if (GetCamera()->OnApply(this) != 0) return false;
  MarkModified(false);
  return true;
}
