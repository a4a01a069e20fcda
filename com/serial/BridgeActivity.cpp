#include "BridgeActivity.h"

#include <chrono>
#include <thread>

namespace {
thread_local BridgeActivity* t_current = nullptr;
}

BridgeActivity* BridgeActivity::Current() { return t_current; }

void BridgeActivity::SetCurrent(BridgeActivity* activity) { t_current = activity; }

bool BridgeActivity::WaitIdle(uint32_t milliseconds) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (m_busy.load()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
