/*
 * Gives nanoseconds either from an atomic counter moved by hand or from the monotonic clock,
 * measured since construction.
 */
#include "EmuCameraClock.h"

#include <thread>

namespace nvi {

EmuCameraClock::EmuCameraClock(Kind kind) : kind_(kind), origin_(std::chrono::steady_clock::now()) {}

int64_t EmuCameraClock::Now() const {
  if (IsVirtual()) return virtual_.load();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - origin_).count();
}

void EmuCameraClock::Advance(int64_t ns) {
  if (IsVirtual() && ns > 0) virtual_.fetch_add(ns);
}

void EmuCameraClock::AdvanceTo(int64_t t) {
  if (!IsVirtual()) return;
  int64_t now = virtual_.load();
  // A failed exchange reloads now, so the loop also ends when another thread has moved the clock
  // to t or beyond; time never runs back.
  while (t > now && !virtual_.compare_exchange_weak(now, t)) {
  }
}

void EmuCameraClock::WaitUntil(int64_t t) {
  if (IsVirtual()) {
    AdvanceTo(t);
    return;
  }
  const int64_t wait = t - Now();
  if (wait > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
}

}  // namespace nvi
