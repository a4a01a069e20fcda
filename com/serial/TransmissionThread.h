#pragma once

// The bridge thread that moves what arrives on the host serial port to the
// device port: reads of up to 128 bytes that return at once, each sent with
// SendCommand under the thread's gate (which the reception thread shares).

#include <memory>

#include "BridgeActivity.h"
#include "BridgedPort.h"
#include "HostSerialPort.h"
#include "QvGate.h"
#include "QvThread.h"

class TransmissionThread : public QvThread {
 public:
  TransmissionThread(std::shared_ptr<BridgedPort> devicePort, std::shared_ptr<qv::platform::HostSerialPort> hostPort);
  // Asks the thread to stop and waits for its end.
  ~TransmissionThread() override;

  QvGate& Gate() { return m_gate; }
  BridgeActivity& Activity() { return m_activity; }
  uint32_t Run() override;

 private:
  QvGate m_gate;
  BridgeActivity m_activity{*this};
  std::shared_ptr<BridgedPort> m_devicePort;
  std::shared_ptr<qv::platform::HostSerialPort> m_hostPort;
};
