// Bitmap file bytes from outside: the loader, the header reader and the
// pixel copy must neither crash nor read or write out of bounds, and what
// they give must hold together.

#include <QImageReader>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "BmpFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Qt's reader, the fallback, keeps the program's allocation limit: what
  // the program would decode, the target decodes.
  static const int programLimit = QImageReader::allocationLimit();
  if (QImageReader::allocationLimit() != programLimit) std::abort();
  const BmpMemorySource source(data, size);
  // The size learnt without decoding is the size the loader gives.
  BmpFile::Info info;
  const bool known = BmpFile::ReadInfo(source, info);
  if (known && (info.width < 1 || info.height < 1 || info.byteWidth < 0)) std::abort();
  const int64_t decodes = BmpFallbackDecodesForTests();
  if (decodes != BmpFallbackDecodesForTests()) std::abort();
  BmpImage image;
  if (BmpFile::Load(source, image)) {
    if (image.width < 1 || image.height < 1 || image.width > 32767 || image.height > 32767) std::abort();
    if (image.bits.size() != size_t(image.rowSize) * size_t(image.height)) std::abort();
    // No more pixels than the file's bytes hold at the densest coding (255
    // pixels a two-byte run).
    if (uint64_t(image.width) * uint64_t(image.height) > uint64_t(size) * 128) std::abort();
    if (!known || info.width != image.width || info.height != image.height) std::abort();
  }
  // One load, at most one decoding.
  if (BmpFallbackDecodesForTests() > decodes + 1) std::abort();
  // A buffer a little larger than the file's pixels could need, with guard
  // bytes behind it that must stay.
  const int64_t room = std::min<int64_t>(int64_t(size) + 64, 1 << 20);
  std::vector<uint8_t> buffer(size_t(room) + 16, 0xA5);
  BmpFile::CopyBits(source, buffer.data(), room);
  for (size_t i = size_t(room); i < buffer.size(); ++i) {
    if (buffer[i] != 0xA5) std::abort();
  }
  return 0;
}
