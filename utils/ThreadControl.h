#pragma once

// The control block of one thread: its id, the event that is set when it ends
// (the wait handle of a QvThread or QvCurrentThread), its exit code, and its
// suspension. Only a thread itself can be suspended (it parks until another
// thread resumes it); a resume of a thread that is not suspended fails.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>

#include "SyncObject.h"

namespace qv::sync {

struct ThreadControl {
  ThreadControl();

  // Parks the calling thread, which must be this block's thread, until Resume.
  void Suspend();
  // False when the thread is not suspended.
  bool Resume();
  // The thread has published its id (called by the thread).
  void MarkStarted();
  // Waits until MarkStarted.
  void WaitStarted();

  std::atomic<uint32_t> threadId{0};
  std::atomic<uint32_t> exitCode{0};
  std::shared_ptr<EventObject> end;

 private:
  // Under the core mutex.
  bool m_started = false;
  bool m_suspended = false;
  std::condition_variable m_changed;
};

// The control block of the calling thread; made on first use for threads
// that were not started by a QvThread.
std::shared_ptr<ThreadControl> CurrentThreadControl();
// Makes `control` the calling thread's block (by a QvThread's new thread).
void AdoptThreadControl(const std::shared_ptr<ThreadControl>& control);

}  // namespace qv::sync
