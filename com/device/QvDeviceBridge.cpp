// The COM-port bridge: a serial port of the host bridged to a serial port of
// the device by two threads. While it runs, the device's UARTs belong to its
// threads.

#include <memory>
#include <string>
#include <vector>

#include "BridgedPort.h"
#include "HostSerialPort.h"
#include "QvDevice.h"
#include "ReceptionThread.h"
#include "TransmissionThread.h"

namespace {

constexpr const char* kDefaultSpec = "8N1-9600";

// One port of the device as its bridge threads see it.
class DevicePort : public BridgedPort {
 public:
  DevicePort(QvDevice& device, QvDevice::Port port) : m_device(device), m_port(port) {}

  uint32_t GetAnswerQueueSize() override { return m_device.GetAnswerQueueSize(m_port); }
  uint32_t ReceiveAnswer(void* data, unsigned int* size) override {
    return m_device.ReceiveAnswer(m_port, data, size, 0);
  }
  uint32_t SendCommand(const void* data, unsigned int size) override {
    return m_device.SendCommand(m_port, data, size, 0);
  }

 private:
  QvDevice& m_device;
  const QvDevice::Port m_port;
};

}  // namespace

bool QvDevice::IsSystemSerialPortEnabled() const { return m_bridgeEnabled.load(); }

bool QvDevice::IsBridgeThread(bool transmission) const {
  const uint32_t id = transmission ? m_bridgeTransmissionId.load() : m_bridgeReceptionId.load();
  return id != 0 && id == QvThread::GetCurrentThreadID();
}

uint32_t QvDevice::EnableSystemSerialPort(Port aPort, unsigned short aComPort, const char* aSpec) {
  if (aPort != PORT_SERIAL_0 && aPort != PORT_SERIAL_1 && aPort != PORT_USRT_0)
    return Fail(
        "Invalid serial port value, must be between QvDevice::PORT_SERIAL_0, QvDevice::PORT_SERIAL_1 or "
        "QvDevice::PORT_USRT_0.",
        QV_RESULT_INVALID_ARGUMENT, __LINE__);
  if (aComPort < 1 || aComPort > 16)
    return Fail("Invalid system communication port value, must be between 1 and 16", QV_RESULT_INVALID_ARGUMENT,
                __LINE__);
  if (!IsConnected()) return Fail("QvDevice is not connected", QV_RESULT_STATE_ERROR, __LINE__);
  ReapRetiredBridge();
  if (IsSystemSerialPortEnabled())
    return Fail("System serial port is already enabled", QV_RESULT_STATE_ERROR, __LINE__);

  // One line: the device's text, also the host's. Two lines: the device's
  // text, then the host's (the device's again when the second is empty).
  const std::string text = aSpec ? aSpec : kDefaultSpec;
  const size_t lineFeed = text.find('\n');
  const std::string devicePart = text.substr(0, lineFeed);
  std::string hostPart = devicePart;
  if (lineFeed != std::string::npos && lineFeed + 1 < text.size()) hostPart = text.substr(lineFeed + 1);

  uint32_t result = ConfigPort(aPort, devicePart.c_str());
  if (result != 0) return result;
  result = ResetAnswerQueue(aPort);
  if (result != 0) return result;

  auto hostPort = std::make_shared<qv::platform::HostSerialPort>();
  int systemError = 0;
  if (!hostPort->Open(qv::platform::HostSerialPort::DevicePath(aComPort), systemError))
    return SetErrorInfo("Could not create system communication port", QV_RESULT_INTERNAL_ERROR, "QvDevice", __LINE__,
                        static_cast<uint32_t>(systemError));
  qv::platform::HostSerialSettings settings;
  if (aSpec != nullptr && !qv::platform::HostSerialPort::ParseSettings(hostPart.c_str(), settings)) {
    hostPort->Close();
    return Fail("Invalid serial port configuration", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  if (!hostPort->Apply(settings, systemError)) {
    hostPort->Close();
    return SetErrorInfo("Could not create system communication port", QV_RESULT_INTERNAL_ERROR, "QvDevice", __LINE__,
                        static_cast<uint32_t>(systemError));
  }

  auto devicePort = std::make_shared<DevicePort>(*this, aPort);
  auto transmission = std::make_unique<TransmissionThread>(devicePort, hostPort);
  result = transmission->StartThread();
  if (result != 0) {
    hostPort->Close();
    return SetErrorInfo(*transmission);
  }
  auto reception = std::make_unique<ReceptionThread>(devicePort, hostPort, &transmission->Gate());
  result = reception->StartThread();
  if (result != 0) {
    SetErrorInfo(*reception);
    reception.reset();  // closes the host port
    return result;
  }
  std::unique_lock<std::mutex> lock(m_bridgeLock);
  if (m_transmissionThread != nullptr) {
    // Another thread enabled the bridge meanwhile.
    lock.unlock();
    reception.reset();
    transmission.reset();
    return Fail("System serial port is already enabled", QV_RESULT_STATE_ERROR, __LINE__);
  }
  m_bridgeTransmissionId = transmission->GetThreadID();
  m_bridgeReceptionId = reception->GetThreadID();
  m_transmissionThread = transmission.release();
  m_receptionThread = reception.release();
  m_bridgeEnabled = true;
  return 0;
}

uint32_t QvDevice::DisableSystemSerialPort() {
  ReceptionThread* reception = nullptr;
  TransmissionThread* transmission = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_bridgeLock);
    if (m_transmissionThread != nullptr) {
      reception = m_receptionThread;
      transmission = m_transmissionThread;
      m_receptionThread = nullptr;
      m_transmissionThread = nullptr;
      m_bridgeEnabled = false;
      if (IsBridgeThread(true) || IsBridgeThread(false)) {
        // A bridge thread cannot wait for its own end: both are asked to
        // stop and destroyed later from another thread.
        if (reception) {
          reception->StopThread();
          reception->CloseHostPort();
        }
        transmission->StopThread();
        m_retiredBridges.emplace_back(reception, transmission);
        return 0;
      }
      m_bridgeTransmissionId = 0;
      m_bridgeReceptionId = 0;
    }
  }
  if (transmission == nullptr) {
    ReapRetiredBridge();
    return Fail("System serial port is not enabled", QV_RESULT_STATE_ERROR, __LINE__);
  }
  delete reception;  // stops, closes the host port, waits
  delete transmission;
  ReapRetiredBridge();
  return 0;
}

