/*
 * Writes an image as headers, an optional palette and rows, from pixels that are packed without
 * row padding and stored top row first. The headers, the size calculation and the row loop all
 * take the padded row length from RowSize, so a change there reaches all three. Blocks go out
 * through Write, which turns a short write into an exception; what was written before it stays in
 * the file.
 */
#include "BitmapFile.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "QvErrorInfo.h"
#include "QvResultCode.h"

namespace tavrel {

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Rounds up to a multiple of 4: a grey width of 5 gives 8, while a 32-bit row of 5 pixels is 20
// bytes already.
uint32_t RowSize(uint32_t width, bool grey) { return ((grey ? width : width * 4u) + 3u) & ~3u; }

std::vector<uint8_t> Headers(uint32_t width, uint32_t height, bool grey) {
  // Where the pixels start: 14 + 40 = 54 header bytes, plus 256 palette entries of 4 bytes in grey
  // files, 54 + 1024 = 1078.
  const uint32_t offset = grey ? 1078u : 54u;
  const uint32_t imageSize = RowSize(width, grey) * height;
  std::vector<uint8_t> out;
  out.reserve(offset);
  out.push_back('B');
  out.push_back('M');
  Put32(out, offset + imageSize);
  Put16(out, 0);
  Put16(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, width);
  // A positive height declares the rows bottom-up, which the row loop of WriteBitmapFile has to
  // match.
  Put32(out, height);
  Put16(out, 1);
  Put16(out, grey ? 8 : 32);
  Put32(out, 0);  // BI_RGB
  Put32(out, imageSize);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, grey ? 256 : 0);
  Put32(out, 0);
  return out;
}

std::vector<uint8_t> Palette() {
  std::vector<uint8_t> out;
  out.reserve(1024);
  for (uint32_t i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) out.push_back(static_cast<uint8_t>(i));
    out.push_back(0);
  }
  return out;
}

void Write(std::FILE* file, const uint8_t* data, size_t size) {
  if (std::fwrite(data, 1, size, file) != size) {
    const int error = errno;
    throw QvErrorInfo("Cannot write output file", QV_RESULT_FILE_ERROR, __FILE__, __LINE__,
                      static_cast<uint32_t>(error));
  }
}

}  // namespace

size_t BitmapFileSize(uint32_t width, uint32_t height, bool grey) {
  return (grey ? 1078u : 54u) + size_t{RowSize(width, grey)} * height;
}

void WriteBitmapFile(std::FILE* file, const uint8_t* pixels, uint32_t width, uint32_t height, bool grey) {
  const std::vector<uint8_t> headers = Headers(width, height, grey);
  Write(file, headers.data(), 14);
  Write(file, headers.data() + 14, 40);
  if (grey) {
    const std::vector<uint8_t> palette = Palette();
    Write(file, palette.data(), palette.size());
  }
  const uint32_t bytes = grey ? width : width * 4u;
  const uint32_t row = RowSize(width, grey);
  // memcpy overwrites only the first `bytes` bytes, so the padding stays zero in every row.
  std::vector<uint8_t> line(row, 0);
  // The test comes before the decrement, so y runs from height - 1 to 0 without wrapping and a
  // height of 0 writes no row.
  for (uint32_t y = height; y-- > 0;) {
    std::memcpy(line.data(), pixels + static_cast<size_t>(y) * bytes, bytes);
    Write(file, line.data(), row);
  }
}

}  // namespace tavrel
