// The device's serial ports against the emulated interface: UART echo with
// interrupts and by polling, receive-word errors, USRT transfers in chunks,
// the I2C and byte ports, and the answer queues around link teardowns.

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "EmuDevice.h"
#if __has_include("EmuI2C.h")
#include "EmuI2C.h"
// Set when the emulated I2C bus can be included; the test that needs it is compiled under the same
// condition, so the suite still builds without that header.
#define HAVE_EMULATED_I2C 1
#endif
#include "EmuSerial.h"
#include "FakeDriver.h"
#include "IntLink.h"
#include "LinkDrv.h"
#include "QvConfig.h"
#include "QvDevice.h"
#include "QvErrorInfo.h"
#include "testing/TestLoopbackAddress.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// Meant to be streamed behind an assertion: it fetches the error the device has stored, so it has
// to be called before another operation stores a new one.
std::string Message(const QvDevice& device) {
  QvErrorInfo info;
  device.GetErrorInfo(&info);
  return info.Message;
}

// The cast cuts off fractions, so 299.9 ms count as 299; a lower bound checked with this is met by
// a wait that really lasted that long.
long ElapsedMs(Clock::time_point since) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

class SerialDevice : public ::testing::Test {
 protected:
  // Both settings are static and so apply to the devices of all tests in this suite; they are made
  // once, before the first device exists.
  static void SetUpTestSuite() {
    QvDevice::SetFallbackPause(0);
    IntLink::SetWaits(200, 500);
  }

  // The emulator has to listen before Connect is called. Chosen is asked after StartEmulator has
  // called Own for the same name, so that the configuration names the address the emulator was
  // really given.
  void Start(const char* address, bool interrupts = true) {
    StartEmulator(address, interrupts);
    config.AddDevice();
    config.SetAddress(("[" + TestLoopbackAddress::Chosen(address) + "]").c_str());
    config.SetAccessMode(QvConfig::MODE_UDP);
    config.SetAnswerTimeOut(200);  // a loaded machine answers late
    device.reset(new QvDevice());
    ASSERT_EQ(device->Connect(config, QvDevice::FLAG_COMMAND_ONLY), 0u) << Message(*device);
    ASSERT_EQ(device->GetLinkState(), LINK_STATE_CONNECTED);
  }

  // Kept apart from Start for the test that connects through the driver and needs its own
  // configuration. The scripted peer goes to UART 0; a test that wants an answer from UART 1
  // attaches another one.
  void StartEmulator(const char* address, bool interrupts = true) {
    nvi::EmuOptions options;
    options.address = TestLoopbackAddress::Own(address, "127.0.12.", 100, 199);  // 127.0.12.x: used by no test
    options.interruptPort = interrupts;
    options.interruptRepeatMs = 50;
    emulator = std::make_unique<nvi::EmuDevice>(options);
    std::string error;
    ASSERT_TRUE(emulator->Start(&error)) << error;
    serial = std::make_unique<nvi::EmuSerial>(*emulator);
    peer = std::make_shared<nvi::EmuScriptedPeer>();
    serial->AttachPeer(0, peer);
  }

  // The order matters: the device goes first, while the emulator still answers it, and serial goes
  // before the emulator it was built on.
  void TearDown() override {
    device.reset();
    serial.reset();
    emulator.reset();
  }

  // The values the host wrote to one register, in order.
  std::vector<uint32_t> WritesTo(uint32_t address) const {
    std::vector<uint32_t> out;
    for (auto& [a, v] : emulator->RegisterWrites())
      if (a == address) out.push_back(v);
    return out;
  }

  std::unique_ptr<nvi::EmuDevice> emulator;
  std::unique_ptr<nvi::EmuSerial> serial;
  std::shared_ptr<nvi::EmuScriptedPeer> peer;
  QvConfig config;
  std::unique_ptr<QvDevice> device;
};

