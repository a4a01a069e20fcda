// The packet ring on loopback: only the datagrams of one channel (its source
// address and port, to the link's port) reach it, whole and in order; the
// other channel of the same device and another device are filtered out in
// the kernel; without CAP_NET_RAW it cannot be opened. Devices on
// 127.0.122.1 and 127.0.122.2.

#include <arpa/inet.h>
#include <linux/capability.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "PacketRing.h"

namespace {

int Bound(const char* address, uint16_t port) {
  const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = ::inet_addr(address);
  EXPECT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << address << ":" << port;
  return s;
}

uint16_t PortOf(int s) {
  sockaddr_in a{};
  socklen_t length = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
  return ntohs(a.sin_port);
}

void SendTo(int from, uint16_t port, const std::vector<uint8_t>& bytes) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = ::inet_addr("127.0.0.1");
  ASSERT_EQ(::sendto(from, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a),
            static_cast<ssize_t>(bytes.size()));
}

bool MayOpenRings() {
  const int s = ::socket(AF_PACKET, SOCK_RAW, 0);
  if (s < 0) return false;
  ::close(s);
  return true;
}

TEST(PacketRing, OnlyTheChannelsDatagramsReachTheRing) {
  if (!MayOpenRings()) GTEST_SKIP() << "no CAP_NET_RAW here";
  const int link = Bound("127.0.0.1", 0);
  const int channel = Bound("127.0.122.1", 20202);
  const int otherChannel = Bound("127.0.122.1", 20203);
  const int otherDevice = Bound("127.0.122.2", 20202);
  PacketRing ring;
  std::string error;
  ASSERT_TRUE(ring.Open(::inet_addr("127.0.0.1"), ::inet_addr("127.0.122.1"), 20202, PortOf(link), &error)) << error;
  EXPECT_EQ(ring.InterfaceName(), "lo");
  // 1440-byte payloads numbered in their first two bytes; the others 100.
  for (int i = 0; i < 40; ++i) {
    std::vector<uint8_t> bytes(1440, static_cast<uint8_t>(i * 3));
    bytes[0] = static_cast<uint8_t>(i);
    bytes[1] = 0xA5;
    SendTo(channel, PortOf(link), bytes);
    SendTo(otherChannel, PortOf(link), std::vector<uint8_t>(100, 0x11));
    SendTo(otherDevice, PortOf(link), std::vector<uint8_t>(100, 0x22));
  }
  // A datagram of the channel to another port of this host is not the link's.
  const int stranger = Bound("127.0.0.1", 0);
  SendTo(channel, PortOf(stranger), std::vector<uint8_t>(100, 0x33));
  int got = 0;
  for (int waited = 0; waited < 50 && got < 40; ++waited) {
    ASSERT_TRUE(ring.Wait(20));
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    while (ring.Take(data, size)) {
      ASSERT_EQ(size, 1440u);
      EXPECT_EQ(data[0], got);
      EXPECT_EQ(data[1], 0xA5);
      EXPECT_EQ(data[1439], static_cast<uint8_t>(got * 3));
      ++got;
    }
  }
  EXPECT_EQ(got, 40);
  ASSERT_TRUE(ring.Wait(5));
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  EXPECT_FALSE(ring.Take(data, size)) << "nothing else came";
  for (int s : {link, channel, otherChannel, otherDevice, stranger}) ::close(s);
}

// In a process of its own: CAP_NET_RAW out of the effective set, then an
// open. 0 when it failed as it should, 1 when it opened, 2 when the
// capability could not be dropped.
int OpenWithoutCapNetRaw() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  ::syscall(SYS_capget, &header, data);
  data[CAP_NET_RAW / 32].effective &= ~(1u << (CAP_NET_RAW % 32));
  if (::syscall(SYS_capset, &header, data) != 0) return 2;
  PacketRing ring;
  std::string error;
  const bool opened = ring.Open(::inet_addr("127.0.0.1"), ::inet_addr("127.0.122.1"), 20202, 9, &error);
  return !opened && error.find("Packet socket") == 0 && !ring.IsOpen() ? 0 : 1;
}

TEST(PacketRing, WithoutCapNetRawItCannotBeOpened) {
  if (!MayOpenRings()) GTEST_SKIP() << "no CAP_NET_RAW here to drop";
  EXPECT_EXIT(::_exit(OpenWithoutCapNetRaw()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
