#include "BridgeActivity.h"

#include <chrono>
#include <thread>

namespace {
// Initial-exec: libraries loaded by name carry this file too, and the leak
// checker does not reliably walk their dynamic TLS blocks at exit.
thread_local BridgeActivity* t_current __attribute__((tls_model("initial-exec"))) = nullptr;
}

BridgeActivity* BridgeActivity::Current() { return t_current; }

void BridgeActivity::SetCurrent(BridgeActivity* activity) { t_current = activity; }

void BridgeActivity::WaitIdle() const {
  while (m_busy.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
