#include "channel/QtWaitService.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <exception>
#include <thread>

#include "Clock.h"

QtWaitService::QtWaitService(Clock clock) : clock_(clock != nullptr ? clock : &qv::platform::MonotonicMicroseconds) {
  for (int i = 0; i < TIMER_COUNT; ++i) {
    // A coarse timer may tick up to 5 % early; waits that count ticks as
    // time-outs must not end before their interval.
    timers_[static_cast<size_t>(i)].setTimerType(Qt::PreciseTimer);
    QObject::connect(&timers_[static_cast<size_t>(i)], &QTimer::timeout,
                     [i] { CamControl::OnTimerTick(static_cast<Timer>(i)); });
  }
  wake_.setSingleShot(true);
  wake_.setTimerType(Qt::PreciseTimer);
  wake_.setInterval(WAIT_LIMIT_MS);
}

void QtWaitService::SetTimer(Timer timer, int32_t intervalMs, bool enabled) {
  QTimer& qtimer = timers_[static_cast<size_t>(timer)];
  qtimer.setInterval(intervalMs > 0 ? intervalMs : 0);
  if (enabled && intervalMs > 0) {
    qtimer.start();
  } else {
    qtimer.stop();
  }
}

void QtWaitService::DoEvents() {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (dispatcher == nullptr) return;
  if (lastPassIdle_ && clock_() - lastReturn_ < SPIN_MICROSECONDS) {
    // The caller waits: for the next event, or the wake-up. Whatever ended
    // the wait, a yield straight after it waits again.
    ++waitingPasses_;
    wake_.start();
    dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    wake_.stop();
  } else {
    lastPassIdle_ = !dispatcher->processEvents(QEventLoop::AllEvents);
  }
  lastReturn_ = clock_();
}

void QtWaitService::Sleep(uint32_t milliseconds) { QThread::msleep(milliseconds); }

// A call on its thread: the call's copy lives here, with the thread, for
// as long as the thread may run it.
struct QtWaitService::Call {
  std::function<void()> work;
  std::atomic<bool> done{false};
  std::exception_ptr failure;
  std::thread thread;

  void Join() {
    if (thread.joinable()) thread.join();
  }
};

QtWaitService::~QtWaitService() {
  if (last_) last_->Join();
  if (abandoned_) abandoned_->Join();
}

bool QtWaitService::AbandonedCallRuns() const {
  return abandoned_ != nullptr && !abandoned_->done.load(std::memory_order_acquire);
}

bool QtWaitService::CallInFlight() const {
  return AbandonedCallRuns() || (last_ != nullptr && !last_->done.load(std::memory_order_acquire));
}

bool QtWaitService::AwaitCall(const std::shared_ptr<Call>& call, bool abandonable) {
  while (!call->done.load(std::memory_order_acquire)) {
    if (abandonable && CamControl::ExchangeAbandonAsked()) return false;
    DoEvents();
    if (abandonable && CamControl::ExchangeAbandonAsked() && !call->done.load(std::memory_order_acquire)) {
      return false;
    }
  }
  call->Join();
  return true;
}

bool QtWaitService::RunBlocking(const std::function<void()>& call, bool abandonable) {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (dispatcher == nullptr) {
    call();
    return true;
  }
  // The camera has one channel: the call before this one ends first.
  if (last_) {
    const std::shared_ptr<Call> before = last_;
    if (!AwaitCall(before, abandonable)) return false;
    if (last_ == before) last_.reset();
    if (abandoned_ == before) abandoned_.reset();
  }
  auto running = std::make_shared<Call>();
  running->work = call;
  Call* const state = running.get();
  running->thread = std::thread([state, dispatcher] {
    try {
      state->work();
    } catch (...) {
      state->failure = std::current_exception();
    }
    state->done.store(true, std::memory_order_release);
    dispatcher->wakeUp();  // ends a pass that waits for the next event
  });
  last_ = running;
  if (!AwaitCall(running, abandonable)) {
    // Left to its thread: the next call waits for it, the service's end
    // joins it.
    abandoned_ = running;
    return false;
  }
  if (last_ == running) last_.reset();
  if (running->failure) std::rethrow_exception(running->failure);
  return true;
}
