/*
 * Reads the steady clock in two resolutions and puts the calling thread to sleep.
 */
#include "Clock.h"

#include <chrono>
#include <thread>

namespace qv::platform {

uint32_t TickCount() {
  using namespace std::chrono;
  // The cast keeps the low 32 bits; unsigned differences stay right across one wrap: 5 -
  // 0xFFFFFFFB is 10.
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint64_t MonotonicMicroseconds() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

void SleepMilliseconds(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace qv::platform