TEST_F(SerialDevice, UartConfigurationWritesOnlyParityAndSpeed) {
  Start("127.0.41.1");
  // Starting from all ones shows what the call leaves alone: 0xFFFFFFFF becomes 0xFFFFFF1C, so the
  // upper three bytes are kept.
  emulator->PokeRegister(0x48, 0xFFFFFFFF);
  EXPECT_EQ(device->ConfigPort(QvDevice::PORT_SERIAL_0, "8N1-9600"), 0u);
  EXPECT_EQ(emulator->PeekRegister(0x48), 0xFFFFFF1Cu);
  // Starting from zero shows where the second UART's setting lands: 0xC1 in bits 16 to 23, with
  // the first UART's low byte still 0. Both ports share this one register.
  emulator->PokeRegister(0x48, 0);
  EXPECT_EQ(device->ConfigPort(QvDevice::PORT_SERIAL_1, "8E1-115200"), 0u);
  EXPECT_EQ(emulator->PeekRegister(0x48), 0x00C10000u);
  EXPECT_EQ(serial->UartParity(1), 1u);
  EXPECT_EQ(serial->UartBaud(1), 115200u);
  EXPECT_EQ(device->ConfigPort(QvDevice::PORT_I2C_0, "8N1-9600"), 26u);
  EXPECT_EQ(Message(*device), "Specified port cannot be configure");
}

TEST_F(SerialDevice, RefusedUartSpeedClosesTheLinks) {
  Start("127.0.41.2");
  // Forgets what connecting sent, so that the check for writes to 0x48 below is about the refused
  // call alone.
  emulator->ClearReceived();
  EXPECT_EQ(device->ConfigPort(QvDevice::PORT_SERIAL_0, "8N1-4800"), 18u);
  EXPECT_EQ(Message(*device), "Invalid serial port speed");
  // The speed is refused before the register is touched, so the UART keeps its former setting even
  // though the links are closed.
  EXPECT_TRUE(WritesTo(0x48).empty());
  EXPECT_EQ(device->GetLinkState(), LINK_STATE_CLOSED);
  EXPECT_EQ(device->GetAnswerQueueSize(QvDevice::PORT_SERIAL_0), 0u);
}

TEST_F(SerialDevice, UsrtConfigurationWritesTwiceAndSetsTheByteTime) {
  Start("127.0.41.3");
  emulator->ClearReceived();
  EXPECT_EQ(device->ConfigPort(QvDevice::PORT_USRT_0, "N1-2"), 0u);
  // The two words differ in bit 11 alone, set in the first write and clear in the second. Their
  // upper two bytes are both 0x80, which is the 128 used when the text gives no marks.
  EXPECT_EQ(WritesTo(0x98), (std::vector<uint32_t>{0x80800B01, 0x80800301}));
  // The byte time grows with the divider: 2 gives 0.06 ms here, and 64, used by later tests, gives
  // 1.92 ms.
  EXPECT_DOUBLE_EQ(device->GetCapabilities().usrtByteTime, 0.06000000006);
  EXPECT_EQ(serial->GetUsrtConfig().clockDivider, 2u);
  EXPECT_EQ(serial->GetUsrtConfig().receiveMark, 128u);
  EXPECT_EQ(serial->GetUsrtConfig().restarts, 1u);
  EXPECT_EQ(device->ConfigPort(QvDevice::PORT_USRT_0, "E2-256-10-20-1"), 0u);
  // The third and fourth numbers of the text show in the upper bytes: 10 is 0x0A in bits 16 to 23
  // and 20 is 0x14 in bits 24 to 31.
  EXPECT_EQ(WritesTo(0x98).back(), 0x140A07F5u);
  // 256 x 0.06 ms. For each step of the divider that is twice the 0.03 ms of N1, so the part of
  // the text before the divider counts too.
  EXPECT_DOUBLE_EQ(device->GetCapabilities().usrtByteTime, 15.36000001536);
}

TEST_F(SerialDevice, UartEchoWithInterrupts) {
  Start("127.0.41.4");
  // Without a ready interrupt link the device would poll, and the check for zero data reads below
  // would fail for a reason that has nothing to do with the echo.
  ASSERT_TRUE(device->InterruptLink()->ready);
  peer->SetEcho(true);
  const std::string text = "HELLO, camera\r";
  ASSERT_EQ(device->SendCommand(QvDevice::PORT_SERIAL_0, text.data(), text.size(), 0), 0u) << Message(*device);
  // Looked at without any wait: when SendCommand returns 0, the last byte has already reached the
  // UART.
  EXPECT_EQ(serial->Transmitted(0), Bytes(text.begin(), text.end()));
  char answer[32] = {};
  unsigned int size = text.size();
  ASSERT_EQ(device->ReceiveAnswer(QvDevice::PORT_SERIAL_0, answer, &size, 0), 0u) << Message(*device);
  EXPECT_EQ(size, text.size());
  EXPECT_EQ(std::string(answer, size), text);
  EXPECT_EQ(serial->DataReads(0), 0u);  // nothing was polled
  EXPECT_EQ(device->GetAnswerQueueSize(QvDevice::PORT_SERIAL_0), 0u);
}

