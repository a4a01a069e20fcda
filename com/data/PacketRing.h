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
  // A block is handed over when it is full or when the kernel's retire
  // time-out ends it; the reading thread chooses when it wants to hear of
  // either (DataLinkUDP waits for an image's end, not for every block). The
  // time-out is short, so that the block that holds the end of an image
  // with nothing behind it (a single image, a slow stream) comes at once;
  // at gigabit line rate a block fills in about that time too.
  static constexpr uint32_t BLOCK_SIZE = 1u << 17;
  static constexpr uint32_t RETIRE_MS = 1;
  // A block ends after at most the time-out, however little it holds: 16 MiB
  // in 128 blocks let a reading thread that was held up fall behind by
  // about 128 ms of any stream before the kernel drops datagrams.
  static constexpr uint32_t BLOCK_COUNT = 128;
  static constexpr uint32_t FRAME_SIZE = 2048;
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
  // How many blocks Take has begun to read since the ring was opened. The
  // kernel hands blocks over in the order it fills them: a datagram that
  // came before Take last found none waiting is in a block begun by then or
  // in the next one.
  uint64_t BlocksTaken() const { return taken_; }
  // Datagrams of the channel the kernel dropped since the ring was opened,
  // because no block was free for them (the reading thread fell behind).
  uint64_t Dropped();

  // Test equipment: reads BLOCK_COUNT blocks of BLOCK_SIZE bytes at `blocks`
  // (the caller's, kept by it) as the kernel's ring, without a socket.
  void AttachBlocksForTests(uint8_t* blocks);

 private:
  bool Fail(std::string* error, const char* what);
  struct BlockHeader;
  BlockHeader* Block(uint32_t index) const;
  void ReleaseCurrent();

  int fd_ = -1;
  uint8_t* map_ = nullptr;
  size_t mapSize_ = 0;
  bool mapped_ = false;            // map_ is the kernel's mapping
  std::string interface_;
  uint32_t block_ = 0;             // the block being read
  uint32_t left_ = 0;              // datagrams of it not read yet
  const uint8_t* next_ = nullptr;  // the next frame header in it
  bool reading_ = false;
  uint64_t taken_ = 0;
  uint64_t dropped_ = 0;           // the kernel's counts, which it clears on reading
};
