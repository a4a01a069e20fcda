// The emulated interface against hand-built request bytes: every request and
// every expected answer below is written out byte for byte.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "EmuDevice.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A host-side socket of the test: sends to one device port and receives
// what comes back from it.
class Peer {
 public:
  Peer(const char* device, uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
    to_.sin_family = AF_INET;
    to_.sin_port = htons(port);
    ::inet_pton(AF_INET, device, &to_.sin_addr);
  }
  ~Peer() { ::close(fd_); }
  void Send(const Bytes& b) { ::sendto(fd_, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&to_), sizeof to_); }
  // The next datagram, empty when none came within the time.
  Bytes Receive(int timeoutMs = 1000) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return {};
    Bytes b(2048);
    sockaddr_in from{};
    socklen_t len = sizeof from;
    ssize_t n = ::recvfrom(fd_, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
    lastFromPort_ = ntohs(from.sin_port);
    b.resize(n < 0 ? 0 : n);
    return b;
  }
  uint16_t lastFromPort_ = 0;

 private:
  int fd_ = -1;
  sockaddr_in to_{};
};

struct Fixture : ::testing::Test {
  void StartDevice(const char* address, nvi::EmuOptions options = {}) {
    options.address = address;
    options.identity.mac[0] = 0x00;
    options.identity.mac[1] = 0x11;
    options.identity.mac[2] = 0x22;
    options.identity.mac[3] = 0x33;
    options.identity.mac[4] = 0x44;
    options.identity.mac[5] = 0x55;
    device = std::make_unique<nvi::EmuDevice>(options);
    std::string error;
    ASSERT_TRUE(device->Start(&error)) << error;
  }
  std::unique_ptr<nvi::EmuDevice> device;
};