TEST_F(SerialDevice, UartEchoByPollingWithoutTheInterruptPort) {
  Start("127.0.41.5", false);
  ASSERT_FALSE(device->InterruptLink()->ready);
  peer->OnBytes({'?'}, {'1', '2', '3'}, 1, 5);
  // Makes the transmitter look busy for two reads, so that the send has to go round its polling
  // loop before the byte can go out.
  serial->SetTransmitterBusyReads(0, 2);
  ASSERT_EQ(device->SendCommand(QvDevice::PORT_SERIAL_0, "?", 1, 0), 0u) << Message(*device);
  char answer[3] = {};
  unsigned int size = 3;
  ASSERT_EQ(device->ReceiveAnswer(QvDevice::PORT_SERIAL_0, answer, &size, 0), 0u) << Message(*device);
  EXPECT_EQ(std::string(answer, 3), "123");
  // A lower bound, because the number of reads depends on timing: the send polls as well as the
  // receive, and reads that find no byte count too.
  EXPECT_GE(serial->DataReads(0), 4u);
}

TEST_F(SerialDevice, PollingKeepsAWordReadWhileWaitingForTheTransmitter) {
  Start("127.0.41.6", false);
  // The low byte 0x5A is 'Z', and bit 16 marks the word as carrying a byte.
  serial->InjectWords(0, {0x0001005A});
  // The word must be waiting in the emulator before the send starts, or the transmit poll would
  // find nothing to keep and the test would prove nothing. Gives up after about 200 ms.
  for (int i = 0; i < 200 && serial->PollingWords(0) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The transmit poll reads the 'Z' together with "can take a byte".
  ASSERT_EQ(device->SendCommand(QvDevice::PORT_SERIAL_0, "x", 1, 0), 0u);
  // The word has moved to the answer queue although nobody has asked for an answer yet; dropping
  // it in the transmit poll would lose a received byte.
  EXPECT_EQ(device->GetAnswerQueueSize(QvDevice::PORT_SERIAL_0), 1u);
  char answer = 0;
  unsigned int size = 1;
  ASSERT_EQ(device->ReceiveAnswer(QvDevice::PORT_SERIAL_0, &answer, &size, 0), 0u);
  EXPECT_EQ(answer, 'Z');
}

TEST_F(SerialDevice, ThreeOfFiveBytesGiveCountThreeAndTimeout) {
  Start("127.0.41.7");
  peer->OnBytes({'g'}, {'a', 'b', 'c'});
  ASSERT_EQ(device->SendCommand(QvDevice::PORT_SERIAL_0, "g", 1, 0), 0u);
  char answer[5] = {};
  unsigned int size = 5;
  const auto start = Clock::now();
  EXPECT_EQ(device->ReceiveAnswer(QvDevice::PORT_SERIAL_0, answer, &size, 0), 30u);
  // The configured answer time-out is 200 ms; half of it is enough to show that the call waited
  // for the fourth byte and did not give up at once.
  EXPECT_GE(ElapsedMs(start), 100);
  // On a time-out size tells how many bytes did arrive, and those are in the buffer, so a caller
  // can use a short answer.
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(std::string(answer, 3), "abc");
  EXPECT_EQ(Message(*device), "Timeout while waiting for data on serial port");
  // A timed-out byte leaves the port usable and the links up.
  EXPECT_EQ(device->GetLinkState(), LINK_STATE_CONNECTED);
}

TEST_F(SerialDevice, ReceiveWordsWithErrorBits) {
  // The error bits are 0x00040000 for framing, 0x00080000 for parity and 0x00100000 for overrun.
  // The last two cases set two bits at once, 0x00140000 being framing with overrun, to fix which
  // one is reported.
  struct Case {
    uint32_t word;
    const char* message;
  } cases[] = {
      {0x00080000, "Parity error"}, {0x00040000, "Frame error"},
      {0x00100000, "Overrun"},      {0x00140000, "Frame error"},  // framing is looked at before overrun
      {0x00180000, "Overrun"},                                    // overrun before parity
  };
  Start("127.0.41.8");
  for (const Case& c : cases) {
    // From the second case on, the case before has torn the links down, and IsConnected still has
    // to be true.
    ASSERT_TRUE(device->IsConnected()) << Message(*device);
    // A byte with the parity bit set still counts; a word without any of
    // the bits is skipped.
    serial->InjectWords(0, {0x00090041, 0x00000000, c.word});
    char answer[2] = {};
    unsigned int size = 2;
    // The code is the 30 of a plain time-out; the message and the link state are what tell a line
    // error from one.
    EXPECT_EQ(device->ReceiveAnswer(QvDevice::PORT_SERIAL_0, answer, &size, 0), 30u);
    EXPECT_EQ(answer[0], 'A');
    // Unlike after a time-out, the count is 0 although 'A' was already stored: an answer with a
    // line error in it is not reported as a partial one.
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(Message(*device), c.message);
    // The links are torn down and reopened by the next operation.
    EXPECT_EQ(device->GetLinkState(), LINK_STATE_CONFIGURED);
  }
}

TEST_F(SerialDevice, UsrtTransferOf1000BytesInChunks) {
  Start("127.0.41.9");
  // A slower clock (1.92 ms a byte) gives the transfer a wait of 4 s, so that
  // a loaded machine does not cut it short; the end is reported well before.
  ASSERT_EQ(device->ConfigPort(QvDevice::PORT_USRT_0, "N1-64"), 0u);
  Bytes data(1000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  ASSERT_EQ(device->SendCommand(QvDevice::PORT_USRT_0, data.data(), data.size(), 0), 0u) << Message(*device);
  auto chunks = serial->UsrtChunks();
  ASSERT_EQ(chunks.size(), 4u);
  // Bits 31 and 30 on the first chunk, none in between (each id follows the
  // one acknowledged before), bit 29 on the last.
  const uint8_t bits[] = {6, 0, 0, 1};
  // Three full chunks of 256 make 768, which leaves 232 of the 1000 bytes for the last.
  const size_t sizes[] = {256, 256, 256, 232};
  for (size_t i = 0; i < 4; ++i) {
    // transferBits holds bits 31 to 29 as one number: 6 is binary 110, bits 31 and 30, and 1 is
    // bit 29 alone.
    EXPECT_EQ(chunks[i].transferBits, bits[i]) << i;
    EXPECT_EQ(chunks[i].bytes.size(), sizes[i]) << i;
  }
  EXPECT_EQ(serial->UsrtTransmitted(), data);
}

TEST_F(SerialDevice, AUsrtChunkWhoseIdDoesNotFollowTheLastAcknowledgedOneStartsANewSequence) {
  Start("127.0.16.50");
  // No room interrupt of its own: the test says when the device has room.
  ASSERT_EQ(device->ConfigPort(QvDevice::PORT_USRT_0, "N1-64"), 0u);
  serial->SetUsrtRoomCause(0);
  Bytes data(600);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 3);
  // SendCommand does not return until the transfer has ended, so it runs on a thread of its own
  // while the test plays the device and raises the room interrupts.
  auto sent = std::async(std::launch::async,
                         [&] { return device->SendCommand(QvDevice::PORT_USRT_0, data.data(), data.size(), 0); });
  // Waits up to about two seconds for the chunk count and reports whether it was reached, so that
  // a stalled transfer fails the test and does not hang it.
  auto waitForChunks = [&](size_t n) {
    for (int i = 0; i < 2000 && serial->UsrtChunks().size() < n; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return serial->UsrtChunks().size() >= n;
  };
  // The first chunk goes out without a room interrupt; the later ones each wait for one.
  ASSERT_TRUE(waitForChunks(1));
  // Another exchange takes the next request id between two chunks.
  uint32_t value = 0;
  // Has to happen after the first chunk was seen and before the interrupt that releases the
  // second, or the ids of the chunks would follow each other.
  ASSERT_EQ(device->ReadRegisters(0x00, &value, 1, 0), 0u);
  emulator->RaiseInterrupt(0x800);
  ASSERT_TRUE(waitForChunks(2));
  emulator->RaiseInterrupt(0x800);
  ASSERT_TRUE(waitForChunks(3));
  emulator->RaiseInterrupt(0x800);  // room after the last: the transfer ends
  EXPECT_EQ(sent.get(), 0u) << Message(*device);
  auto chunks = serial->UsrtChunks();
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].transferBits, 6);  // new sequence, first
  // 4 is bit 31 without bit 30: the sequence starts again, but the transfer does not.
  EXPECT_EQ(chunks[1].transferBits, 4);  // its id does not follow the first chunk's
  EXPECT_EQ(chunks[2].transferBits, 1);  // follows the second; last
  // With id n on the first chunk, the register read took n + 1, and the second chunk got n + 2.
  EXPECT_EQ(chunks[1].id, chunks[0].id + 2);
  EXPECT_EQ(serial->UsrtTransmitted(), data);
}

