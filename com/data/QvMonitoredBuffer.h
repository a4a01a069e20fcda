#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "QvEvent.h"
#include "QvExport.h"
#include "QvResultEvent.h"
#include "QvSimpleBuffer.h"
#include "QvThread.h"

// A simple buffer whose thread reports progress: between StartMonitoring and
// StopMonitoring it signals the data-available event each time the record's
// size has grown.
class QV_EXPORT QvMonitoredBuffer : public QvSimpleBuffer, public QvThread {
 public:
  QvMonitoredBuffer(uint8_t* buffer, uint32_t size, uint32_t id);
  ~QvMonitoredBuffer() override;

  virtual QvResultEvent& GetDataAvailableEvent();
  virtual void StartMonitoring();
  virtual void StopMonitoring();

  bool IsMonitoring() const { return m_monitoring.load(); }

  static void* operator new(std::size_t size);
  static void operator delete(void* pointer) noexcept;

 protected:
  uint32_t Run() override;

 private:
  std::atomic<uint32_t> m_lastSize{0};
  std::atomic<bool> m_monitoring{false};
  QvEvent m_monitorEvent;
  QvResultEvent m_dataAvailable;
};
