/*
 * Pairs an event with a result code that the signalling side stores and the waiting side reads
 * back. A wait goes to the base event first and looks at the result only afterwards. While a file
 * is bound, the result is read afresh from the status word or from errno.
 */
#include "QvResultEvent.h"

#include <cerrno>

#include "QvResultCode.h"
#include "SyncObject.h"

QvResultEvent::QvResultEvent(bool manualReset, bool initialState)
    : QvEvent(manualReset, initialState), m_result(initialState ? QV_RESULT_OK : QV_RESULT_INTERNAL_ERROR) {}

QvResultEvent::~QvResultEvent() = default;

uint32_t QvResultEvent::WaitUntilSignaled(uint32_t milliseconds) { return WaitForResult(milliseconds); }

uint32_t QvResultEvent::WaitUntilSignaled() { return WaitForResult(qv::sync::kInfinite); }

uint32_t QvResultEvent::WaitForResult(uint32_t milliseconds) {
  // A leftover errno would otherwise pass for the operation's error when no status word was given.
  errno = 0;
  uint32_t waited = QvEvent::WaitUntilSignaled(milliseconds);
  if (IsBound()) {
    RefreshResult();
  }
  if (waited != QV_RESULT_OK) {
    return waited;
  }
  uint32_t result = m_result.load();
  if (result != QV_RESULT_OK) {
    return SetErrorInfo("Error", result, __FILE__, __LINE__, 0);
  }
  return QV_RESULT_OK;
}

void QvResultEvent::RefreshResult() const {
  uint32_t* word = m_resultWord.load();
  m_result = word ? *word : static_cast<uint32_t>(errno);
}

void* QvResultEvent::GetOverlapped(void* file) { return QvEvent::GetOverlapped(file); }

void* QvResultEvent::GetOverlapped(void* file, uint32_t* resultWord) {
  // The word is read again by later waits, so it must stay valid until Reset, Signal or Pulse
  // drops the pointer.
  void* overlapped = QvResultEvent::GetOverlapped(file);
  m_resultWord = resultWord;
  return overlapped;
}

uint32_t QvResultEvent::Reset() {
  m_result = QV_RESULT_INTERNAL_ERROR;
  m_resultWord = nullptr;
  return QvEvent::Reset();
}

uint32_t QvResultEvent::Signal(uint32_t result) {
  m_resultWord = nullptr;
  // Stored before the base event is signalled, so a woken waiter finds the new result.
  m_result = result;
  return QvEvent::Signal();
}

uint32_t QvResultEvent::Pulse(uint32_t result) {
  m_resultWord = nullptr;
  m_result = result;
  return QvEvent::Pulse();
}

uint32_t QvResultEvent::Abort() { return Signal(QV_RESULT_ABORTED); }

uint32_t QvResultEvent::GetResult() const {
  if (IsBound()) {
    RefreshResult();
  }
  return m_result.load();
}
