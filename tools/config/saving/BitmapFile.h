#pragma once

// The Windows bitmap files of frame saving: a 14-byte file header and a
// 40-byte information header, field by field little-endian, a 256-entry
// grey palette for 8-bit files, and the rows bottom-up, each padded with
// zero bytes to a multiple of 4. Any thread; no state.

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace tavrel {

// Writes the file into `file`; throws QvErrorInfo "Cannot write output file"
// (16, with errno) when a block is not completely written.
void WriteBitmapFile(std::FILE* file, const uint8_t* pixels, uint32_t width, uint32_t height, bool grey);
// The bytes such a file has.
size_t BitmapFileSize(uint32_t width, uint32_t height, bool grey);

}  // namespace tavrel
