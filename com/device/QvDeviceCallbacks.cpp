// The device's interrupt handler and its callbacks: host PC interrupts go
// through the GPIOInterruptThread to the status callback, the device-reset
// callback is raised by every establishment of the links.

#include <ctime>

#include "CommandHeader.h"
#include "GPIOInterruptThread.h"
#include "IntLink.h"
#include "QvDevice.h"
#include "QvGateHold.h"

// The context is the QvDevice that registered this handler, so the pointer must still be alive
// when an interrupt comes in. Kind 2 goes to the interrupt thread, and lower port kinds are
// handled here on the calling thread. False tells the caller that the kind is not one the device
// knows.
bool QvDevice::HandleInterrupt(void* context, uint32_t kind, const void* data, uint32_t count) {
  auto* device = static_cast<QvDevice*>(context);
  if (kind == 2) {
    uint32_t value, status;
    // The count is in 32-bit words. Two words mean 8 bytes, value first and status behind it, both
    // little-endian. With fewer, the host's time in seconds stands in for the value and the status
    // is 0.
    if (count >= 2) {
      const auto* bytes = static_cast<const uint8_t*>(data);
      value = GetLE32(bytes);
      status = GetLE32(bytes + 4);
    } else {
      value = static_cast<uint32_t>(std::time(nullptr));
      status = 0;
    }
    device->QueueInterrupt(value, status);
    return true;
  }
  if (kind >= IntLink::KIND_COUNT) return false;
  device->HandlePortInterrupt(kind, data, count);
  return true;
}

void QvDevice::QueueInterrupt(uint32_t value, uint32_t status) {
  // Without an interrupt thread the interrupt is dropped silently.
  if (m_interruptThread) m_interruptThread->Queue(value, status);
}

// The status callback takes precedence for host PC interrupts, and the plain entry of the same id
// is called when none is set. Without a function the result is 0.
uint32_t QvDevice::RaiseCallback(CallbackId id, uint32_t value, InterruptStatus status) {
  StatusCallback statusCallback = nullptr;
  void* statusContext = nullptr;
  if (id == CALLBACK_HOST_PC_INTERRUPT) {
    const DeviceCapabilityRecord record = GetCapabilities();
    statusCallback = reinterpret_cast<StatusCallback>(record.statusCallback);
    statusContext = record.statusCallbackContext;
  }
  if (statusCallback) return statusCallback(statusContext, CALLBACK_HOST_PC_INTERRUPT, value, status);
  // This check must stay ahead of the lookup, because m_callbacks has no slot for a higher id.
  if (id > CALLBACK_HOST_PC_INTERRUPT) return 0;
  CallbackEntry entry;
  {
    // The entry is copied under the lock and called after it is released, so a callback may
    // register or unregister without deadlocking on m_callbackMutex.
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    entry = m_callbacks[id];
  }
  if (entry.function) return entry.function(entry.context, id);
  return 0;
}

void QvDevice::RegisterCallback(CallbackId id, Callback function, void* context) {
  if (id > CALLBACK_HOST_PC_INTERRUPT) return;  // room for ids 0 and 1 only
  if (id == CALLBACK_HOST_PC_INTERRUPT) {
    // RaiseCallback prefers the status callback, so an old one left in the record would hide the
    // function registered here.
    Capabilities([](DeviceCapabilityRecord& r) {
      r.statusCallback = nullptr;
      r.statusCallbackContext = nullptr;
    });
  }
  std::lock_guard<std::mutex> lock(m_callbackMutex);
  m_callbacks[id].function = function;
  // A null function empties the slot, and its context goes with it.
  m_callbacks[id].context = function ? context : nullptr;
}

// The context acts as proof of ownership: an entry is removed when it was registered with the same
// context, otherwise it stays and the result is false. The gate is taken before the callback
// mutex, and this order must be kept.
bool QvDevice::UnregisterCallback(CallbackId id, void* context) {
  if (id > CALLBACK_HOST_PC_INTERRUPT) return false;
  QvGateHold hold(m_gate);
  std::lock_guard<std::mutex> lock(m_callbackMutex);
  if (m_callbacks[id].function == nullptr || m_callbacks[id].context != context) return false;
  m_callbacks[id] = CallbackEntry{};
  return true;
}

void QvDevice::RegisterCallback2(CallbackId id, StatusCallback function, void* context) {
  if (id <= CALLBACK_HOST_PC_INTERRUPT) {
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    // The plain entry of this id gives way to the status callback, so a later null status callback
    // does not bring the old function back.
    if (m_callbacks[id].function) m_callbacks[id] = CallbackEntry{};
  }
  // The one status callback always serves host PC interrupts.
  Capabilities([&](DeviceCapabilityRecord& r) {
    r.statusCallback = reinterpret_cast<void*>(function);
    r.statusCallbackContext = context;
  });
}

// Reading and clearing happen in one atomic step, so a change set between two calls is reported
// once and is not lost.
bool QvDevice::GetChangedStatus() { return m_statusChanged.exchange(false); }
