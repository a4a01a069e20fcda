#pragma once

#include <cstdint>

// A deadline on the system clock, kept in 100-ns units. The clock is a plain
// function so that the receiver's tests can run it by hand.
class Timeout {
 public:
  using Clock = uint64_t (*)();

  // The system clock in 100-ns units (monotonic).
  static uint64_t SystemTime();

  explicit Timeout(Clock clock = &Timeout::SystemTime);

  void SetClock(Clock clock) { m_clock = clock; }
  // Stores the duration without starting the timer.
  void SetDuration(uint32_t milliseconds) { m_duration = static_cast<uint64_t>(milliseconds) * 10000u; }
  // deadline = now + duration
  void Restart() { m_deadline = m_clock() + m_duration; }
  bool IsExpired() const { return m_clock() >= m_deadline; }
  // Whole milliseconds left (from the low 32 bits of the difference), 0 when past.
  uint32_t GetRemaining() const;

 private:
  Clock m_clock;
  uint64_t m_duration = 0;
  uint64_t m_deadline = 0;
};
