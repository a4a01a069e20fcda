/*
 * Converts between priority numbers and nice values through one table. A priority must be 0 to 6,
 * because it indexes the table directly.
 */
#include "ThreadPriority.h"

#include <sched.h>
#include <sys/resource.h>

#include <cerrno>

namespace qv::utils {

namespace {

// Indexed by QvThread::Priority.
constexpr int kNice[7] = {10, 5, 19, 0, -5, -10, -15};

}  // namespace

int NiceOfPriority(int priority) { return kNice[priority]; }

int PriorityOfThread(uint32_t threadId) {
  int policy = sched_getscheduler(static_cast<pid_t>(threadId));
  if (policy == SCHED_FIFO || policy == SCHED_RR) {
    return 6;
  }
  // A nice value of -1 is legal, so only errno, cleared beforehand, marks a failure, which counts
  // as normal priority.
  errno = 0;
  int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(threadId));
  if (nice == -1 && errno != 0) {
    return 3;
  }
  int best = 3;
  // Nice 7 lies 3 from entry 0 and 2 from entry 1, so the result is 1.
  for (int priority = 0; priority < 7; ++priority) {
    int distance = nice - kNice[priority];
    int bestDistance = nice - kNice[best];
    if ((distance < 0 ? -distance : distance) < (bestDistance < 0 ? -bestDistance : bestDistance)) {
      best = priority;
    }
  }
  return best;
}

int ApplyThreadPriority(uint32_t threadId, int priority) {
  if (setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), kNice[priority]) == 0) {
    return 0;
  }
  int error = errno;
  return (error == EPERM || error == EACCES) ? 0 : error;
}

}  // namespace qv::utils
