/*
 * Runs due timers on the monotonic clock and passes each tick to OnTimerTick, which updates a
 * counter or flag in the camera state or runs a stored handler. Waits() picks the service that
 * callers use, an installed one or the built-in fallback. The handler table, the installed pointer
 * and the abandon check live in function-local statics, so they exist from their first use.
 * Nothing here locks them.
 */
#include "channel/WaitService.h"

#include <array>
#include <utility>

#include "AppState.h"
#include "CamState.h"
#include "Clock.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"
#include "vb/VbText.h"

void SteadyWaitService::SetTimer(Timer timer, int32_t intervalMs, bool enabled) {
  State& state = timers_[timer];
  state.interval = intervalMs;
  // An interval of zero or less leaves the timer off even when `enabled` is true.
  state.enabled = enabled && intervalMs > 0;
  if (state.enabled) state.due = qv::platform::MonotonicMicroseconds() + static_cast<uint64_t>(intervalMs) * 1000u;
}

void SteadyWaitService::DoEvents() {
  qv::platform::SleepMilliseconds(1);
  const uint64_t now = qv::platform::MonotonicMicroseconds();
  for (int i = 0; i < TIMER_COUNT; ++i) {
    State& state = timers_[i];
    if (!state.enabled || now < state.due) continue;
    // The next due time counts from now, so a 100 ms timer noticed 350 ms late ticks once and then
    // waits a full 100 ms. It is set before the tick so that a SetTimer call made by the handler
    // is not overwritten.
    state.due = now + static_cast<uint64_t>(state.interval) * 1000u;
    CamControl::OnTimerTick(static_cast<Timer>(i));
  }
}

void SteadyWaitService::Sleep(uint32_t milliseconds) { qv::platform::SleepMilliseconds(milliseconds); }

namespace CamControl {

namespace {

std::array<std::function<void()>, WaitService::TIMER_COUNT>& Handlers() {
  static std::array<std::function<void()>, WaitService::TIMER_COUNT> handlers;
  return handlers;
}

WaitService*& Installed() {
  static WaitService* service = nullptr;
  return service;
}

}  // namespace

WaitService& Waits() {
  static SteadyWaitService fallback;
  return Installed() != nullptr ? *Installed() : fallback;
}

void InstallWaitService(WaitService* service) { Installed() = service; }

namespace {

std::function<bool()>& AbandonCheck() {
  static std::function<bool()> check;
  return check;
}

}  // namespace

// The old check is kept here and put back by the destructor, so nested objects must end in reverse
// order of creation.
ExchangesAbandonedWhen::ExchangesAbandonedWhen(std::function<bool()> check)
    : previous_(std::exchange(AbandonCheck(), std::move(check))) {}

ExchangesAbandonedWhen::~ExchangesAbandonedWhen() { AbandonCheck() = std::move(previous_); }

// Calling an empty std::function throws, hence the test first.
bool ExchangeAbandonAsked() { return AbandonCheck() && AbandonCheck()(); }

void OnTimerTick(WaitService::Timer timer) {
  auto& cam = Cam();
  switch (timer) {
    case WaitService::TMR_RX:
      cam.gRxTimerTicks = static_cast<int16_t>(cam.gRxTimerTicks + 1);
      break;
    case WaitService::TMR_TEST_RX:
      ++cam.gTestRxTicks;
      break;
    case WaitService::TMR_SERIAL:
      cam.gSerialTimerFired = -1;
      break;
    default:
      if (timer >= 0 && timer < WaitService::TIMER_COUNT && Handlers()[timer]) {
        auto handler = Handlers()[timer];  // the handler may replace itself
        handler();
      }
      break;
  }
}

void SetTimerHandler(WaitService::Timer timer, std::function<void()> handler) {
  if (timer >= 0 && timer < WaitService::TIMER_COUNT) Handlers()[timer] = std::move(handler);
}

}  // namespace CamControl

namespace KGRAB {

void SleepLogged(int32_t milliseconds) {
  // Zero or a negative time skips the sleep, which also keeps a negative number from becoming a
  // huge unsigned one; the log line is written either way.
  if (milliseconds > 0) CamControl::Waits().Sleep(static_cast<uint32_t>(milliseconds));
  const int32_t category = (App().gLogFlags & LOG_GRAB) != 0 ? LOG_GRAB : 0;
  WriteLogEntry("Sleep(" + vb::Str(milliseconds) + ")", category);
}

}  // namespace KGRAB
