/*
 * Values travel as pairs in one deque: Queue appends a pair under the gate, then releases the
 * semaphore once, and Run takes one pair off per semaphore count.
 */
#include "GPIOInterruptThread.h"

#include <utility>

GPIOInterruptThread::GPIOInterruptThread(Delivery deliver) : QvThread(PRIORITY_NORMAL), m_deliver(std::move(deliver)) {
  StartThread();
}

GPIOInterruptThread::~GPIOInterruptThread() {
  StopThread();
  m_stopEvent.Signal();
  // Run must have returned before the members it uses are destroyed.
  WaitUntilSignaled();
}

void GPIOInterruptThread::Queue(uint32_t value, uint32_t status) {
  m_queueGate.Enter();
  m_queue.push_back(value);
  m_queue.push_back(status);
  m_queueGate.Leave();
  m_queueCount.Release(1);
}

uint32_t GPIOInterruptThread::Run() {
  SetPriority(PRIORITY_HIGHEST);
  QvSynchro::Vector objects;
  objects.AddSynchro(m_stopEvent);
  objects.AddSynchro(m_queueCount);
  for (;;) {
    const uint32_t r = QvSynchro::WaitUntilSignaled(objects, false);
    // Index 1 is the semaphore; the stop event or any other result ends the thread, leaving queued
    // pairs undelivered.
    if (r != QvSynchro::OBJECT_0 + 1) return 0;
    m_queueGate.Enter();
    if (m_queue.size() >= 2) {
      const uint32_t value = m_queue.front();
      m_queue.pop_front();
      const uint32_t status = m_queue.front();
      m_queue.pop_front();
      try {
        m_deliver(value, status);
      } catch (...) {
      }
    }
    m_queueGate.Leave();
  }
}