TEST_F(SerialDevice, UsrtSingleChunkAndRoomFor128) {
  Start("127.0.41.10");
  Bytes data(200, 0x55);
  ASSERT_EQ(device->SendCommand(QvDevice::PORT_USRT_0, data.data(), data.size(), 0), 0u);
  ASSERT_EQ(serial->UsrtChunks().size(), 1u);
  // 200 bytes fit in one chunk, which is first and last at once, so all three bits are set.
  EXPECT_EQ(serial->UsrtChunks()[0].transferBits, 7);
  // Room for 128 bytes continues in chunks of 128; nothing reports the end,
  // so the wait runs out and the idle status makes it a success. (Divider
  // 64: 1.92 ms a byte, a wait of 200 + 2 x 1152 ms, long enough for the
  // chunks to go out on a loaded machine.)
  ASSERT_EQ(device->ConfigPort(QvDevice::PORT_USRT_0, "N1-64"), 0u);
  // This cause reports room for 128 bytes, where the 0x800 used elsewhere lets a chunk of 256
  // follow.
  serial->SetUsrtRoomCause(0x1000);
  data.assign(600, 0xAA);
  const auto start = Clock::now();
  EXPECT_EQ(device->SendCommand(QvDevice::PORT_USRT_0, data.data(), data.size(), 0), 0u) << Message(*device);
  EXPECT_GE(ElapsedMs(start), 2504);
  // The list still holds the 200-byte chunk of the first transfer at index 0. The 600 bytes are
  // the chunks 1 to 4: 256 + 128 + 128 + 88.
  auto chunks = serial->UsrtChunks();
  ASSERT_EQ(chunks.size(), 5u);
  EXPECT_EQ(chunks[1].bytes.size(), 256u);
  EXPECT_EQ(chunks[2].bytes.size(), 128u);
  EXPECT_EQ(chunks[4].bytes.size(), 88u);
  EXPECT_EQ(chunks[4].transferBits, 1);
}

