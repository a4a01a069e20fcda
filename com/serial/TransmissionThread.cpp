/*
 * Reads blocks of up to 128 bytes from the host port and sends each to the device port as one
 * command. The gate is taken only after the read has returned, so waiting for host data does not
 * hold up the reception thread. Exceptions and failed reads do not end the loop.
 */
#include "TransmissionThread.h"

#include "QvGateHold.h"

namespace {

constexpr size_t kHostReadSize = 128;

}  // namespace

TransmissionThread::TransmissionThread(std::shared_ptr<BridgedPort> devicePort,
                                       std::shared_ptr<qv::platform::HostSerialPort> hostPort)
    : QvThread(PRIORITY_NORMAL), m_devicePort(std::move(devicePort)), m_hostPort(std::move(hostPort)) {}

TransmissionThread::~TransmissionThread() {
  // The host port is not closed here, so the wait lasts until the current Read returns.
  StopThread();
  WaitUntilSignaled();
}

uint32_t TransmissionThread::Run() {
  uint8_t buffer[kHostReadSize];
  BridgeActivity::SetCurrent(&m_activity);
  while (!IsStopping()) {
    try {
      long count = m_hostPort->Read(buffer, sizeof buffer);
      if (count <= 0) {
        Sleep(1);
        continue;
      }
      QvGateHold hold(m_gate);
      // Bytes that fail to go out are dropped.
      m_devicePort->SendCommand(buffer, static_cast<unsigned int>(count));
    } catch (...) {
    }
  }
  BridgeActivity::SetCurrent(nullptr);
  return 0;
}
