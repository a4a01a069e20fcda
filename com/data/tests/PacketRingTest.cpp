// The packet ring on loopback: only the datagrams of one channel (its source
// address and port, to the link's port) reach it, whole and in order; the
// other channel of the same device and another device are filtered out in
// the kernel; without CAP_NET_RAW it cannot be opened. Devices on
// 127.0.122.1 and 127.0.122.2. A slow stream and a stream of many blocks
// from 127.0.123.1.

#include <arpa/inet.h>
#include <linux/capability.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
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

// Takes what the ring hands over until `count` datagrams came (or the ring
// has handed over nothing for a long while), checking each one's number.
int TakeNumbered(PacketRing& ring, int first, int count) {
  int got = 0;
  for (int idle = 0; idle < 100 && got < count; ++idle) {
    if (!ring.Wait(50)) return got;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    while (ring.Take(data, size)) {
      EXPECT_EQ(size, 1440u);
      const int number = data[0] | data[1] << 8;
      EXPECT_EQ(number, (first + got) & 0xFFFF);
      ++got;
      idle = 0;
    }
  }
  return got;
}

std::vector<uint8_t> Numbered(int number) {
  std::vector<uint8_t> bytes(1440, 0x5A);
  bytes[0] = static_cast<uint8_t>(number);
  bytes[1] = static_cast<uint8_t>(number >> 8);
  return bytes;
}

// A slow stream: each image (a few datagrams, far less than a block) is sent
// only once the ring has handed over the one before, so nothing behind an
// image's end pushes its block out: the ring must hand over the block that
// holds it by itself (its retire time-out). Every image comes whole before
// the next one starts. Once the link's socket has received an image (so
// the ring has seen it too) and the ring has then been read empty, the
// image is in the block it was reading or the next one: a reader that
// learnt of an image's end from the socket waits for one block.
TEST(PacketRing, ASlowStreamsBlockIsHandedOverBeforeTheNextImageStarts) {
  if (!MayOpenRings()) GTEST_SKIP() << "no CAP_NET_RAW here";
  const int link = Bound("127.0.0.1", 0);
  const int device = Bound("127.0.123.1", 20202);
  PacketRing ring;
  std::string error;
  ASSERT_TRUE(ring.Open(::inet_addr("127.0.0.1"), ::inet_addr("127.0.123.1"), 20202, PortOf(link), &error)) << error;
  constexpr int kImages = 12, kPerImage = 3;
  int whole = 0;
  for (int image = 0; image < kImages; ++image) {
    for (int i = 0; i < kPerImage; ++i) SendTo(device, PortOf(link), Numbered(image * kPerImage + i));
    uint8_t received[2048];
    for (int i = 0; i < kPerImage; ++i) ASSERT_EQ(::recv(link, received, sizeof received, 0), 1440);
    int got = 0;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    while (ring.Take(data, size)) {
      EXPECT_EQ(data[0] | data[1] << 8, image * kPerImage + got);
      ++got;
    }
    const uint64_t begun = ring.BlocksTaken();
    got += TakeNumbered(ring, image * kPerImage + got, kPerImage - got);
    ASSERT_EQ(got, kPerImage) << "image " << image << " was not handed over before the next one was sent";
    EXPECT_LE(ring.BlocksTaken(), begun + 1) << "image " << image << " came in a block after the next one";
    ++whole;
  }
  EXPECT_EQ(whole, kImages);
  EXPECT_EQ(ring.Dropped(), 0u);
  for (int s : {link, device}) ::close(s);
}

// A stream of more datagrams than the ring holds at once, taken as it
// comes: every block is handed over, read and given back, the ring goes
// round more than once, and nothing is lost or out of order.
TEST(PacketRing, AStreamGoesRoundTheRingWholeAndInOrder) {
  if (!MayOpenRings()) GTEST_SKIP() << "no CAP_NET_RAW here";
  const int link = Bound("127.0.0.1", 0);
  const int device = Bound("127.0.123.1", 20203);
  PacketRing ring;
  std::string error;
  ASSERT_TRUE(ring.Open(::inet_addr("127.0.0.1"), ::inet_addr("127.0.123.1"), 20203, PortOf(link), &error)) << error;
  // About 1.25 ring sizes, in bursts of about half a block.
  const int total = static_cast<int>(PacketRing::BLOCK_SIZE / 1536 * PacketRing::BLOCK_COUNT * 5 / 4);
  const int burst = static_cast<int>(PacketRing::BLOCK_SIZE / 1536 / 2);
  int sent = 0, got = 0;
  while (sent < total) {
    const int n = std::min(burst, total - sent);
    for (int i = 0; i < n; ++i) SendTo(device, PortOf(link), Numbered(sent + i));
    sent += n;
    // Every burst before this one has been handed over (a full block, or
    // the rest of one by the time-out) before more is sent, so that the
    // loopback interface's own backlog never runs over on a busy machine.
    const int before = sent - n;
    if (before > got) got += TakeNumbered(ring, got, before - got);
    ASSERT_GE(got, before) << "datagrams sent before the last burst were not handed over";
  }
  got += TakeNumbered(ring, got, total - got);
  EXPECT_EQ(got, total);
  EXPECT_EQ(ring.Dropped(), 0u);
  for (int s : {link, device}) ::close(s);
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
