#pragma once

// The bridge thread that moves what the device port received to the host
// serial port: it polls the port's queue size, reads as many bytes as are
// queued (at most 16384) with ReceiveAnswer under the transmission thread's
// gate, and writes them to the host port. It owns the host port: its
// destructor closes it.

#include <memory>

#include "BridgeActivity.h"
#include "BridgedPort.h"
#include "HostSerialPort.h"
#include "QvGate.h"
#include "QvThread.h"

class ReceptionThread : public QvThread {
 public:
  ReceptionThread(std::shared_ptr<BridgedPort> devicePort, std::shared_ptr<qv::platform::HostSerialPort> hostPort,
                  QvGate* transmissionGate);
  // Asks the thread to stop, closes the host port and waits for the end.
  ~ReceptionThread() override;

  // Closes the host port now (its reads and writes fail from then on).
  void CloseHostPort() { m_hostPort->Close(); }

  BridgeActivity& Activity() { return m_activity; }
  uint32_t Run() override;

 private:
  // Writes and flushes until all is out; false when the host port fails.
  bool WriteToHost(const uint8_t* data, unsigned int size);

  BridgeActivity m_activity{*this};
  std::shared_ptr<BridgedPort> m_devicePort;
  std::shared_ptr<qv::platform::HostSerialPort> m_hostPort;
  QvGate* m_transmissionGate;
};
