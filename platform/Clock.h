#pragma once

#include <cstdint>

namespace qv::platform {

// Milliseconds since an arbitrary start, wrapping at 2^32 like a tick count.
uint32_t TickCount();

// Microseconds of a monotonic clock (for rates and time-outs finer than 1 ms).
uint64_t MonotonicMicroseconds();

void SleepMilliseconds(uint32_t milliseconds);

}  // namespace qv::platform
