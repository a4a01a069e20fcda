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

void QtWaitService::RunBlocking(const std::function<void()>& call) {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (dispatcher == nullptr) {
    call();
    return;
  }
  std::atomic<bool> done{false};
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      call();
    } catch (...) {
      failure = std::current_exception();
    }
    done.store(true, std::memory_order_release);
    dispatcher->wakeUp();  // ends a pass that waits for the next event
  });
  while (!done.load(std::memory_order_acquire)) DoEvents();
  worker.join();
  if (failure) std::rethrow_exception(failure);
}
