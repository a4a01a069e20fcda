/*
 * The clock now_ moves only when a caller yields or sleeps, after first catching up with a
 * followed peer, so waits pass without real time. DoEvents then runs its actions, the due timers
 * and the hook, in that order.
 */
#include "testing/VirtualWaitService.h"

VirtualWaitService::VirtualWaitService(int32_t stepMs) : step_(stepMs) { CamControl::InstallWaitService(this); }

VirtualWaitService::~VirtualWaitService() { CamControl::InstallWaitService(nullptr); }

void VirtualWaitService::SetTimer(Timer timer, int32_t intervalMs, bool enabled) {
  CatchUp();
  State& state = timers_[timer];
  state.interval = intervalMs;
  state.enabled = enabled && intervalMs > 0;
  if (state.enabled) state.due = now_ + intervalMs;
}

void VirtualWaitService::DoEvents() {
  ++doEvents_;
  CatchUp();
  now_ += step_;
  auto action = actions_.find(doEvents_);
  if (action != actions_.end()) {
    auto run = std::move(action->second);
    // Taken out before it runs, so the action can register others or re-enter DoEvents.
    actions_.erase(action);
    run();
  }
  if (whenCondition_ && whenCondition_()) {
    auto run = std::move(whenAction_);
    whenCondition_ = nullptr;
    whenAction_ = nullptr;
    run();
  }
  for (int i = 0; i < TIMER_COUNT; ++i) {
    State& state = timers_[i];
    if (!state.enabled || now_ < state.due) continue;
    // Set before the tick and counted from now, so missed intervals give one tick: due at 10 with
    // interval 10, reached at 35, the next is 45.
    state.due = now_ + state.interval;
    CamControl::OnTimerTick(static_cast<Timer>(i));
  }
  if (hook_) hook_(now_);
}

void VirtualWaitService::Sleep(uint32_t milliseconds) {
  sleeps_.push_back(milliseconds);
  CatchUp();
  now_ += milliseconds;
  if (hook_) hook_(now_);
}