TEST_F(SerialDevice, UsrtTransferThatDoesNotEnd) {
  Start("127.0.41.11");
  serial->SetUsrtRoomCause(0);
  // The default byte time: 300 x 0.03 = 9, raised to 50; a wait of 300 ms.
  Bytes data(300, 1);
  const auto start = Clock::now();
  EXPECT_EQ(device->SendCommand(QvDevice::PORT_USRT_0, data.data(), data.size(), 0), 30u);
  // 300 is the answer time-out of 200 ms plus twice the raised 50 ms.
  EXPECT_GE(ElapsedMs(start), 300);
  EXPECT_EQ(Message(*device), "USRT did not send byte in the expected time");
  // A chunk without acknowledge: three answer time-outs, then the refusal;
  // a mismatching acknowledge: "Invalid response from device".
  serial->SetUsrtRoomCause(0x800);
  serial->DropUsrtAnswers(1);
  // Ten bytes make a single chunk, so the one dropped answer is the one this call waits for. The
  // code is the same 30 as above; the message tells a missing acknowledge from a transfer that did
  // not end.
  EXPECT_EQ(device->SendCommand(QvDevice::PORT_USRT_0, data.data(), 10, 0), 30u);
  EXPECT_EQ(Message(*device), "The device does not respond");
  serial->BadUsrtAnswers(1);
  EXPECT_EQ(device->SendCommand(QvDevice::PORT_USRT_0, data.data(), 10, 0), 12u);
  EXPECT_EQ(Message(*device), "Invalid response from device");
  // None of the three failures takes the links down, so the next send can follow without a new
  // Connect.
  EXPECT_EQ(device->GetLinkState(), LINK_STATE_CONNECTED);
}

