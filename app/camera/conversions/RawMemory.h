#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Raw reads and writes of a few bytes inside a frame buffer (the image
// information field's time stamp and counters). The caller passes the
// buffer with its size; a range outside it, or a peek count outside 1 to 4,
// is refused with a log line and touches nothing. User-interface thread
// only.
namespace CamControl {

// The `count` bytes at `offset` as a little-endian value in a zeroed 32-bit
// word; 0 when refused.
int32_t PeekMemory(std::span<const uint8_t> buffer, int32_t offset, int16_t count);
// Copies `count` bytes of `source` to `offset`; nothing when the range is
// outside the buffer or beyond the source.
void PokeMemory(std::span<uint8_t> buffer, int32_t offset, std::span<const uint8_t> source, int16_t count);

}  // namespace CamControl
