/*
 * Polls the device port and forwards what it received to the host port in blocks of at most 16384
 * bytes. The gate is held for the device read alone, so a slow host write does not hold up the
 * other side. Exceptions are swallowed, and the loop runs until a stop is requested.
 */
#include "ReceptionThread.h"

#include <algorithm>
#include <vector>

#include "QvGateHold.h"

namespace {

constexpr uint32_t kDeviceReadLimit = 16384;

}  // namespace

ReceptionThread::ReceptionThread(std::shared_ptr<BridgedPort> devicePort,
                                 std::shared_ptr<qv::platform::HostSerialPort> hostPort, QvGate* transmissionGate)
    : QvThread(PRIORITY_NORMAL),
      m_devicePort(std::move(devicePort)),
      m_hostPort(std::move(hostPort)),
      m_transmissionGate(transmissionGate) {}

ReceptionThread::~ReceptionThread() {
  StopThread();
  // Closing comes before the wait so that a host write in progress fails and lets Run end.
  m_hostPort->Close();
  WaitUntilSignaled();
}

uint32_t ReceptionThread::Run() {
  std::vector<uint8_t> buffer(kDeviceReadLimit);
  BridgeActivity::SetCurrent(&m_activity);
  while (!IsStopping()) {
    try {
      uint32_t queued = m_devicePort->GetAnswerQueueSize();
      if (queued == 0) {
        Sleep(1);
        continue;
      }
      unsigned int count = std::min(queued, kDeviceReadLimit);
      uint32_t result = 0;
      {
        QvGateHold hold(*m_transmissionGate);
        result = m_devicePort->ReceiveAnswer(buffer.data(), &count);
      }
      // A receive that ended early still delivered `count` good bytes (the
      // queue counts words without a byte too): pass them on, not drop them.
      const bool written = count == 0 || WriteToHost(buffer.data(), count);
      // Slows the polling down after an error, an empty read or a failed write.
      if (result != 0 || count == 0 || !written) Sleep(100);
    } catch (...) {
    }
  }
  BridgeActivity::SetCurrent(nullptr);
  return 0;
}

bool ReceptionThread::WriteToHost(const uint8_t* data, unsigned int size) {
  unsigned int done = 0;
  // A stop request also ends the loop, and the answer is then true although bytes may remain.
  while (done < size && !IsStopping()) {
    const long n = m_hostPort->Write(data + done, size - done);
    if (n < 0 || !m_hostPort->Flush()) return false;
    done += static_cast<unsigned int>(n);
  }
  return true;
}
