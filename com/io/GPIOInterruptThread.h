#pragma once

// The device's interrupt callback thread: host PC interrupts are queued to
// it by the interrupt link's thread, and it calls the application's callback
// for each, one at a time and in order, so that the interrupt link's thread
// never runs application code.

#include <cstdint>
#include <deque>

#include "QvEvent.h"
#include "QvGate.h"
#include "QvSemaphore.h"
#include "QvThread.h"

class QvDevice;

class GPIOInterruptThread : public QvThread {
 public:
  explicit GPIOInterruptThread(QvDevice* device);
  ~GPIOInterruptThread() override;

  uint32_t Run() override;
  // Appends (value, status) and wakes the thread.
  void Queue(uint32_t value, uint32_t status);

 private:
  QvEvent m_stopEvent{true, false};
  QvSemaphore m_queueCount{0, 65535};
  QvGate m_queueGate;
  std::deque<uint32_t> m_queue;
  QvDevice* m_device;
};