// Destroys the bridges retired by their own threads, unless called on one of
// them. They are waited for without the lock, which their threads may need
// on their way out.
void QvDevice::ReapRetiredBridge() {
  std::vector<std::pair<ReceptionThread*, TransmissionThread*>> retired;
  {
    std::lock_guard<std::mutex> lock(m_bridgeLock);
    if (m_retiredBridges.empty() || IsBridgeThread(true) || IsBridgeThread(false)) return;
    retired.swap(m_retiredBridges);
  }
  for (auto& [reception, transmission] : retired) {
    delete reception;
    delete transmission;
  }
  std::lock_guard<std::mutex> lock(m_bridgeLock);
  if (!m_bridgeEnabled && m_retiredBridges.empty()) {
    m_bridgeTransmissionId = 0;
    m_bridgeReceptionId = 0;
  }
}

// ---- the teardown's use of the bridge ----

bool QvDevice::IsBridgeRunning() const {
  std::lock_guard<std::mutex> lock(m_bridgeLock);
  return m_transmissionThread != nullptr || !m_retiredBridges.empty();
}

// Asks the bridge threads to stop and, before the links go, waits until
// they are outside their port operations. The teardown has made the command
// link's exchanges fail at once, and the port operations give up once their
// thread is stopping, so the wait is short; it has no limit, because a link
// deleted under a thread still inside an exchange would be used after it
// was freed.
void QvDevice::StopBridgeThreads() {
  std::lock_guard<std::mutex> lock(m_bridgeLock);
  if (m_receptionThread) m_receptionThread->StopThread();
  if (m_transmissionThread) m_transmissionThread->StopThread();
  const BridgeActivity* self = BridgeActivity::Current();
  if (m_receptionThread && &m_receptionThread->Activity() != self) m_receptionThread->Activity().WaitIdle();
  if (m_transmissionThread && &m_transmissionThread->Activity() != self) m_transmissionThread->Activity().WaitIdle();
}

void QvDevice::DisableBridgeAfterTeardown() {
  bool enabled = false;
  {
    std::lock_guard<std::mutex> lock(m_bridgeLock);
    enabled = m_transmissionThread != nullptr;
  }
  if (enabled)
    DisableSystemSerialPort();
  else
    ReapRetiredBridge();
}
