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
#include <map>
#include <string>
#include <vector>

#include "PacketRing.h"
#include "testing/TestLoopbackAddress.h"

namespace {

// A device's loopback address: the one named unless a run beside this one
// holds it (127.0.125.x: used by no test); its ports are fixed.
const char* Own(const char* named) {
  static std::map<std::string, std::string> taken;
  auto it = taken.find(named);
  if (it == taken.end()) it = taken.emplace(named, TestLoopbackAddress::Own(named, "127.0.125.", 1, 99)).first;
  return it->second.c_str();
}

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
  const int channel = Bound(Own("127.0.122.1"), 20202);
  const int otherChannel = Bound(Own("127.0.122.1"), 20203);
  const int otherDevice = Bound(Own("127.0.122.2"), 20202);
  PacketRing ring;
  std::string error;
  ASSERT_TRUE(ring.Open(::inet_addr("127.0.0.1"), ::inet_addr(Own("127.0.122.1")), 20202, PortOf(link), &error))
      << error;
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
  const int device = Bound(Own("127.0.123.1"), 20202);
  PacketRing ring;
  std::string error;
  ASSERT_TRUE(ring.Open(::inet_addr("127.0.0.1"), ::inet_addr(Own("127.0.123.1")), 20202, PortOf(link), &error))
      << error;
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
  const int device = Bound(Own("127.0.123.1"), 20203);
  PacketRing ring;
  std::string error;
  ASSERT_TRUE(ring.Open(::inet_addr("127.0.0.1"), ::inet_addr(Own("127.0.123.1")), 20203, PortOf(link), &error))
      << error;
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
  const bool opened = ring.Open(::inet_addr("127.0.0.1"), ::inet_addr(Own("127.0.122.1")), 20202, 9, &error);
  return !opened && error.find("Packet socket") == 0 && !ring.IsOpen() ? 0 : 1;
}

TEST(PacketRing, WithoutCapNetRawItCannotBeOpened) {
  if (!MayOpenRings()) GTEST_SKIP() << "no CAP_NET_RAW here to drop";
  EXPECT_EXIT(::_exit(OpenWithoutCapNetRaw()), ::testing::ExitedWithCode(0), "");
}

}  // namespace

namespace {

// Blocks laid out by hand as the kernel hands them over (TPACKET_V3): the
// block header, then frames of a 48-byte header, the Ethernet, IPv4 and UDP
// headers and the payload.
struct HandBlocks {
  std::vector<uint8_t> memory = std::vector<uint8_t>(size_t{PacketRing::BLOCK_SIZE} * PacketRing::BLOCK_COUNT);
  static constexpr uint32_t kFirst = 48;

  uint8_t* Block(size_t i) { return memory.data() + i * PacketRing::BLOCK_SIZE; }
  static void Put32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
  }
  static void Put16(uint8_t* at, uint16_t v) { at[0] = uint8_t(v), at[1] = uint8_t(v >> 8); }
  // Status "the user's", `count` frames from offset 48.
  void Hand(size_t i, uint32_t count) {
    Put32(Block(i) + 8, 1);       // block_status: TP_STATUS_USER
    Put32(Block(i) + 12, count);  // num_pkts
    Put32(Block(i) + 16, kFirst); // offset_to_first_pkt
  }
  // A frame at `offset` whose datagram carries `payload`; its header says the
  // capture is `snaplen` bytes long (0: the frame's own length).
  uint32_t Frame(size_t i, uint32_t offset, uint32_t next, const std::string& payload, uint32_t snaplen = 0) {
    uint8_t* f = Block(i) + offset;
    const uint32_t length = 14 + 20 + 8 + uint32_t(payload.size());
    Put32(f + 0, next);                               // tp_next_offset
    Put32(f + 12, snaplen != 0 ? snaplen : length);   // tp_snaplen
    Put32(f + 16, length);                            // tp_len
    Put16(f + 24, 48);                                // tp_mac
    uint8_t* packet = f + 48;
    packet[12] = 0x08;
    packet[14] = 0x45;                                // IPv4, 20-byte header
    packet[14 + 20 + 4] = uint8_t((8 + payload.size()) >> 8);
    packet[14 + 20 + 5] = uint8_t(8 + payload.size());
    std::copy(payload.begin(), payload.end(), packet + 14 + 20 + 8);
    return 48 + length;
  }
};

std::vector<std::string> TakeAll(PacketRing& ring) {
  std::vector<std::string> got;
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  while (ring.Take(data, size)) got.emplace_back(reinterpret_cast<const char*>(data), size);
  return got;
}

}  // namespace

// A frame must lie inside its block with all it captured: one that reaches
// past the block's end ends the block's walk, and the next block is read.
TEST(PacketRing, AFrameReachingPastItsBlockIsNotRead) {
  HandBlocks blocks;
  blocks.Hand(0, 2);
  const uint32_t first = blocks.Frame(0, HandBlocks::kFirst, 0, "first");
  const uint32_t second = (HandBlocks::kFirst + first + 15) / 16 * 16;
  HandBlocks::Put32(blocks.Block(0) + HandBlocks::kFirst, second - HandBlocks::kFirst);
  // Its capture claims more than the block holds after it; the bytes there
  // (the next block's start) look like a datagram.
  blocks.Frame(0, second, 0, "beyond", PacketRing::BLOCK_SIZE - second);
  blocks.Hand(1, 1);
  blocks.Frame(1, HandBlocks::kFirst, 0, "next block");
  PacketRing ring;
  ring.AttachBlocksForTests(blocks.memory.data());
  EXPECT_EQ(TakeAll(ring), (std::vector<std::string>{"first", "next block"}));
  EXPECT_EQ(ring.BlocksTaken(), 2u);
  // Both went back to the kernel.
  EXPECT_EQ(blocks.Block(0)[8], 0);
  EXPECT_EQ(blocks.Block(1)[8], 0);
}

// A block whose first frame or next frame lies outside it, or off a frame
// header's alignment, gives nothing from there on.
TEST(PacketRing, FramesOutsideTheBlockOrOffAlignmentEndItsWalk) {
  struct Case {
    const char* what;
    uint32_t firstOffset;
    uint32_t nextOffset;
  };
  for (const Case& c : {Case{"first beyond the block", PacketRing::BLOCK_SIZE + 16, 0},
                        Case{"first off alignment", HandBlocks::kFirst + 2, 0},
                        Case{"next beyond the block", HandBlocks::kFirst, PacketRing::BLOCK_SIZE},
                        Case{"next off alignment", HandBlocks::kFirst, 130}}) {
    SCOPED_TRACE(c.what);
    HandBlocks blocks;
    blocks.Hand(0, 2);
    const bool firstGood = c.firstOffset == HandBlocks::kFirst;
    HandBlocks::Put32(blocks.Block(0) + 16, c.firstOffset);
    blocks.Frame(0, HandBlocks::kFirst, c.nextOffset, "one");
    if (c.nextOffset != 0 && c.nextOffset < PacketRing::BLOCK_SIZE - 200)
      blocks.Frame(0, HandBlocks::kFirst + c.nextOffset, 0, "two");
    PacketRing ring;
    ring.AttachBlocksForTests(blocks.memory.data());
    EXPECT_EQ(TakeAll(ring), firstGood ? std::vector<std::string>{"one"} : std::vector<std::string>{});
    EXPECT_EQ(blocks.Block(0)[8], 0);
  }
}
