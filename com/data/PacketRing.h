#pragma once

// A memory-mapped ring of received frames (a TPACKET_V3 packet socket) bound
// to one interface and filtered in the kernel, so that only the UDP datagrams
// of one data channel (its source address and port, and the local port they
// go to) reach it. The kernel fills whole blocks and hands each over when it
// is full or after a short retire time-out; Take walks the retired blocks
// datagram by datagram and gives each block back once it has been read.
// Opening needs CAP_NET_RAW: without it Open fails and the caller receives
// on its UDP socket instead. One thread uses a ring (the link's reception
// thread); no lock of its own.

#include <cstddef>
#include <cstdint>
#include <string>

class PacketRing {
 public:
  static constexpr uint32_t BLOCK_SIZE = 1u << 18;
  static constexpr uint32_t BLOCK_COUNT = 64;
  static constexpr uint32_t FRAME_SIZE = 2048;
  // A block is handed over after at most 1 ms: the end of an image sits in a
  // block that does not fill, and waits that long before the reading thread
  // sees it. A longer time-out rounds the arrival of every image up to
  // the retire timer's ticks (with 4 ms, images streamed back to back came
  // 8 or 12 ms apart, never between). The reading thread wakes
  // up to 1000 times a second while images stream. A slow stream hands over
  // a block each millisecond however little it holds: 64 blocks keep 64 ms
  // of it for a reading thread that was held up (a block of 256 KiB fills in
  // about 2 ms at gigabit rate), in the same 16 MiB.
  static constexpr uint32_t RETIRE_MS = 1;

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
};
