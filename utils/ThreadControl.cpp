#include "ThreadControl.h"

#include "ThreadId.h"

namespace qv::sync {

ThreadControl::ThreadControl() : end(std::make_shared<EventObject>(true, false)) {}

void ThreadControl::Suspend() {
  std::unique_lock<std::mutex> lock(CoreMutex());
  m_suspended = true;
  m_changed.wait(lock, [this] { return !m_suspended; });
}

// The thread is woken once the core mutex is free again: woken while the
// waker still held it, it would wake only to sleep on the mutex.
bool ThreadControl::Resume() {
  {
    std::lock_guard<std::mutex> lock(CoreMutex());
    if (!m_suspended) {
      return false;
    }
    m_suspended = false;
  }
  m_changed.notify_all();
  return true;
}

void ThreadControl::MarkStarted() {
  {
    std::lock_guard<std::mutex> lock(CoreMutex());
    m_started = true;
  }
  m_changed.notify_all();
}

void ThreadControl::WaitStarted() {
  std::unique_lock<std::mutex> lock(CoreMutex());
  m_changed.wait(lock, [this] { return m_started; });
}

std::shared_ptr<ThreadControl> CurrentThreadControl() {
  ThreadRecord& record = CurrentThreadRecord();
  if (!record.control) {
    record.control = std::make_shared<ThreadControl>();
    record.control->threadId = record.threadId;
  }
  return record.control;
}

void AdoptThreadControl(const std::shared_ptr<ThreadControl>& control) {
  ThreadRecord& record = CurrentThreadRecord();
  control->threadId = record.threadId;
  record.control = control;
}

}  // namespace qv::sync
