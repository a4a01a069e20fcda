// The COM-port bridge between a pseudo-terminal (standing for the host's COM
// port) and the emulated interface's first UART.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "EmuDevice.h"
#include "EmuSerial.h"
#include "FakeDriver.h"
#include "HostSerialPort.h"
#include "HostSerialSpeed.h"
#include "IntLink.h"
#include "QvConfig.h"
#include "QvDevice.h"
#include "QvErrorInfo.h"
#include "testing/TestLoopbackAddress.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string Message(const QvDevice& device) {
  QvErrorInfo info;
  device.GetErrorInfo(&info);
  return info.Message;
}

class Bridge : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    QvDevice::SetFallbackPause(0);
    IntLink::SetWaits(200, 500);
  }

  // The emulator on the address named unless a run beside this one holds it
  // (127.0.12.x: used by no test).
  void Start(const char* named, unsigned short com = 3, bool interrupts = true, uint32_t answerTimeout = 50,
             QvConfig::AccessMode mode = QvConfig::MODE_UDP) {
    const std::string address = TestLoopbackAddress::Own(named, "127.0.12.", 100, 199);
    char name[256] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    slavePath = name;
    comPort = com;
    qv::platform::HostSerialPort::SetDevicePath(comPort, slavePath);
    nvi::EmuOptions options;
    options.address = address;
    options.interruptRepeatMs = 50;
    options.interruptPort = interrupts;
    emulator = std::make_unique<nvi::EmuDevice>(options);
    std::string error;
    ASSERT_TRUE(emulator->Start(&error)) << error;
    serial = std::make_unique<nvi::EmuSerial>(*emulator);
    peer = std::make_shared<nvi::EmuScriptedPeer>();
    serial->AttachPeer(0, peer);
    config.AddDevice();
    config.SetAddress(("[" + address + "]").c_str());
    config.SetAccessMode(mode);
    if (mode == QvConfig::MODE_DRV) {
      // The command link goes through the stand-in for the driver, which
      // carries the packets to the emulated interface.
      const QvAdapterID nic(0x00, 0x50, 0xC2, 0x77, 0x00, 0x42);
      driver = std::make_shared<FakeDriver>();
      driver->AddInstance(false, nic, inet_addr("127.0.0.1"));
      SetDriverBackend(driver);
      config.SetAdapterID(nic);
    }
    config.SetAnswerTimeOut(answerTimeout);
    device.reset(new QvDevice());
    ASSERT_EQ(device->Connect(config, QvDevice::FLAG_COMMAND_ONLY), 0u) << Message(*device);
  }

  void TearDown() override {
    device.reset();
    if (driver) SetDriverBackend(nullptr);
    serial.reset();
    emulator.reset();
    qv::platform::HostSerialPort::SetDevicePath(comPort, "");
    if (slave >= 0) ::close(slave);
    if (master >= 0) ::close(master);
  }

  std::string ReadMaster(size_t count, int timeoutMs = 2000) {
    std::string out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < count && std::chrono::steady_clock::now() < end) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      char b[256];
      ssize_t n = ::read(master, b, sizeof b);
      if (n > 0) out.append(b, n);
    }
    return out;
  }

  // With the bridge on a polling device that has fallen silent, the
  // transmission thread's status read is out, unanswered, when the device
  // disconnects; the teardown ends cleanly and frees the host port.
  void DisconnectWhileTheTransmissionThreadWaitsForTheSilentDevice() {
    ASSERT_EQ(device->EnableSystemSerialPort(QvDevice::PORT_SERIAL_0, comPort, nullptr), 0u) << Message(*device);
    emulator->SetSilent(true);
    emulator->ClearReceived();
    ASSERT_EQ(::write(master, "x", 1), 1);
    ASSERT_TRUE(emulator->WaitForReceived(nvi::kCommandPort, 1, 2000));
    EXPECT_EQ(device->Disconnect(), 0u);
    EXPECT_FALSE(device->IsSystemSerialPortEnabled());
    EXPECT_EQ(device->GetLinkState(), LINK_STATE_CLOSED);
    EXPECT_TRUE(CanOpenHostPort());
  }

  bool CanOpenHostPort() {
    qv::platform::HostSerialPort port;
    int error = 0;
    return port.Open(slavePath, error);
  }

  int master = -1, slave = -1;
  std::string slavePath;
  unsigned short comPort = 3;
  std::unique_ptr<nvi::EmuDevice> emulator;
  std::unique_ptr<nvi::EmuSerial> serial;
  std::shared_ptr<nvi::EmuScriptedPeer> peer;
  QvConfig config;
  std::shared_ptr<FakeDriver> driver;
  std::unique_ptr<QvDevice> device;
};