TEST_F(Fixture, RegisterReadAndWriteAnswersCarryTheRequestIdAndValues) {
  StartDevice("127.0.10.1");
  Peer host("127.0.10.1", 20200);
  // Read register 0x08 (id 1): answered with the power-up packet size 1440
  // and the reset flag of a device that was just powered up.
  host.Send({0x04, 0x01, 0x01, 0x00, 0x04, 0x00, 0x08, 0x00, 0x00, 0x00});
  EXPECT_EQ(host.Receive(),
            (Bytes{0x04, 0x40, 0x01, 0x00, 0x04, 0x00, 0x08, 0x00, 0x00, 0x00, 0xA0, 0x05, 0x00, 0x00}));
  EXPECT_EQ(host.lastFromPort_, 20200);
  // Write registers 0x20 and 0x24 (id 0x1234).
  host.Send(
      {0x05, 0x01, 0x34, 0x12, 0x08, 0x00, 0x20, 0x00, 0x00, 0x00, 0x64, 0x00, 0xC8, 0x00, 0x03, 0x00, 0x09, 0x00});
  EXPECT_EQ(host.Receive(), (Bytes{0x05, 0x40, 0x34, 0x12, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00}));
  EXPECT_EQ(device->PeekRegister(0x20), 0x00C80064u);
  // Read them back with register 0x00 (device id 1, module 4, sub-module 0).
  host.Send({0x04, 0x01, 0x35, 0x12, 0x08, 0x00, 0x20, 0x00, 0x00, 0x00});
  EXPECT_EQ(host.Receive(), (Bytes{0x04, 0x40, 0x35, 0x12, 0x08, 0x00, 0x20, 0x00, 0x00, 0x00, 0x64, 0x00, 0xC8, 0x00,
                                   0x03, 0x00, 0x09, 0x00}));
  host.Send({0x04, 0x01, 0x36, 0x12, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00});
  EXPECT_EQ(host.Receive(),
            (Bytes{0x04, 0x40, 0x36, 0x12, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x04, 0x00, 0x00}));
  // More than 8 registers in one read is answered with the error flag.
  host.Send({0x04, 0x01, 0x37, 0x12, 0x24, 0x00, 0x00, 0x00, 0x00, 0x00});
  EXPECT_EQ(host.Receive(), (Bytes{0x04, 0x41, 0x37, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
}

TEST_F(Fixture, ConfigWordsAndTheResetFlagSequence) {
  StartDevice("127.0.10.2");
  Peer host("127.0.10.2", 20200);
  // Configuration word 0 := 1 clears the reset flag.
  host.Send({0x07, 0x01, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00});
  EXPECT_EQ(host.Receive(), (Bytes{0x07, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
  // Words 4 and 5 := 25, 0x0102; read back.
  host.Send({0x07, 0x01, 0x03, 0x00, 0x04, 0x00, 0x04, 0x00, 0x00, 0x00, 0x19, 0x00, 0x02, 0x01});
  EXPECT_EQ(host.Receive(), (Bytes{0x07, 0x00, 0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00}));
  host.Send({0x06, 0x01, 0x04, 0x00, 0x04, 0x00, 0x04, 0x00, 0x00, 0x00});
  EXPECT_EQ(host.Receive(),
            (Bytes{0x06, 0x00, 0x04, 0x00, 0x04, 0x00, 0x04, 0x00, 0x00, 0x00, 0x19, 0x00, 0x02, 0x01}));
  // Register 0x04 with bit 30: the device resets and does not answer ...
  host.Send({0x05, 0x01, 0x05, 0x00, 0x04, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40});
  EXPECT_TRUE(host.Receive(200).empty());
  // ... and its answers carry the reset flag again, its words are cleared.
  host.Send({0x06, 0x01, 0x06, 0x00, 0x02, 0x00, 0x04, 0x00, 0x00, 0x00});
  EXPECT_EQ(host.Receive(), (Bytes{0x06, 0x40, 0x06, 0x00, 0x02, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00}));
  // The module reset answers with flags 0 and leaves the flag as it is.
  host.Send({0x09, 0x01, 0x07, 0x00, 0x00, 0x00, 0x04, 0x20, 0x00, 0x00});
  EXPECT_EQ(host.Receive(), (Bytes{0x09, 0x00, 0x07, 0x00, 0x00, 0x00, 0x04, 0x20, 0x00, 0x00}));
  EXPECT_TRUE(device->ResetFlag());
}

TEST_F(Fixture, IdentityAnswerLongAndShort) {
  nvi::EmuOptions options;
  options.identity.versionMajor = 3;
  options.identity.versionMinor = 2;
  options.identity.channelCount = 2;
  options.identity.multicast[0] = 1;
  options.identity.multicast[1] = 2;
  StartDevice("127.0.10.3", options);
  Peer host("127.0.10.3", 20200);
  host.Send({0x09, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
  EXPECT_EQ(host.Receive(), (Bytes{0x09, 0x40, 0x01, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00,  // header
                                   0x01, 0x04, 0x00, 0x17, 0x02, 0x03,                          // ids, version
                                   0x00, 0x11, 0x22, 0x33, 0x44, 0x55,                          // MAC
                                   0x7F, 0x00, 0x0A, 0x03,                                      // IPv4
                                   0x01, 0x02, 0x01, 0x00}));                                   // group, channels-1
  device.reset();
  options.identity.shortAnswer = true;
  StartDevice("127.0.10.3", options);
  host.Send({0x09, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
  Bytes answer = host.Receive();
  ASSERT_EQ(answer.size(), 26u);
  EXPECT_EQ(answer[4], 0x10);
}

TEST_F(Fixture, FaultKnobs) {
  StartDevice("127.0.10.4");
  Peer host("127.0.10.4", 20200);
  const Bytes read{0x04, 0x01, 0x10, 0x00, 0x04, 0x00, 0x08, 0x00, 0x00, 0x00};
  const Bytes answer{0x04, 0x40, 0x10, 0x00, 0x04, 0x00, 0x08, 0x00, 0x00, 0x00, 0xA0, 0x05, 0x00, 0x00};

  device->DropAnswers(2);
  host.Send(read);
  EXPECT_TRUE(host.Receive(150).empty());
  host.Send(read);
  EXPECT_TRUE(host.Receive(150).empty());
  host.Send(read);
  EXPECT_EQ(host.Receive(), answer);

  device->ErrorAnswers(1);
  host.Send(read);
  EXPECT_EQ(host.Receive(),
            (Bytes{0x04, 0x41, 0x10, 0x00, 0x04, 0x00, 0x08, 0x00, 0x00, 0x00, 0xA0, 0x05, 0x00, 0x00}));

  device->ResizeAnswers(1, 5);
  host.Send(read);
  EXPECT_EQ(host.Receive(), (Bytes{0x04, 0x40, 0x10, 0x00, 0x04}));

  device->StaleAnswers(1, 0x01);
  host.Send(read);
  EXPECT_EQ(host.Receive(),
            (Bytes{0x04, 0x01, 0x0F, 0x00, 0x04, 0x00, 0x08, 0x00, 0x00, 0x00, 0xA0, 0x05, 0x00, 0x00}));
  EXPECT_EQ(host.Receive(), answer);

  device->SetSilent(true);
  host.Send(read);
  EXPECT_TRUE(host.Receive(150).empty());
  device->SetSilent(false);
  host.Send(read);
  EXPECT_EQ(host.Receive(), answer);
  EXPECT_EQ(device->Received(nvi::kCommandPort).size(), 8u);
}

TEST_F(Fixture, InterruptsAreNumberedAndRepeatedUntilAcknowledged) {
  nvi::EmuOptions options;
  options.interruptRepeatMs = 50;
  StartDevice("127.0.10.5", options);
  Peer host("127.0.10.5", 20201);
  // Set the mask to 0x2 (request number 1); the answer repeats the id.
  host.Send({0x0A, 0x01, 0x01, 0x00, 0x04, 0x00, 0x38, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00});
  EXPECT_EQ(host.Receive(),
            (Bytes{0x0B, 0x00, 0x01, 0x00, 0x04, 0x00, 0x38, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00}));
  EXPECT_EQ(host.lastFromPort_, 20201);
  EXPECT_EQ(device->InterruptMask(), 0x2u);

  // A cause the host has not enabled waits.
  device->RaiseInterruptWords(0x10000, {100, 0x00050000});
  EXPECT_TRUE(host.Receive(120).empty());
  // Enable it (and 0x2): the interrupt goes out as number 1, and again with
  // the same number while it is not acknowledged.
  host.Send({0x0A, 0x01, 0x02, 0x00, 0x04, 0x00, 0x38, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00});
  EXPECT_EQ(host.Receive().size(), 14u);
  const Bytes first{0x0A, 0x00, 0x01, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
                    0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00};
  EXPECT_EQ(host.Receive(), first);
  EXPECT_EQ(host.Receive(), first);
  device->RaiseInterruptWords(0x2, {0x00010041});
  // Acknowledge number 1 with its cause.
  host.Send({0x0B, 0x01, 0x01, 0x00, 0x04, 0x00, 0x3C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00});
  Bytes next = host.Receive();
  while (next == first) next = host.Receive();
  EXPECT_EQ(next, (Bytes{0x0A, 0x00, 0x02, 0x00, 0x08, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x41, 0x00,
                         0x01, 0x00}));
  host.Send({0x0B, 0x01, 0x02, 0x00, 0x04, 0x00, 0x3C, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00});
  EXPECT_TRUE(device->WaitForInterruptsDone(1000));

  // A dropped mask answer.
  device->DropMaskAnswers(1);
  host.Send({0x0A, 0x01, 0x03, 0x00, 0x04, 0x00, 0x38, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
  Bytes b = host.Receive(150);
  while (!b.empty() && b[0] == 0x0A) b = host.Receive(150);  // late repeats of number 2
  EXPECT_TRUE(b.empty());
  EXPECT_EQ(device->MaskHistory(), (std::vector<uint32_t>{0x2, 0x10002, 0x0}));
}

TEST_F(Fixture, HooksSeeHostWritesAndSupplyReads) {
  StartDevice("127.0.10.6");
  Peer host("127.0.10.6", 20200);
  std::vector<std::pair<uint32_t, uint32_t>> seen;
  device->OnRegisterWrite([&](uint32_t a, uint32_t v) { seen.emplace_back(a, v); });
  device->OnRegisterRead([](uint32_t a, uint32_t& v) {
    if (a != 0x5C) return false;
    v = 0x01000000;
    return true;
  });
  host.Send({0x05, 0x01, 0x01, 0x00, 0x04, 0x00, 0x5C, 0x00, 0x00, 0x00, 0x12, 0x34, 0xA0, 0xC0});
  EXPECT_EQ(host.Receive().size(), 10u);
  host.Send({0x04, 0x01, 0x02, 0x00, 0x04, 0x00, 0x5C, 0x00, 0x00, 0x00});
  EXPECT_EQ(host.Receive(),
            (Bytes{0x04, 0x40, 0x02, 0x00, 0x04, 0x00, 0x5C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}));
  EXPECT_EQ(seen, (std::vector<std::pair<uint32_t, uint32_t>>{{0x5C, 0xC0A03412}}));

  // An extra port on the same address.
  nvi::EmuPort* data =
      device->AddPort(20202, [](nvi::EmuPort& port, const nvi::Datagram& d) { port.SendTo(d.from, Bytes{0xAB}); });
  ASSERT_NE(data, nullptr);
  Peer dataHost("127.0.10.6", 20202);
  dataHost.Send({0x01});
  EXPECT_EQ(dataHost.Receive(), Bytes{0xAB});
  EXPECT_EQ(dataHost.lastFromPort_, 20202);
}

}  // namespace
