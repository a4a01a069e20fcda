#pragma once

// The device's interrupt callback thread: host PC interrupts are queued to
// it by the interrupt link's thread, and it hands each to the device, which
// calls the application's callback, one at a time and in order, so that the
// interrupt link's thread never runs application code.

#include <cstdint>
#include <deque>
#include <functional>

#include "QvEvent.h"
#include "QvGate.h"
#include "QvSemaphore.h"
#include "QvThread.h"

class GPIOInterruptThread : public QvThread {
 public:
  // Called on the thread with each queued (value, status); what it throws is
  // dropped.
  using Delivery = std::function<void(uint32_t value, uint32_t status)>;

  explicit GPIOInterruptThread(Delivery deliver);
  ~GPIOInterruptThread() override;

  uint32_t Run() override;
  // Appends (value, status) and wakes the thread.
  void Queue(uint32_t value, uint32_t status);

 private:
  QvEvent m_stopEvent{true, false};
  QvSemaphore m_queueCount{0, 65535};
  QvGate m_queueGate;
  std::deque<uint32_t> m_queue;
  Delivery m_deliver;
};
