#pragma once

// Base class of every worker thread: a derived class puts its loop into Run,
// which runs on a new system thread from StartThread on. The object is a
// QvSynchro whose wait ends when the thread has ended. StopThread only asks:
// the body polls IsStopping() and returns. The owner stops a thread in its own
// destructor: StopThread, wake the body (signal its stop event, release its
// semaphore), WaitUntilSignaled, and only then let its members go.
//
// Threads may suspend only themselves (SuspendThread on their own object);
// another thread resumes them, and resuming a thread that is not suspended
// fails. Priorities are applied as nice values, as far as the process may.

#include <atomic>
#include <cstdint>
#include <memory>

#include <pthread.h>

#include "QvExport.h"
#include "QvSynchro.h"

namespace qv::sync {
struct ThreadControl;
}

class QV_EXPORT QvThread : public QvSynchro {
 public:
  enum Priority : int {
    PRIORITY_LOWEST = 0,
    PRIORITY_BELOW_NORMAL = 1,
    PRIORITY_IDLE = 2,
    PRIORITY_NORMAL = 3,
    PRIORITY_ABOVE_NORMAL = 4,
    PRIORITY_HIGHEST = 5,
    PRIORITY_TIME_CRITICAL = 6,
  };

  explicit QvThread(const Priority& priority = PRIORITY_NORMAL);
  // Waits for the end of the thread (without asking it to stop).
  ~QvThread() override;

  // Starts the thread at normal priority; returns 0 once it runs (after a
  // probe of 10 ms). Refused while a previous thread of the object still runs.
  virtual uint32_t StartThread();
  // Sets the stopping flag of a living thread and returns 0 at once; 29 when
  // there is no living thread.
  virtual uint32_t StopThread();
  // Suspends the calling thread, which must be the object's own thread, until
  // ResumeThread; suspending another thread is refused (29). 0 without thread.
  virtual uint32_t SuspendThread();
  // Resumes the suspended thread; 29 when it is not suspended. 0 without thread.
  virtual uint32_t ResumeThread();
  virtual bool IsRunning() const;
  virtual bool IsStopping() const;
  virtual uint32_t SetPriority(const Priority& priority);
  virtual Priority GetPriority() const;
  virtual uint32_t GetThreadID() const;
  // The body of the thread; its result is the thread's exit code.
  virtual uint32_t Run() = 0;

  uint32_t GetExitCode() const;

  static void* GetCurrentThreadHandle();
  static uint32_t GetCurrentThreadID();
  static void Sleep(uint32_t milliseconds);

 protected:
  QvThread(const Priority& priority, bool running, uint32_t threadId);

  // The control block of the thread the object stands for.
  std::shared_ptr<qv::sync::ThreadControl> m_control;

 private:
  static void* ThreadEntry(void* object);
  void ExecuteRun();

  std::atomic<Priority> m_priority;
  std::atomic<bool> m_running;
  std::atomic<bool> m_stopping;
  std::atomic<uint32_t> m_threadId;
  pthread_t m_thread{};
  bool m_joinable = false;
};
