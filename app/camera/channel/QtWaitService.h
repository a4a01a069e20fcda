#pragma once

#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "channel/WaitService.h"

// The program's wait service: the main window's timers as QTimers, whose
// ticks the Qt event loop delivers, DoEvents as one pass of that loop, and
// Sleep as a sleep of the whole thread (no event is handled meanwhile),
// RunBlocking as a call on a thread of its own awaited by DoEvents.
//
// A pass runs what is pending and returns at once: a yield between two
// steps of a loop (a frame shown, the next one grabbed) costs nothing when
// nothing waits. A caller that yields again straight after a pass that found
// nothing to do is waiting for something (a timer's tick, a flag that
// another handler sets, bytes on a port): that pass blocks until the next
// event comes, at most WAIT_LIMIT_MS, instead of spinning; so do the passes
// straight after it. Made and used on the user-interface thread, with a
// QCoreApplication.
class QtWaitService : public WaitService {
 public:
  // A yield this soon after the return of a pass that found nothing to do
  // waits for the next event.
  static constexpr uint64_t SPIN_MICROSECONDS = 200;
  // The longest a waiting pass blocks: what a wait polls may change without
  // an event (a flag of another thread, a port's bytes).
  static constexpr int WAIT_LIMIT_MS = 1;
  using Clock = uint64_t (*)();

  // `clock`: microseconds of a monotonic clock (tests give one of their
  // own); null: the system's.
  explicit QtWaitService(Clock clock = nullptr);
  void SetTimer(Timer timer, int32_t intervalMs, bool enabled) override;
  void DoEvents() override;
  void Sleep(uint32_t milliseconds) override;
  // The call on a thread of its own; the message loop runs (DoEvents) until
  // it has returned, or, abandonable, until the abandon check answers true.
  // A handler run meanwhile may run another such call: it waits for this
  // one first.
  bool RunBlocking(const std::function<void()>& call, bool abandonable = false) override;
  // Waits for a call left to its thread before the service goes.
  ~QtWaitService() override;

  // Passes that blocked for the next event, for tests and diagnostics.
  uint64_t WaitingPasses() const { return waitingPasses_; }
  // A call was given up and has not ended yet.
  bool AbandonedCallRuns() const;
  bool CallInFlight() const override;

 private:
  struct Call;
  // Lets the message loop run until the last call started has ended; false
  // when `abandonable` and the abandon check answered true first.
  bool AwaitCall(const std::shared_ptr<Call>& call, bool abandonable);

  std::shared_ptr<Call> last_;       // the last call started, until joined
  std::shared_ptr<Call> abandoned_;  // the last call given up, until joined

  std::array<QTimer, TIMER_COUNT> timers_;
  QTimer wake_;  // ends a waiting pass that no other event ends
  Clock clock_;
  bool lastPassIdle_ = false;
  uint64_t lastReturn_ = 0;
  uint64_t waitingPasses_ = 0;
};
