#include "channel/QtWaitService.h"

#include <QCoreApplication>
#include <QThread>

QtWaitService::QtWaitService() {
  for (int i = 0; i < TIMER_COUNT; ++i) {
    QObject::connect(&timers_[static_cast<size_t>(i)], &QTimer::timeout,
                     [i] { CamControl::OnTimerTick(static_cast<Timer>(i)); });
  }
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
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QThread::msleep(1);
}

void QtWaitService::Sleep(uint32_t milliseconds) { QThread::msleep(milliseconds); }
