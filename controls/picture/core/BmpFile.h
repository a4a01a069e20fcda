#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "QvExport.h"

class QIODevice;

// Bitmap files as the picture control reads and writes them. The loader
// stands in for the system's: its own parser takes uncompressed files with a
// 40-byte information header (1, 4, 8, 16, 24 or 32 bits, bottom row first),
// and Qt's image reader takes the bitmap files it does not (compressed
// files, other headers), that result as 24 bits. Qt's reader decodes only a
// picture whose
// size, read from the file's header, the store can take (32767 each way) and
// the file's bytes can hold; the header reader learns that size without
// decoding it. The header reader of GetFileInfo and
// CopyFileBitsToBuffer is a separate, stricter path. Files are written under
// a temporary name and renamed over the old file only when complete. Pure
// functions over a byte source; no lock.

// A bitmap: bottom-up rows of rowSize bytes (padded to 4), its colour table
// (entries 0x00RRGGBB) for depths up to 8.
struct BmpImage {
  int32_t width = 0;
  int32_t height = 0;
  int32_t planes = 1;
  int32_t depth = 0;
  int32_t rowSize = 0;
  std::vector<uint32_t> palette;
  std::vector<uint8_t> bits;
};

// Bytes to read a bitmap from: a file or memory.
class BmpSource {
 public:
  virtual ~BmpSource() = default;
  virtual int64_t Size() const = 0;
  // Up to `count` bytes at `offset`; the number read.
  virtual int64_t Read(int64_t offset, void* to, int64_t count) const = 0;
  // The whole source as a device for Qt's reader.
  virtual std::unique_ptr<QIODevice> Device() const = 0;
};

class BmpFileSource : public BmpSource {
 public:
  explicit BmpFileSource(const QString& path);
  ~BmpFileSource() override;
  bool IsOpen() const { return m_fd >= 0; }
  int64_t Size() const override { return m_size; }
  int64_t Read(int64_t offset, void* to, int64_t count) const override;
  std::unique_ptr<QIODevice> Device() const override;

 private:
  QString m_path;
  int m_fd = -1;
  int64_t m_size = 0;
};

class BmpMemorySource : public BmpSource {
 public:
  BmpMemorySource(const uint8_t* data, size_t size) : m_data(data), m_size(int64_t(size)) {}
  int64_t Size() const override { return m_size; }
  int64_t Read(int64_t offset, void* to, int64_t count) const override;
  std::unique_ptr<QIODevice> Device() const override;

 private:
  const uint8_t* m_data;
  int64_t m_size;
};

namespace BmpFile {

// The rounded row of a bitmap: depth x width bits to whole 32-bit words.
int64_t RowSize(int64_t width, int64_t depth);

// The system loader's stand-in: the own parser, else Qt's reader (24 bits).
bool Load(const BmpSource& source, BmpImage& image);
// The own parser alone.
bool ParseUncompressed(const BmpSource& source, BmpImage& image);

// GetFileInfo: the own header reader (depths 1, 4, 8, 16, 24, 32, and 10 and
// 12 counted as 16 for the row size; width and height 1 ... 32767), else the
// loader. False (all four 0) when neither takes the file.
struct Info {
  int32_t width = 0;
  int32_t height = 0;
  int32_t byteWidth = 0;
  int32_t bpp = 0;
};
bool ReadInfo(const BmpSource& source, Info& info);

// CopyFileBitsToBuffer: the pixel rows (bottom first) into `buffer` by the
// own reader (`size` bytes from the pixel data, which starts after the
// palette or at the file's pixel offset when that lies beyond it), else the
// loader's row size x height bytes when they fit. False when neither can.
bool CopyBits(const BmpSource& source, uint8_t* buffer, int64_t size);

// Writes a bitmap file: the 14-byte file header, the 40-byte information
// header (11811 pixels per metre; colours used = the palette's size), the
// palette (4 bytes an entry, blue, green, red, 0), then `rows` x rowSize
// bytes of pixels. Written under a temporary name, renamed over `path` when
// complete; false (the old file as it was) on any failure.
bool Save(const QString& path, int32_t width, int32_t height, int32_t depth, const std::vector<uint32_t>& palette,
          const uint8_t* pixels, int64_t imageSize);

}  // namespace BmpFile

// Test equipment: when set, asked before a file is committed; false makes
// the save fail as a write error would. Null restores normal writing.
QV_EXPORT void SetBmpWriteSeamForTests(std::function<bool(const QString& path)> seam);

// Test equipment: how many pictures Qt's reader has been asked to decode.
QV_EXPORT int64_t BmpFallbackDecodesForTests();
