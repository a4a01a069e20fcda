#pragma once

#include <QTimer>
#include <array>

#include "channel/WaitService.h"

// The program's wait service: the main window's timers as QTimers, whose
// ticks the Qt event loop delivers, DoEvents as one pass of that loop, and
// Sleep as a sleep of the whole thread (no event is handled meanwhile).
// Made and used on the user-interface thread, with a QCoreApplication.
class QtWaitService : public WaitService {
 public:
  QtWaitService();
  void SetTimer(Timer timer, int32_t intervalMs, bool enabled) override;
  void DoEvents() override;
  void Sleep(uint32_t milliseconds) override;

 private:
  std::array<QTimer, TIMER_COUNT> timers_;
};
