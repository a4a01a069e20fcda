#pragma once

// Thread priorities as nice values of the thread (never real-time
// scheduling): idle 19, lowest 10, below normal 5, normal 0, above normal -5,
// highest -10, time critical -15.

#include <cstdint>

namespace qv::utils {

// The nice value of a QvThread::Priority value (0..6).
int NiceOfPriority(int priority);
// The priority whose nice value is nearest to `nice` (real-time threads count
// as time critical).
int PriorityOfThread(uint32_t threadId);
// Sets the thread's nice value; 0, or the errno of the refusal. A process
// without the right to raise priorities keeps the thread as it is and gets 0:
// priorities are best effort.
int ApplyThreadPriority(uint32_t threadId, int priority);

}  // namespace qv::utils
