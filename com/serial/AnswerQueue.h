#pragma once

// A first-in first-out queue of what a device port received, filled by one
// thread (the interrupt link's) and drained by others. A counting semaphore
// holds one unit per element, so a pop waits without holding the gate and
// never finds the queue empty once its wait succeeded.

#include <cstdint>
#include <deque>

#include "QvGate.h"
#include "QvSemaphore.h"

template <typename T>
class AnswerQueue {
 public:
  static constexpr uint32_t MAXIMUM_COUNT = 2147483647;

  AnswerQueue() : m_count(0, MAXIMUM_COUNT) {}
  AnswerQueue(const AnswerQueue&) = delete;
  AnswerQueue& operator=(const AnswerQueue&) = delete;

  void Push(const T& item) {
    m_gate.Enter();
    m_items.push_back(item);
    m_gate.Leave();
    m_count.Release(1);
  }

  void Push(const T* items, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) Push(items[i]);
  }

  // Waits up to `milliseconds` for an element; the wait's code when none
  // came (30 on time-out), else 0 with the oldest element in `item`.
  uint32_t Pop(T& item, uint32_t milliseconds) {
    const uint32_t result = m_count.WaitUntilSignaled(milliseconds);
    if (result != 0) return result;
    m_gate.Enter();
    item = m_items.front();
    m_items.pop_front();
    m_gate.Leave();
    return 0;
  }

  uint32_t Size() {
    m_gate.Enter();
    const uint32_t size = static_cast<uint32_t>(m_items.size());
    m_gate.Leave();
    return size;
  }

 private:
  std::deque<T> m_items;
  QvSemaphore m_count;
  QvGate m_gate;
};
