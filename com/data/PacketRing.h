#pragma once

// A memory-mapped ring of received frames (a TPACKET_V3 packet socket) bound
// to one interface and filtered in the kernel, so that only the UDP datagrams
// of one data channel (its source address and port, and the local port they
// go to) reach it. The kernel fills whole blocks and hands each over when it
// is full or after a retire time-out; Take walks the retired blocks
// datagram by datagram and gives each block back once it has been read.
// Opening needs CAP_NET_RAW: without it Open fails and the caller receives
// on its UDP socket instead. One thread uses a ring (the link's reception
// thread); no lock of its own.

#include <cstddef>
#include <cstdint>
#include <string>

class PacketRing {
 public:
  // A block is handed over when it is full: while images stream, the
  // reading thread wakes once per block, not on a clock. A block of 1 MiB
  // fills in about 8.4 ms at gigabit line rate (an image of 1 MiB a block);
  // with blocks of 256 KiB and a 1 ms time-out the thread woke about a
  // thousand times a second for blocks a quarter full, and waking and
  // polling cost it as much as placing the datagrams did.
  static constexpr uint32_t BLOCK_SIZE = 1u << 20;
  // 16 MiB in all: a reading thread that was held up has about 130 ms of a
  // stream at line rate before the kernel drops datagrams.
  static constexpr uint32_t BLOCK_COUNT = 16;
  static constexpr uint32_t FRAME_SIZE = 2048;
  // The block that holds the end of an image is handed over by the first
  // datagram of a later image that no longer fits, or, when no image follows
  // soon (a slow stream, a single image), by the retire time-out. It is
  // just below a full block's fill time at line rate, so that blocks of a
  // stream at that rate are mostly handed over full and an image that is
  // the last for a while waits at most that long.
  static constexpr uint32_t RETIRE_MS = 8;
  PacketRing() = default;
  ~PacketRing();
  PacketRing(const PacketRing&) = delete;
  PacketRing& operator=(const PacketRing&) = delete;

  // Opens the ring on the interface that carries `localAddress` (network
  // order, as the link's socket is bound) for the datagrams of
  // `sourceAddress`:`sourcePort` to `localPort` (host order). False with
  // `error` set when the ring cannot be had (no CAP_NET_RAW, no interface).
  bool Open(uint32_t localAddress, uint32_t sourceAddress, uint16_t sourcePort, uint16_t localPort,
            std::string* error = nullptr);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  int NativeSocket() const { return fd_; }
  const std::string& InterfaceName() const { return interface_; }

  // The UDP payload of the next datagram in a retired block: true with
  // `data` and `size` set, false when none waits. The payload stays valid
  // until the next call.
  bool Take(const uint8_t*& data, uint32_t& size);
  // Waits at most `ms` for a retired block; false when the socket failed
  // (interface gone).
  bool Wait(uint32_t ms);
  // Drops every datagram that waits.
  void Drain();
  // Datagrams of the channel the kernel dropped since the ring was opened,
  // because no block was free for them (the reading thread fell behind).
  uint64_t Dropped();

 private:
  bool Fail(std::string* error, const char* what);
  struct BlockHeader;
  BlockHeader* Block(uint32_t index) const;
  void ReleaseCurrent();

  int fd_ = -1;
  uint8_t* map_ = nullptr;
  size_t mapSize_ = 0;
  std::string interface_;
  uint32_t block_ = 0;             // the block being read
  uint32_t left_ = 0;              // datagrams of it not read yet
  const uint8_t* next_ = nullptr;  // the next frame header in it
  bool reading_ = false;
  uint64_t dropped_ = 0;           // the kernel's counts, which it clears on reading
};
