#pragma once

// A diagnostic run: a pool of n + 4 single-image buffers in ordinary memory
// and two threads. The diagnostic thread (time-critical, best effort: a nice
// value) keeps up to four grabs of channel 0 in flight through the
// application's grabber and hands each completed buffer to the processing
// thread, which classifies the image into the run's statistics and gives the
// buffer back. Built running; destroying it stops both threads and frees the
// buffers. Locks: the statistics gate (the page reads under it), the
// free-queue gate and the processing-queue gate; the processing thread takes
// the free-queue gate while holding the statistics gate, no thread takes the
// statistics gate while holding another one.

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "DiagnosticStatistics.h"
#include "QvEvent.h"
#include "QvGate.h"
#include "QvSemaphore.h"
#include "QvThread.h"

class QvGrabber;
class QvSimpleBuffer;

namespace tavrel {

class DiagnosticThread : public QvThread {
 public:
  // The page's side of a run; the processing thread's loop.
  class ProcessingThread : public QvThread {
   public:
    explicit ProcessingThread(DiagnosticThread& owner);
    ~ProcessingThread() override;
    uint32_t Run() override;

   private:
    DiagnosticThread* m_owner;
  };

  // Four grabs in flight at most.
  static constexpr uint32_t kGrabSlots = 4;

  // Starts both threads. Throws std::bad_alloc (before any thread runs)
  // when the n + 4 blocks of `imageSize` bytes cannot be had.
  DiagnosticThread(QvGrabber& grabber, uint32_t bufferCount, uint32_t imageSize);
  ~DiagnosticThread() override;
  DiagnosticThread(const DiagnosticThread&) = delete;
  DiagnosticThread& operator=(const DiagnosticThread&) = delete;

  uint32_t Run() override;

  // The statistics, read under the gate.
  QvGate& StatisticsGate() { return m_statisticsGate; }
  const DiagnosticStatistics& Statistics() const { return m_statistics; }
  uint32_t BufferCount() const { return static_cast<uint32_t>(m_buffers.size()); }
  // Buffers queued for the processing thread and not yet taken.
  size_t WaitingForProcessing();

 private:
  // One pass's grab on a free slot.
  void StartGrab();
  // The processing thread's work on one buffer.
  void Process(QvSimpleBuffer& buffer);

  QvGate m_statisticsGate;
  DiagnosticStatistics m_statistics;
  QvGrabber* m_grabber;
  QvEvent m_stop{false, false};
  QvSemaphore m_grabSlots{kGrabSlots, kGrabSlots};
  QvGate m_freeGate;
  std::deque<QvSimpleBuffer*> m_free;
  std::deque<QvSimpleBuffer*> m_pending;
  std::deque<QvSimpleBuffer*> m_processing;
  QvGate m_processingGate;
  std::unique_ptr<QvSemaphore> m_processingCount;
  std::unique_ptr<ProcessingThread> m_processingThread;
  // The buffers and their memory, owned for the run's life.
  std::vector<std::unique_ptr<uint8_t[]>> m_memory;
  std::vector<std::unique_ptr<QvSimpleBuffer>> m_buffers;
};

}  // namespace tavrel
