#pragma once

// An event that carries a result from the signalling side to the waiting
// side: Signal(result), Pulse(result) and Abort (result 1) set it, and a wait
// returns it (storing "Error" with the result as code when it is not 0). The
// result is 17 while the event has not been signalled. For an asynchronous
// operation bound through GetOverlapped, the result is the status word the
// operation leaves (when one was given) or its system error.

#include <atomic>
#include <cstdint>

#include "QvEvent.h"
#include "QvExport.h"

class QV_EXPORT QvResultEvent : public QvEvent {
 public:
  QvResultEvent(bool manualReset, bool initialState);
  ~QvResultEvent() override;

  using QvEvent::Pulse;
  using QvEvent::Signal;
  using QvEvent::WaitUntilSignaled;
  uint32_t WaitUntilSignaled(uint32_t milliseconds) override;
  uint32_t WaitUntilSignaled() override;
  void* GetOverlapped(void* file) override;
  uint32_t Reset() override;

  // As GetOverlapped(file), then remembers the word in which the completing
  // operation leaves its status.
  virtual void* GetOverlapped(void* file, uint32_t* resultWord);
  virtual uint32_t Signal(uint32_t result);
  virtual uint32_t Pulse(uint32_t result);
  // Signal(1): waiters see QV_RESULT_ABORTED.
  virtual uint32_t Abort();

  // The result; with a bound file it is first refreshed from the status word
  // or the calling thread's errno.
  uint32_t GetResult() const;

 private:
  uint32_t WaitForResult(uint32_t milliseconds);
  void RefreshResult() const;

  mutable std::atomic<uint32_t> m_result;
  std::atomic<uint32_t*> m_resultWord{nullptr};
};