TEST_F(Bridge, BytesFromTheHostPortReachTheUartAndAnswersComeBack) {
  Start("127.0.42.1");
  peer->OnBytes({'I', 'D', '?', '\r'}, {'C', 'A', 'M', '-', '1', '\r'}, 2, 3);
  emulator->PokeRegister(0x48, 0x00000063);
  ASSERT_EQ(device->EnableSystemSerialPort(QvDevice::PORT_SERIAL_0, comPort, nullptr), 0u) << Message(*device);
  EXPECT_TRUE(device->IsSystemSerialPortEnabled());
  // The device UART gets 8N1-9600, the host port 9600 baud.
  EXPECT_EQ(serial->UartParity(0), 0u);
  EXPECT_EQ(serial->UartBaud(0), 9600u);
  EXPECT_EQ(qv::platform::GetLineSpeed(slave), 9600u);
  ASSERT_EQ(::write(master, "ID?\r", 4), 4);
  EXPECT_EQ(ReadMaster(6), "CAM-1\r");
  EXPECT_EQ(serial->Transmitted(0), (Bytes{'I', 'D', '?', '\r'}));
  // While the bridge runs the UART belongs to its threads.
  EXPECT_EQ(device->SendCommand(QvDevice::PORT_SERIAL_0, "x", 1, 0), 28u);
  EXPECT_EQ(Message(*device), "Cannot use serial port when system serial port is enabled");
  char b = 0;
  unsigned int size = 1;
  EXPECT_EQ(device->ReceiveAnswer(QvDevice::PORT_SERIAL_1, &b, &size, 0), 28u);
  EXPECT_FALSE(CanOpenHostPort());
  EXPECT_EQ(device->DisableSystemSerialPort(), 0u);
  EXPECT_FALSE(device->IsSystemSerialPortEnabled());
  EXPECT_TRUE(CanOpenHostPort());
  EXPECT_EQ(device->DisableSystemSerialPort(), 28u);
  EXPECT_EQ(Message(*device), "System serial port is not enabled");
}

