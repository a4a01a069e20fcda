/*
 * Guards an atomic flag with a mutex and condition variable.
 */
#include "RecEvent.h"

#include <chrono>

void RecEvent::Set() {
  if (state_.load()) {
    return;
  }
  // Changing the flag under the mutex keeps a waiter from testing it, missing the notification and
  // then sleeping.
  std::lock_guard<std::mutex> lock(mutex_);
  state_.store(true);
  changed_.notify_all();
}

void RecEvent::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  state_.store(false);
}

void RecEvent::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return state_.load(); });
}

bool RecEvent::WaitFor(uint32_t milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return state_.load(); });
}
