/*
 * Runs a thread that compares the record's size with the last one seen and signals an event when
 * they differ. StartMonitoring opens the event the thread waits on, and StopMonitoring closes it.
 */
#include "QvMonitoredBuffer.h"

#include "DataHeap.h"
#include "QvResultCode.h"

QvMonitoredBuffer::QvMonitoredBuffer(uint8_t* buffer, uint32_t size, uint32_t id)
    : QvSimpleBuffer(buffer, size, id),
      QvThread(QvThread::PRIORITY_NORMAL),
      m_monitorEvent(true, false),
      m_dataAvailable(false, false) {
  StartThread();
}

QvMonitoredBuffer::~QvMonitoredBuffer() {
  // The stop is requested before the thread is woken, so Run sees it and leaves; the wait then
  // keeps the members alive until the thread has ended.
  StopThread();
  m_monitorEvent.Signal();
  QvThread::WaitUntilSignaled();
}

QvResultEvent& QvMonitoredBuffer::GetDataAvailableEvent() { return m_dataAvailable; }

void QvMonitoredBuffer::StartMonitoring() {
  m_monitoring.store(true);
  // The old size and signal are cleared before the thread is let go, so it compares from 0.
  m_sharedMemory.Reset();
  m_lastSize.store(0);
  m_dataAvailable.Reset();
  m_monitorEvent.Signal();
}

void QvMonitoredBuffer::StopMonitoring() {
  m_monitorEvent.Reset();
  m_monitoring.store(false);
}

uint32_t QvMonitoredBuffer::Run() {
  while (m_monitorEvent.WaitUntilSignaled() == QV_RESULT_OK && !IsStopping()) {
    uint32_t size = m_sharedMemory.GetSize();
    // An unchanged size is looked at again after 10 ms.
    if (size == m_lastSize.load()) {
      QvThread::Sleep(10);
    } else {
      m_lastSize.store(size);
      m_dataAvailable.Signal(QV_RESULT_OK);
    }
  }
  m_dataAvailable.Reset();
  return 0;
}

void* QvMonitoredBuffer::operator new(std::size_t size) { return qv::data::HeapAllocate(size); }
void QvMonitoredBuffer::operator delete(void* pointer) noexcept { qv::data::HeapFree(pointer); }
