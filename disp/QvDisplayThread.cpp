/*
 * Run passes the record's image queue to the display's Display call until a stop is asked for, and
 * idles in 10 ms steps while another sub-display has the focus. Finish ends a pending image wait
 * from outside by aborting the reads.
 */
#include "QvDisplayThread.h"

#include "QvDisplayEx.h"
#include "QvDisplayInfo.h"
#include "QvImageBuffer.h"
#include "QvResultCode.h"

QvDisplayThread::QvDisplayThread(QvDisplayEx& display, uint16_t index, QvDisplayInfo& record)
    : QvThread(PRIORITY_NORMAL), m_display(&display), m_index(index), m_record(&record) {}

// The thread uses this object's members, so it must have ended before they are destroyed.
QvDisplayThread::~QvDisplayThread() { Finish(); }

void QvDisplayThread::Finish() {
  // The stop comes before the abort, so that a thread released from its wait finds it and leaves
  // the loop.
  StopThread();
  QvImageBuffer* buffer = m_record->threadBuffer;
  if (buffer != nullptr) buffer->AbortRead();
  while (WaitUntilSignaled(10) == QV_RESULT_TIMEOUT) {
    if (buffer != nullptr) buffer->AbortRead();
  }
}

uint32_t QvDisplayThread::Run() {
  // Below the acquisition threads (best effort).
  SetPriority(PRIORITY_BELOW_NORMAL);
  QvPerfMonitor& monitor = m_record->performanceMonitor;
  monitor.Reset();
  monitor.StartContinuous();
  // The first image shown is one that arrives after the start.
  uint32_t flags = m_record->flags | QvDisplayEx::FLAG_WAIT;
  while (!IsStopping()) {
    if (m_display->IsFocusedOnSubDisplay() && m_display->GetFocusedSubDisplay() != m_index) {
      Sleep(10);
      continue;
    }
    QvImageBuffer* buffer = m_record->threadBuffer;
    if (buffer != nullptr) m_display->Display(*buffer, m_index, flags);
    // Read again after each pass, so changed flags apply from the next image and the forced wait
    // ends.
    flags = m_record->flags;
  }
  monitor.StopContinuous();
  return 0;
}
