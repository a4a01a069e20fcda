/*
 * Measures a monotonic clock in 100-ns units against a stored deadline and gives whole
 * milliseconds left, 0 once it has passed.
 */
#include "Timeout.h"

#include <chrono>

uint64_t Timeout::SystemTime() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count() / 100);
}

Timeout::Timeout(Clock clock) : m_clock(clock) {}

uint32_t Timeout::GetRemaining() const {
  uint64_t now = m_clock();
  if (now >= m_deadline) return 0;
  return static_cast<uint32_t>(m_deadline - now) / 10000u;
}
