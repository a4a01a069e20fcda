#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// A manual-reset event: Set wakes every waiter and stays set until Reset.
// The state is also readable without the lock, so that a caller that finds
// it set skips the lock (the writer's hot path sets it on every block).
class RecEvent {
 public:
  explicit RecEvent(bool initiallySet = false) : state_(initiallySet) {}
  RecEvent(const RecEvent&) = delete;
  RecEvent& operator=(const RecEvent&) = delete;

  void Set();
  void Reset();
  bool IsSet() const { return state_.load(); }
  void Wait();
  // False when the time ran out before the event was set.
  bool WaitFor(uint32_t milliseconds);

 private:
  std::atomic<bool> state_;
  std::mutex mutex_;
  std::condition_variable changed_;
};