TEST_F(SerialDevice, UsrtReceive) {
  Start("127.0.41.12");
  serial->UsrtReceive({1, 2, 3, 4});
  // The bytes reach the queue from the interrupt side, not through a call made here, so the test
  // has to wait for them, for about 500 ms at most.
  for (int i = 0; i < 500 && device->GetAnswerQueueSize(QvDevice::PORT_USRT_0) < 4; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(device->GetAnswerQueueSize(QvDevice::PORT_USRT_0), 4u);
  uint8_t answer[6] = {};
  unsigned int size = 3;
  ASSERT_EQ(device->ReceiveAnswer(QvDevice::PORT_USRT_0, answer, &size, 0), 0u);
  EXPECT_EQ(Bytes(answer, answer + 3), (Bytes{1, 2, 3}));
  // One of the four bytes is still queued at this point, so the reset has something to discard.
  EXPECT_EQ(device->ResetAnswerQueue(QvDevice::PORT_USRT_0), 0u);
  EXPECT_EQ(device->GetAnswerQueueSize(QvDevice::PORT_USRT_0), 0u);
}

TEST_F(SerialDevice, UsrtReceiveWithoutInterruptsKeepsTheStoredError) {
  Start("127.0.41.13", false);
  // Plants an error to look for afterwards: the refused receive returns 26 but must not replace
  // the stored message.
  device->Fail("earlier", 19, 1);
  uint8_t answer[4];
  unsigned int size = 4;
  EXPECT_EQ(device->ReceiveAnswer(QvDevice::PORT_USRT_0, answer, &size, 0), 26u);
  // The caller asked for 4 and gets 0 back, so it does not take the untouched buffer for an
  // answer.
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(Message(*device), "earlier");
}

TEST_F(SerialDevice, I2CAndBytePort) {
  Start("127.0.41.14");
  emulator->ClearReceived();
  // 256 is the first value that does not fit. It is refused before register 0x5C is written, so
  // nothing reaches the bus.
  EXPECT_EQ(device->SendCommand(QvDevice::PORT_I2C_0, "\x12", 1, 256), 18u);
  EXPECT_EQ(Message(*device), "aInfo must be between 0 and 255");
  EXPECT_TRUE(WritesTo(0x5C).empty());
  EXPECT_EQ(device->SendCommand(QvDevice::PORT_REGISTER_0, "AB", 2, 18), 0u);
  // One write for each byte, with bit 31 set, the info value in bits 8 to 15 and the byte below
  // it: 18 is 0x12 and 'A' is 0x41, which gives 0x80001241.
  EXPECT_EQ(WritesTo(0x68), (std::vector<uint32_t>{0x80001241, 0x80001242}));
  serial->QueuePortBytes({0x31, 0x32});
  char answer[2] = {};
  unsigned int size = 2;
  EXPECT_EQ(device->ReceiveAnswer(QvDevice::PORT_REGISTER_0, answer, &size, 0), 0u);
  EXPECT_EQ(std::string(answer, 2), "12");
  EXPECT_EQ(device->ResetAnswerQueue(QvDevice::PORT_REGISTER_0), 0u);
  EXPECT_EQ(serial->PortResets(), 1);
  // The reset ends with a 0 in the port register, which clears the info value and the byte left
  // there by the send.
  EXPECT_EQ(WritesTo(0x68).back(), 0u);
}

#ifdef HAVE_EMULATED_I2C
TEST_F(SerialDevice, I2CTransfersThroughThePortAndTheBoundedBusyPoll) {
  Start("127.0.41.17");
  nvi::EmuI2C i2c(*emulator);
  i2c.SetDeviceBytes(0x50, 0x77, 0x00);
  EXPECT_EQ(device->SendCommand(QvDevice::PORT_I2C_0, "\x12\x34", 2, 0x50), 0u) << Message(*device);
  EXPECT_EQ(i2c.Written(0x50), (Bytes{0x12, 0x34}));
  uint8_t answer[3] = {};
  unsigned int size = 1;
  EXPECT_EQ(device->ReceiveAnswer(QvDevice::PORT_I2C_0, answer, &size, 0x50), 0u) << Message(*device);
  EXPECT_EQ(answer[0], 0x77);
  EXPECT_EQ(size, 1u);
  // The bus address sits in bits 16 to 23, shifted up by one, with the lowest bit set for a read:
  // 0x50 becomes 0xA0 for the write and 0xA1 for the read. The data bytes follow low byte first,
  // so 0x12, 0x34 shows as 0x3412.
  EXPECT_EQ(i2c.Requests(), (std::vector<uint32_t>{0xC0A03412, 0x80A10000}));
  // A transfer carries at most 2 bytes; more are refused before the bus.
  size = 3;
  EXPECT_EQ(device->ReceiveAnswer(QvDevice::PORT_I2C_0, answer, &size, 0x50), 18u);
  EXPECT_EQ(i2c.Requests().size(), 2u);
  // A bus that stays busy: the reset of the port gives up after 101 reads.
  i2c.SetBusyReads(1000);
  EXPECT_EQ(device->SendCommand(QvDevice::PORT_I2C_0, "\x01", 1, 0x50), 30u);
  // Taken after the send, because that one polls the status too and its reads must not count as
  // the reset's.
  const uint32_t before = i2c.StatusReads();
  EXPECT_EQ(device->ResetAnswerQueue(QvDevice::PORT_I2C_0), 30u);
  EXPECT_EQ(Message(*device), "I2C Timeout");
  EXPECT_EQ(i2c.StatusReads() - before, 101u);
  EXPECT_EQ(device->GetLinkState(), LINK_STATE_CONNECTED);
}
#endif

TEST_F(SerialDevice, RawPacketsOnTheCommandPort) {
  Start("127.0.41.18");
  emulator->PokeRegister(0x48, 0x01020304);
  // Read register 0x48 with request id 0x7777, by hand.
  const uint8_t request[] = {0x04, 0x01, 0x77, 0x77, 0x04, 0x00, 0x48, 0x00, 0x00, 0x00};
  EXPECT_EQ(device->SendCommand(QvDevice::PORT_COMMAND, request, sizeof request, 0), 0u);
  uint8_t answer[64] = {};
  unsigned int size = sizeof answer;
  EXPECT_EQ(device->ReceiveAnswer(QvDevice::PORT_COMMAND, answer, &size, 0), 0u);
  // The answer repeats the ten bytes of the request, with the second byte 0 in place of 1, and
  // adds the register value low byte first: 0x01020304 arrives as 04 03 02 01. Size shrinks from
  // 64 to these 14 bytes.
  EXPECT_EQ(Bytes(answer, answer + size),
            (Bytes{0x04, 0x00, 0x77, 0x77, 0x04, 0x00, 0x48, 0x00, 0x00, 0x00, 0x04, 0x03, 0x02, 0x01}));
  EXPECT_EQ(device->SendCommand(QvDevice::PORT_COMMAND, request, sizeof request, 0), 0u);
  // Discards the answer to the second request. The receive after it finds nothing, and on this
  // port that is a success with size 0, not a time-out.
  EXPECT_EQ(device->ResetAnswerQueue(QvDevice::PORT_COMMAND), 0u);
  // The call before left 14 here; size has to be set to the room in the buffer again before each
  // receive.
  size = sizeof answer;
  EXPECT_EQ(device->ReceiveAnswer(QvDevice::PORT_COMMAND, answer, &size, 0), 0u);
  EXPECT_EQ(size, 0u);
  // Ports above 5 do nothing.
  EXPECT_EQ(device->SendCommand(static_cast<QvDevice::Port>(6), "x", 1, 0), 0u);
  EXPECT_EQ(device->ResetAnswerQueue(static_cast<QvDevice::Port>(6)), 0u);
}

TEST_F(SerialDevice, SecondUartEcho) {
  Start("127.0.41.19");
  auto second = std::make_shared<nvi::EmuScriptedPeer>();
  second->OnBytes({'v'}, {'1', '.', '0'});
  serial->AttachPeer(1, second);
  ASSERT_EQ(device->SendCommand(QvDevice::PORT_SERIAL_1, "v", 1, 0), 0u);
  EXPECT_EQ(serial->Transmitted(1), Bytes{'v'});
  // The byte must go to the addressed UART alone; the answer queues are checked for the same
  // separation at the end.
  EXPECT_TRUE(serial->Transmitted(0).empty());
  char answer[3] = {};
  unsigned int size = 3;
  ASSERT_EQ(device->ReceiveAnswer(QvDevice::PORT_SERIAL_1, answer, &size, 0), 0u) << Message(*device);
  EXPECT_EQ(std::string(answer, 3), "1.0");
  EXPECT_EQ(device->GetAnswerQueueSize(QvDevice::PORT_SERIAL_0), 0u);
}

TEST_F(SerialDevice, ThroughTheDriverTheOptionIsSetAroundEachPortSend) {
  auto fake = std::make_shared<FakeDriver>();
  const QvAdapterID nic(0x00, 0x50, 0xC2, 0x77, 0x00, 0x41);
  fake->AddInstance(false, nic, inet_addr("127.0.0.1"));
  SetDriverBackend(fake);
  StartEmulator("127.0.41.20");
  peer->SetEcho(true);
  config.AddDevice();
  config.SetAddress(("[" + TestLoopbackAddress::Chosen("127.0.41.20") + "]").c_str());
  config.SetAccessMode(QvConfig::MODE_DRV);
  config.SetAdapterID(nic);
  config.SetAnswerTimeOut(50);
  device.reset(new QvDevice());
  ASSERT_EQ(device->Connect(config, QvDevice::FLAG_COMMAND_ONLY), 0u) << Message(*device);
  // Option requests made up to here, connecting included, are left out of the count below.
  const size_t before = fake->Requests(IOCTL_CMD_OPTION).size();
  ASSERT_EQ(device->SendCommand(QvDevice::PORT_SERIAL_0, "ok", 2, 0), 0u) << Message(*device);
  const uint8_t request[] = {0x04, 0x01, 0x55, 0x55, 0x04, 0x00, 0x48, 0x00, 0x00, 0x00};
  ASSERT_EQ(device->SendCommand(QvDevice::PORT_COMMAND, request, sizeof request, 0), 0u) << Message(*device);
  // {1, 0, 0, 0} before the UART is touched, {0, 0, 0, 0} after it and after
  // the raw packet (four 32-bit fields, the value in the low byte).
  auto options = fake->Requests(IOCTL_CMD_OPTION);
  // Three more: one before and one after the UART send, and one after the raw packet.
  ASSERT_EQ(options.size(), before + 3);
  const Bytes one = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const Bytes zero(16, 0);
  EXPECT_EQ(options[before].input, one);
  EXPECT_EQ(options[before + 1].input, zero);
  EXPECT_EQ(options[before + 2].input, zero);
  char answer[2] = {};
  unsigned int size = 2;
  ASSERT_EQ(device->ReceiveAnswer(QvDevice::PORT_SERIAL_0, answer, &size, 0), 0u) << Message(*device);
  EXPECT_EQ(std::string(answer, 2), "ok");
  device.reset();
  SetDriverBackend(nullptr);
}

TEST_F(SerialDevice, AnswerQueueSizeOfOtherPortsAndAfterTeardown) {
  Start("127.0.41.15");
  // The first word carries the byte 0x31 and the second has no bits set. Both are queued, since
  // words are sorted out when an answer is read and not when they arrive.
  serial->InjectWords(0, {0x00010031, 0x00000000});
  for (int i = 0; i < 500 && device->GetAnswerQueueSize(QvDevice::PORT_SERIAL_0) < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(device->GetAnswerQueueSize(QvDevice::PORT_SERIAL_0), 2u);  // words, with or without a byte
  // A port without such a queue gives 0 as an empty one does; the stored message is what shows
  // that the port was refused.
  EXPECT_EQ(device->GetAnswerQueueSize(QvDevice::PORT_I2C_0), 0u);
  EXPECT_EQ(Message(*device), "Invalid port value, must be between QvDevice::PORT_SERIAL_0 or QvDevice::PORT_SERIAL_1");
  EXPECT_EQ(device->ResetAnswerQueue(QvDevice::PORT_SERIAL_0), 0u);
  EXPECT_EQ(device->GetAnswerQueueSize(QvDevice::PORT_SERIAL_0), 0u);
  // Puts a word in the queue again, so that the 0 after Disconnect comes from the teardown and not
  // from the reset above.
  serial->InjectWords(0, {0x00010031});
  for (int i = 0; i < 500 && device->GetAnswerQueueSize(QvDevice::PORT_SERIAL_0) < 1; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(device->Disconnect(), 0u);
  EXPECT_EQ(device->GetAnswerQueueSize(QvDevice::PORT_SERIAL_0), 0u);
}

TEST_F(SerialDevice, QueueSizeWhileAnotherThreadTearsTheLinksDown) {
  Start("127.0.41.16");
  std::atomic<bool> stop{false};
  // The sizes read are ignored, as they depend on timing. What counts is that the call can run at
  // any moment while the other thread removes and rebuilds the links.
  std::thread poller([&] {
    while (!stop) device->GetAnswerQueueSize(QvDevice::PORT_SERIAL_0);
  });
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(device->Disconnect(), 0u);
    EXPECT_EQ(device->Connect(config, QvDevice::FLAG_COMMAND_ONLY), 0u);
  }
  // Set before the join, as the poller has no other way to end; the thread must be joined before
  // device and stop go out of use.
  stop = true;
  poller.join();
}

}  // namespace
