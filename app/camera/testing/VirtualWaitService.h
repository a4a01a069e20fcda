#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "channel/WaitService.h"

// Test equipment: the wait service on a virtual clock. Each DoEvents moves
// the clock by a step (1 ms unless set) and ticks the timers that are due;
// Sleep moves it without ticking. An action can run inside the n-th
// DoEvents, before the timers tick, and a hook after each one, so a test can
// start other work while a wait yields or move a peer's clock along. It
// installs itself while it lives. One test thread.
class VirtualWaitService : public WaitService {
 public:
  explicit VirtualWaitService(int32_t stepMs = 1);
  ~VirtualWaitService() override;

  void SetTimer(Timer timer, int32_t intervalMs, bool enabled) override;
  void DoEvents() override;
  void Sleep(uint32_t milliseconds) override;
  // A camera exchange runs on its thread while this is set.
  bool CallInFlight() const override { return callInFlight; }
  bool callInFlight = false;

  int64_t NowMs() const { return now_; }
  int DoEventsCount() const { return doEvents_; }
  const std::vector<uint32_t>& Sleeps() const { return sleeps_; }
  bool TimerEnabled(Timer timer) const { return timers_[timer].enabled; }
  int32_t TimerInterval(Timer timer) const { return timers_[timer].interval; }

  // Runs `action` inside DoEvents number n (1 = the first).
  void AtDoEvents(int n, std::function<void()> action) { actions_[n] = std::move(action); }
  // Runs `action` once, inside the first DoEvents in which `condition` holds.
  void WhenDoEvents(std::function<bool()> condition, std::function<void()> action) {
    whenCondition_ = std::move(condition);
    whenAction_ = std::move(action);
  }
  // Runs after every DoEvents and Sleep with the clock's new time.
  void OnClockMoved(std::function<void(int64_t nowMs)> hook) { hook_ = std::move(hook); }
  // A peer's clock that moves on its own (a camera's reads wait on it): the
  // service takes its time first whenever it is ahead, at every SetTimer,
  // DoEvents and Sleep.
  void FollowClock(std::function<int64_t()> nowMs) { follow_ = std::move(nowMs); }

 private:
  struct State {
    bool enabled = false;
    int32_t interval = 0;
    int64_t due = 0;
  };
  int32_t step_;
  int64_t now_ = 0;
  int doEvents_ = 0;
  std::vector<uint32_t> sleeps_;
  State timers_[TIMER_COUNT];
  std::map<int, std::function<void()>> actions_;
  std::function<void(int64_t)> hook_;
  std::function<int64_t()> follow_;
  std::function<bool()> whenCondition_;
  std::function<void()> whenAction_;

  void CatchUp() {
    if (follow_ && follow_() > now_) now_ = follow_();
  }
};
