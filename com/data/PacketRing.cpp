#include "PacketRing.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/filter.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

struct PacketRing::BlockHeader : tpacket_block_desc {};

namespace {

// The name of the interface that holds the address (network order).
std::string InterfaceOf(uint32_t address) {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return {};
  std::string name;
  for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET) continue;
    if (reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr == address) {
      name = a->ifa_name;
      break;
    }
  }
  ::freeifaddrs(list);
  return name;
}

}  // namespace

PacketRing::~PacketRing() { Close(); }

bool PacketRing::Fail(std::string* error, const char* what) {
  if (error != nullptr) *error = std::string(what) + ": " + std::strerror(errno);
  Close();
  return false;
}

bool PacketRing::Open(uint32_t localAddress, uint32_t sourceAddress, uint16_t sourcePort, uint16_t localPort,
                      std::string* error) {
  Close();
  interface_ = InterfaceOf(localAddress);
  const unsigned index = interface_.empty() ? 0 : ::if_nametoindex(interface_.c_str());
  if (index == 0) {
    errno = ENODEV;
    return Fail(error, "No interface holds the link's address");
  }
  // Only the IPv4 receive side: nothing until the filter is in place.
  fd_ = ::socket(AF_PACKET, SOCK_RAW, 0);
  if (fd_ < 0) return Fail(error, "Packet socket");
  // IPv4, UDP, the channel's source address and port, the link's port; the
  // IP header's length taken from the packet. Offsets are those of an
  // Ethernet frame (the loopback interface has the same header).
  const uint32_t source = ntohl(sourceAddress);
  sock_filter code[] = {
      {0x28, 0, 0, 12},          // ldh [12]            ether type
      {0x15, 0, 11, 0x0800},     // jeq IPv4
      {0x30, 0, 0, 23},          // ldb [23]            protocol
      {0x15, 0, 9, 17},          // jeq UDP
      {0x20, 0, 0, 26},          // ld [26]             source address
      {0x15, 0, 7, source},      // jeq
      {0x28, 0, 0, 20},          // ldh [20]            fragment offset and flags
      {0x45, 5, 0, 0x1FFF},      // jset: a fragment is dropped
      {0xB1, 0, 0, 14},          // ldxb 4*([14]&0xf)   IP header length
      {0x48, 0, 0, 14},          // ldh [x+14]          source port
      {0x15, 0, 2, sourcePort},  // jeq
      {0x48, 0, 0, 16},          // ldh [x+16]          destination port
      {0x15, 1, 0, localPort},   // jeq -> accept
      {0x06, 0, 0, 0},           // drop
      {0x06, 0, 0, 0x40000},     // accept
  };
  sock_fprog program{static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
  if (::setsockopt(fd_, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) != 0)
    return Fail(error, "Packet filter");
  int one = 1;
  ::setsockopt(fd_, SOL_PACKET, PACKET_IGNORE_OUTGOING, &one, sizeof one);
  int version = TPACKET_V3;
  if (::setsockopt(fd_, SOL_PACKET, PACKET_VERSION, &version, sizeof version) != 0)
    return Fail(error, "Packet ring version");
  tpacket_req3 request{};
  request.tp_block_size = BLOCK_SIZE;
  request.tp_block_nr = BLOCK_COUNT;
  request.tp_frame_size = FRAME_SIZE;
  request.tp_frame_nr = BLOCK_SIZE / FRAME_SIZE * BLOCK_COUNT;
  request.tp_retire_blk_tov = RETIRE_MS;
  if (::setsockopt(fd_, SOL_PACKET, PACKET_RX_RING, &request, sizeof request) != 0) return Fail(error, "Packet ring");
  mapSize_ = size_t{BLOCK_SIZE} * BLOCK_COUNT;
  void* map = ::mmap(nullptr, mapSize_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  if (map == MAP_FAILED) {
    mapSize_ = 0;
    return Fail(error, "Packet ring mapping");
  }
  map_ = static_cast<uint8_t*>(map);
  mapped_ = true;
  sockaddr_ll bound{};
  bound.sll_family = AF_PACKET;
  bound.sll_protocol = htons(ETH_P_IP);
  bound.sll_ifindex = static_cast<int>(index);
  if (::bind(fd_, reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0) return Fail(error, "Packet bind");
  block_ = 0;
  left_ = 0;
  reading_ = false;
  taken_ = 0;
  dropped_ = 0;
  return true;
}

void PacketRing::Close() {
  if (map_ != nullptr && mapped_) ::munmap(map_, mapSize_);
  map_ = nullptr;
  mapped_ = false;
  mapSize_ = 0;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  reading_ = false;
  left_ = 0;
}

PacketRing::BlockHeader* PacketRing::Block(uint32_t index) const {
  return reinterpret_cast<BlockHeader*>(map_ + size_t{index} * BLOCK_SIZE);
}

void PacketRing::ReleaseCurrent() {
  Block(block_)->hdr.bh1.block_status = TP_STATUS_KERNEL;
  __atomic_thread_fence(__ATOMIC_SEQ_CST);
  block_ = (block_ + 1) % BLOCK_COUNT;
  reading_ = false;
}

bool PacketRing::Take(const uint8_t*& data, uint32_t& size) {
  if (map_ == nullptr) return false;
  for (;;) {
    if (!reading_) {
      BlockHeader* block = Block(block_);
      if ((__atomic_load_n(&block->hdr.bh1.block_status, __ATOMIC_ACQUIRE) & TP_STATUS_USER) == 0) return false;
      // The first frame's place as the kernel gives it: inside the block, on
      // a frame header's alignment, or the block holds nothing to read.
      const uint32_t first = block->hdr.bh1.offset_to_first_pkt;
      const bool placed = first <= BLOCK_SIZE && first % alignof(tpacket3_hdr) == 0;
      left_ = placed ? block->hdr.bh1.num_pkts : 0;
      next_ = reinterpret_cast<const uint8_t*>(block) + (placed ? first : 0);
      reading_ = true;
      ++taken_;
    }
    if (left_ == 0) {
      ReleaseCurrent();
      continue;
    }
    // Every frame and what it captured lie inside the block, or the rest of
    // the block is not read.
    const uint8_t* blockStart = reinterpret_cast<const uint8_t*>(Block(block_));
    const uint8_t* blockEnd = blockStart + BLOCK_SIZE;
    if (size_t(blockEnd - next_) < sizeof(tpacket3_hdr)) {
      left_ = 0;
      continue;
    }
    const auto* frame = reinterpret_cast<const tpacket3_hdr*>(next_);
    const size_t room = size_t(blockEnd - next_);
    const uint32_t captured = frame->tp_snaplen;
    if (frame->tp_mac > room || captured > room - frame->tp_mac) {
      left_ = 0;
      continue;
    }
    const uint8_t* packet = next_ + frame->tp_mac;
    // A frame that names no next one (or one outside the block) is the last.
    if (frame->tp_next_offset == 0 || frame->tp_next_offset >= room ||
        frame->tp_next_offset % alignof(tpacket3_hdr) != 0) {
      left_ = 1;
      next_ = blockEnd;
    } else {
      next_ += frame->tp_next_offset;
    }
    --left_;
    // Ethernet, IPv4 (its length from the packet), UDP.
    if (captured < 14 + 20 + 8) continue;
    const uint32_t ipLength = (packet[14] & 0x0F) * 4u;
    if (captured < 14 + ipLength + 8) continue;
    const uint8_t* udp = packet + 14 + ipLength;
    const uint32_t udpLength = static_cast<uint32_t>(udp[4]) << 8 | udp[5];
    if (udpLength < 8 || 14 + ipLength + udpLength > captured) continue;
    data = udp + 8;
    size = udpLength - 8;
    return true;
  }
}

bool PacketRing::Wait(uint32_t ms) {
  if (fd_ < 0) return false;
  pollfd p{fd_, POLLIN | POLLERR, 0};
  const int r = ::poll(&p, 1, static_cast<int>(ms));
  if (r < 0) return errno == EINTR;
  return (p.revents & (POLLERR | POLLNVAL | POLLHUP)) == 0;
}

void PacketRing::Drain() {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  while (Take(data, size)) {
  }
}

void PacketRing::AttachBlocksForTests(uint8_t* blocks) {
  Close();
  map_ = blocks;
  mapSize_ = size_t{BLOCK_SIZE} * BLOCK_COUNT;
  block_ = 0;
  left_ = 0;
  reading_ = false;
  taken_ = 0;
  dropped_ = 0;
}

uint64_t PacketRing::Dropped() {
  tpacket_stats_v3 stats{};
  socklen_t length = sizeof stats;
  if (fd_ >= 0 && ::getsockopt(fd_, SOL_PACKET, PACKET_STATISTICS, &stats, &length) == 0) dropped_ += stats.tp_drops;
  return dropped_;
}
