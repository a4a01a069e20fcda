// The packet ring's walk over blocks as the kernel hands them over, here of
// arbitrary bytes: every datagram it gives must lie inside the block it was
// taken from, and every block it has read goes back to the kernel.
//
// The first byte of an input chooses how many blocks (1 to 3) are handed
// over; the rest is split evenly among them, each part laid at its block's
// start (the block header, then the frames), the block's status set to
// "the user's".

#include <linux/if_packet.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "PacketRing.h"

namespace {

constexpr size_t kBlock = PacketRing::BLOCK_SIZE;

uint8_t* Blocks() {
  static uint8_t* blocks = static_cast<uint8_t*>(std::calloc(PacketRing::BLOCK_COUNT, kBlock));
  return blocks;
}

tpacket_block_desc* Header(size_t index) { return reinterpret_cast<tpacket_block_desc*>(Blocks() + index * kBlock); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint8_t* blocks = Blocks();
  const size_t count = 1 + data[0] % 3;
  const size_t part = std::min((size - 1) / count, kBlock);
  // The blocks used and the one behind them (which stays the kernel's).
  std::memset(blocks, 0, kBlock * 4);
  for (size_t i = 0; i < count; ++i) {
    std::memcpy(blocks + i * kBlock, data + 1 + i * part, part);
    Header(i)->hdr.bh1.block_status = TP_STATUS_USER;
  }
  PacketRing ring;
  ring.AttachBlocksForTests(blocks);
  const uint8_t* datagram = nullptr;
  uint32_t length = 0;
  uint64_t taken = 0;
  while (ring.Take(datagram, length)) {
    if (++taken > kBlock * count) std::abort();  // more datagrams than bytes
    if (datagram < blocks) std::abort();
    const size_t index = size_t(datagram - blocks) / kBlock;
    if (index >= count) std::abort();
    if (size_t(datagram - blocks) + length > (index + 1) * kBlock) std::abort();
  }
  // Each block read whole goes back; the walk stops at the first that waits
  // for the kernel.
  for (size_t i = 0; i < count; ++i) {
    if (Header(i)->hdr.bh1.block_status != TP_STATUS_KERNEL) std::abort();
  }
  if (ring.BlocksTaken() != count) std::abort();
  ring.Close();
  return 0;
}
