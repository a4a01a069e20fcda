#pragma once

#include <cstddef>
#include <cstdint>

namespace dnr {

// One raw frame of the pipe turned into one output picture: the pipe holds
// `height` lines of `width` pixels of `sourceBits` (8, 24 or 32) without
// padding, the bottom line first; the output holds the same picture top line
// first at `stride` bytes per line, `outputBits` per pixel. A smaller output
// depth than the pipe's writes nothing (the caller's zeros stay: black); the
// same depth is copied, 8 -> 24 repeats the grey byte, 8 -> 32 repeats it and
// adds 0, 24 -> 32 adds 0. Other pairs write nothing. Bytes of a line past
// its pixels are left alone. Pure function, no lock.
void ConvertPipeFrame(const uint8_t* pipe, int sourceBits, uint8_t* output, int outputBits, int width, int height,
                      size_t stride);

}  // namespace dnr
