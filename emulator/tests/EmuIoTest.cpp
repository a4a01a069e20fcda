// The emulated I/O blocks against hand-built request bytes: the look-up table
// loaded through register 0x74 and the timestamp trigger FIFO of 0xE8/0xEC.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "EmuDevice.h"
#include "EmuIo.h"

namespace {

using Bytes = std::vector<uint8_t>;

class Peer {
 public:
  explicit Peer(const char* device) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
    to_.sin_family = AF_INET;
    to_.sin_port = htons(20200);
    ::inet_pton(AF_INET, device, &to_.sin_addr);
  }
  ~Peer() { ::close(fd_); }
  Bytes Transact(const Bytes& request) {
    ::sendto(fd_, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&to_), sizeof to_);
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 1000) <= 0) return {};
    Bytes b(2048);
    ssize_t n = ::recv(fd_, b.data(), b.size(), 0);
    b.resize(n < 0 ? 0 : n);
    return b;
  }

 private:
  int fd_ = -1;
  sockaddr_in to_{};
};

struct EmuIoTest : ::testing::Test {
  void Start(const char* address, size_t capacity = 16) {
    nvi::EmuOptions options;
    options.address = address;
    device = std::make_unique<nvi::EmuDevice>(options);
    io = std::make_unique<nvi::EmuIo>(*device, capacity);
    std::string error;
    ASSERT_TRUE(device->Start(&error)) << error;
  }
  std::unique_ptr<nvi::EmuDevice> device;
  std::unique_ptr<nvi::EmuIo> io;
};

TEST_F(EmuIoTest, TriggerFifoPushStatusAndEmpty) {
  Start("127.0.30.1", 2);
  Peer host("127.0.30.1");
  // Read 0xE8: empty FIFO, counter 0 -> 0x00000002.
  EXPECT_EQ(host.Transact({0x04, 0x01, 0x01, 0x00, 0x04, 0x00, 0xE8, 0x00, 0x00, 0x00}),
            (Bytes{0x04, 0x40, 0x01, 0x00, 0x04, 0x00, 0xE8, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00}));
  // 0xEC := 1234 (0x04D2), then 0xE8 := 0x511: mask 5, counter 1, push.
  EXPECT_EQ(host.Transact({0x05, 0x01, 0x02, 0x00, 0x04, 0x00, 0xEC, 0x00, 0x00, 0x00, 0xD2, 0x04, 0x00, 0x00}).size(),
            10u);
  EXPECT_EQ(host.Transact({0x05, 0x01, 0x03, 0x00, 0x04, 0x00, 0xE8, 0x00, 0x00, 0x00, 0x11, 0x05, 0x00, 0x00}).size(),
            10u);
  ASSERT_EQ(io->Triggers().size(), 1u);
  EXPECT_EQ(io->Triggers()[0].mask, 5);
  EXPECT_EQ(io->Triggers()[0].counter, 1);
  EXPECT_EQ(io->Triggers()[0].value, 1234u);
  // Not empty, counter 1 -> 0x00000001.
  EXPECT_EQ(host.Transact({0x04, 0x01, 0x04, 0x00, 0x04, 0x00, 0xE8, 0x00, 0x00, 0x00}),
            (Bytes{0x04, 0x40, 0x04, 0x00, 0x04, 0x00, 0xE8, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}));
  // A second push fills the two places: full -> 0x00000005; a third is not taken.
  host.Transact({0x05, 0x01, 0x05, 0x00, 0x04, 0x00, 0xE8, 0x00, 0x00, 0x00, 0x11, 0x0F, 0x00, 0x00});
  host.Transact({0x05, 0x01, 0x06, 0x00, 0x04, 0x00, 0xE8, 0x00, 0x00, 0x00, 0x11, 0x01, 0x00, 0x00});
  EXPECT_EQ(io->Triggers().size(), 2u);
  EXPECT_EQ(host.Transact({0x04, 0x01, 0x07, 0x00, 0x04, 0x00, 0xE8, 0x00, 0x00, 0x00}),
            (Bytes{0x04, 0x40, 0x07, 0x00, 0x04, 0x00, 0xE8, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00}));
  // Firing one frees a place; writing 8 empties the FIFO.
  EXPECT_TRUE(io->FireTrigger());
  EXPECT_EQ(io->Triggers().size(), 1u);
  host.Transact({0x05, 0x01, 0x08, 0x00, 0x04, 0x00, 0xE8, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00});
  EXPECT_TRUE(io->Triggers().empty());
  EXPECT_EQ(host.Transact({0x04, 0x01, 0x09, 0x00, 0x04, 0x00, 0xE8, 0x00, 0x00, 0x00})[10] & 0x6, 0x2);
}

TEST_F(EmuIoTest, LookUpTableLoadWords) {
  Start("127.0.30.2");
  Peer host("127.0.30.2");
  // Entry 0x12 with q0, q15, q16, q17: 0x8C128001; entry 0xFF with q1 and the end bit: 0xA0FF0002.
  host.Transact({0x05, 0x01, 0x01, 0x00, 0x04, 0x00, 0x74, 0x00, 0x00, 0x00, 0x01, 0x80, 0x12, 0x8C});
  EXPECT_EQ(io->LutEntry(0x12), 0x38001u);
  EXPECT_FALSE(io->LutComplete());
  host.Transact({0x05, 0x01, 0x02, 0x00, 0x04, 0x00, 0x74, 0x00, 0x00, 0x00, 0x02, 0x00, 0xFF, 0xA0});
  EXPECT_EQ(io->LutEntry(0xFF), 0x2u);
  EXPECT_TRUE(io->LutComplete());
  EXPECT_EQ(io->LutEntriesWritten(), 2u);
  // A device reset clears the table and the FIFO.
  device->ResetDevice();
  EXPECT_EQ(io->LutEntry(0x12), 0u);
  EXPECT_FALSE(io->LutComplete());
}

}  // namespace
