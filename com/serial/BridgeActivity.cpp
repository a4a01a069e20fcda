#include "BridgeActivity.h"

#include <chrono>
#include <thread>

namespace {
thread_local BridgeActivity* t_current = nullptr;
}

BridgeActivity* BridgeActivity::Current() { return t_current; }

void BridgeActivity::SetCurrent(BridgeActivity* activity) { t_current = activity; }

void BridgeActivity::WaitIdle() const {
  while (m_busy.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