TEST_F(Bridge, TwoLineSettingsTextAndEchoOfManyBytes) {
  Start("127.0.42.2");
  peer->SetEcho(true);
  ASSERT_EQ(device->EnableSystemSerialPort(QvDevice::PORT_SERIAL_0, comPort, "8E1-19200\n8N1-57600"), 0u)
      << Message(*device);
  EXPECT_EQ(serial->UartParity(0), 1u);
  EXPECT_EQ(serial->UartBaud(0), 19200u);
  EXPECT_EQ(qv::platform::GetLineSpeed(slave), 57600u);
  std::string text;
  for (int i = 0; i < 300; ++i) text += static_cast<char>('a' + i % 26);
  ASSERT_EQ(::write(master, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  EXPECT_EQ(ReadMaster(text.size(), 5000), text);
  EXPECT_EQ(device->DisableSystemSerialPort(), 0u);
}

TEST_F(Bridge, Refusals) {
  Start("127.0.42.3");
  EXPECT_EQ(device->EnableSystemSerialPort(QvDevice::PORT_I2C_0, comPort, nullptr), 18u);
  EXPECT_EQ(Message(*device),
            "Invalid serial port value, must be between QvDevice::PORT_SERIAL_0, QvDevice::PORT_SERIAL_1 or "
            "QvDevice::PORT_USRT_0.");
  for (unsigned short com : {0, 17}) {
    emulator->ClearReceived();
    EXPECT_EQ(device->EnableSystemSerialPort(QvDevice::PORT_SERIAL_0, com, nullptr), 18u);
    EXPECT_EQ(Message(*device), "Invalid system communication port value, must be between 1 and 16");
    EXPECT_TRUE(emulator->RegisterWrites().empty());
  }
  // The host side takes no 28800 baud (the device side does).
  EXPECT_EQ(device->EnableSystemSerialPort(QvDevice::PORT_SERIAL_0, comPort, "8N1-28800"), 18u);
  EXPECT_EQ(Message(*device), "Invalid serial port configuration");
  EXPECT_EQ(serial->UartBaud(0), 28800u);
  EXPECT_FALSE(device->IsSystemSerialPortEnabled());
  EXPECT_TRUE(CanOpenHostPort());
  // A host part that is no settings text.
  EXPECT_EQ(device->EnableSystemSerialPort(QvDevice::PORT_SERIAL_0, comPort, "8N1-9600\n8N1"), 18u);
  EXPECT_EQ(Message(*device), "Invalid serial port configuration");
  EXPECT_FALSE(device->IsSystemSerialPortEnabled());
  // A text of more than 4 KB is no trouble.
  std::string longText = "8N1-9600\n8N1-9600" + std::string(5000, ' ');
  ASSERT_EQ(device->EnableSystemSerialPort(QvDevice::PORT_SERIAL_0, comPort, longText.c_str()), 0u) << Message(*device);
  EXPECT_EQ(device->EnableSystemSerialPort(QvDevice::PORT_SERIAL_0, comPort, nullptr), 28u);
  EXPECT_EQ(Message(*device), "System serial port is already enabled");
  EXPECT_EQ(device->DisableSystemSerialPort(), 0u);
  // A missing host port.
  qv::platform::HostSerialPort::SetDevicePath(comPort, "/nonexistent/tty");
  EXPECT_EQ(device->EnableSystemSerialPort(QvDevice::PORT_SERIAL_0, comPort, nullptr), 17u);
  EXPECT_EQ(Message(*device), "Could not create system communication port");
  // A device part that is no settings text: ConfigPort refuses it and
  // closes the links.
  EXPECT_EQ(device->EnableSystemSerialPort(QvDevice::PORT_SERIAL_0, comPort, "garbage"), 18u);
  EXPECT_EQ(Message(*device), "Invalid serial port configuration");
  EXPECT_EQ(device->GetLinkState(), LINK_STATE_CLOSED);
  ASSERT_EQ(device->Connect(config, QvDevice::FLAG_COMMAND_ONLY), 0u) << Message(*device);
  // "8N1-9600" is no USRT text: ConfigPort refuses it and closes the links.
  EXPECT_EQ(device->EnableSystemSerialPort(QvDevice::PORT_USRT_0, 1, nullptr), 18u);
  EXPECT_EQ(Message(*device), "Invalid serial port configuration");
  EXPECT_EQ(device->GetLinkState(), LINK_STATE_CLOSED);
  EXPECT_EQ(device->EnableSystemSerialPort(QvDevice::PORT_SERIAL_0, comPort, nullptr), 28u);
  EXPECT_EQ(Message(*device), "QvDevice is not connected");
}

TEST_F(Bridge, ABridgeThreadThatTearsTheLinksDownStopsTheBridgeWithoutWaitingForItself) {
  Start("127.0.42.4");
  ASSERT_EQ(device->EnableSystemSerialPort(QvDevice::PORT_SERIAL_0, comPort, nullptr), 0u) << Message(*device);
  // A parity error word: the reception thread's ReceiveAnswer falls back and
  // tears the links down, which disables the bridge from that thread.
  serial->InjectWords(0, {0x00080000});
  for (int i = 0; i < 3000 && device->IsSystemSerialPortEnabled(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(device->IsSystemSerialPortEnabled());
  EXPECT_EQ(device->GetLinkState(), LINK_STATE_CONFIGURED);
  // The host port is free again, and the device can bridge anew.
  EXPECT_TRUE(CanOpenHostPort());
  ASSERT_EQ(device->EnableSystemSerialPort(QvDevice::PORT_SERIAL_0, comPort, nullptr), 0u) << Message(*device);
  EXPECT_EQ(device->Disconnect(), 0u);
  EXPECT_FALSE(device->IsSystemSerialPortEnabled());
}

TEST_F(Bridge, DisconnectWhileBytesAreMovingStopsTheBridgeSafely) {
  Start("127.0.42.5");
  peer->SetEcho(true);
  ASSERT_EQ(device->EnableSystemSerialPort(QvDevice::PORT_SERIAL_0, comPort, nullptr), 0u) << Message(*device);
  const std::string text(2000, 'q');
  ASSERT_EQ(::write(master, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  // Wait until the bridge is busy both ways, then take the links down under it.
  for (int i = 0; i < 2000 && serial->Transmitted(0).size() < 100; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(device->Disconnect(), 0u);
  EXPECT_FALSE(device->IsSystemSerialPortEnabled());
  EXPECT_TRUE(CanOpenHostPort());
  EXPECT_LT(serial->Transmitted(0).size(), text.size());
}

TEST_F(Bridge, DisconnectWhileABridgeThreadWaitsForASilentDeviceEndsItsExchangeFirst) {
  // Polling (no interrupt port) and a long answer time-out: the transmission
  // thread's register read can last three times 1000 ms, longer than any
  // fixed wait of the teardown. The links must not go while it runs.
  Start("127.0.42.7", 3, false, 1000);
  DisconnectWhileTheTransmissionThreadWaitsForTheSilentDevice();
  // The exchange ended at once: it sent no second try.
  EXPECT_EQ(emulator->Received(nvi::kCommandPort).size(), 1u);
}

TEST_F(Bridge, DisconnectWhileABridgeThreadWaitsThroughTheDriverWaitsForTheExchangeToEnd) {
  // The same through the driver, whose exchanges nothing cuts short: the
  // transmission thread's register read lasts up to three times 1000 ms, and
  // the teardown waits for it however long it takes before the links go.
  Start("127.0.42.8", 3, false, 1000, QvConfig::MODE_DRV);
  DisconnectWhileTheTransmissionThreadWaitsForTheSilentDevice();
}

TEST_F(Bridge, UsrtBridgeEcho) {
  Start("127.0.42.6");
  serial->SetUsrtEcho(true);
  ASSERT_EQ(device->EnableSystemSerialPort(QvDevice::PORT_USRT_0, comPort, "N1-2\n8N1-115200"), 0u) << Message(*device);
  EXPECT_EQ(qv::platform::GetLineSpeed(slave), 115200u);
  std::string text;
  for (int i = 0; i < 700; ++i) text += static_cast<char>(i % 251);
  ASSERT_EQ(::write(master, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  EXPECT_EQ(ReadMaster(text.size(), 5000), text);
  EXPECT_EQ(serial->UsrtTransmitted(), Bytes(text.begin(), text.end()));
  EXPECT_EQ(device->DisableSystemSerialPort(), 0u);
}

}  // namespace
