/*
 * Reads bitmap files into bottom-up rows and writes them back. Load tries ParseUncompressed, which
 * gets its positions from ReadBmpLayout, and turns to LoadWithQt when that refuses; ReadInfo and
 * CopyBits first try a look at the headers by other rules and then the same two routes. Both
 * loaders hold the picture's size against the source's length before they allocate or decode. Save
 * builds the headers in memory, and WriteReplacing commits them and the pixels with a rename. The
 * shared state is for tests: a seam asked before the rename and a count of Qt decodes.
 */
#include "BmpFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

constexpr int64_t kFileHeader = 14;
constexpr int64_t kInfoHeader = 40;
// At 32767 each way and 32 bits a pixel, a row is 131068 bytes and fits int32_t, but the picture
// is 4294705156 bytes, which is why image sizes are counted in int64_t.
constexpr int32_t kMaxSize = 32767;
constexpr int32_t kPixelsPerMetre = 11811;

// Holds the one function that SetBmpWriteSeamForTests sets and WriteReplacing asks. No lock guards
// it, so it must not be changed while a save runs.
std::function<bool(const QString&)>& WriteSeam() {
  static std::function<bool(const QString&)> seam;
  return seam;
}

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// The bytes are widened before the shift, since p[3] << 24 as an int could run into the sign bit.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
// Keeps the sign, so a negative height, which marks rows stored top first, fails the height >= 1
// tests.
int32_t I32(const uint8_t* p) { return int32_t(U32(p)); }

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// The two headers as the files carry them.
struct Headers {
  uint16_t type = 0;
  uint16_t reserved1 = 0, reserved2 = 0;
  uint32_t offset = 0;
  // The information header's own length, which tells its kind; not the size of the file or the
  // pixels.
  uint32_t size = 0;
  int32_t width = 0, height = 0;
  uint16_t planes = 0, depth = 0;
  uint32_t compression = 0;
  uint32_t coloursUsed = 0;
};

bool ReadHeaders(const BmpSource& source, Headers& h) {
  uint8_t bytes[kFileHeader + kInfoHeader];
  // A source shorter than the 54 bytes of both headers is refused here.
  if (source.Read(0, bytes, sizeof bytes) != int64_t(sizeof bytes)) return false;
  h.type = U16(bytes);
  h.reserved1 = U16(bytes + 6);
  h.reserved2 = U16(bytes + 8);
  h.offset = U32(bytes + 10);
  const uint8_t* info = bytes + kFileHeader;
  h.size = U32(info);
  h.width = I32(info + 4);
  h.height = I32(info + 8);
  h.planes = U16(info + 12);
  h.depth = U16(info + 14);
  h.compression = U32(info + 16);
  h.coloursUsed = U32(info + 32);
  return true;
}

// The rules of the own header reader (GetFileInfo step 1) but the depth.
bool StrictHeaders(const Headers& h) {
  return h.type == 0x4D42 && h.reserved1 == 0 && h.reserved2 == 0 && h.offset != 0 && h.size == kInfoHeader &&
         h.planes == 1 && h.width >= 1 && h.height >= 1 && h.width <= kMaxSize && h.height <= kMaxSize;
}

// The depth a row is counted with: 10 and 12 as 16; 0 for a depth the
// reader does not know.
int32_t RowDepth(int32_t depth) {
  switch (depth) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      return depth;
    case 10:
    case 12:
      return 16;
    default:
      return 0;
  }
}

// Relaxed order is enough, as the number stands alone and guards no other data.
std::atomic<int64_t> g_bmpFallbackDecodes{0};

// The most pixels `bytes` bytes of a bitmap file can hold: row size x
// height bytes for rows stored as they are (no compression, bit fields, the
// 12-byte header of old files), at most 255 pixels a two-byte run for
// run-length coding; none for a coding the reader does not take.
bool BmpBytesHold(const BmpSource& source, int64_t width, int64_t height) {
  const int64_t bytes = source.Size();
  uint8_t head[kFileHeader + 20] = {};
  const int64_t got = source.Read(0, head, int64_t(sizeof head));
  // 30 bytes cover the depth field of both header kinds; the compression field of the longer kind
  // needs four more, tested below.
  if (got < kFileHeader + 16 || U16(head) != 0x4D42) return false;
  const uint32_t headerSize = U32(head + kFileHeader);
  int64_t depth = 0;
  uint32_t compression = 0;
  if (headerSize == 12) {
    depth = U16(head + kFileHeader + 10);
  } else if (got >= kFileHeader + 20) {
    depth = U16(head + kFileHeader + 14);
    compression = U32(head + kFileHeader + 16);
  } else {
    return false;
  }
  // A 1000 x 1000 picture needs at least 3922 runs, so a file under 7844 bytes is refused before
  // Qt allocates for it.
  if (compression == 1 || compression == 2) return width * height <= bytes / 2 * 255;
  if (compression == 0 || compression == 3 || compression == 6) {
    // A depth of 0 would give rows of 0 bytes and let any size pass, so it counts as 1. The file's
    // length includes its headers, which makes this an upper bound and not an exact test.
    return BmpFile::RowSize(width, std::max<int64_t>(depth, 1)) * height <= bytes;
  }
  return false;
}

// The picture's size as the fallback reader finds it in the bitmap file's
// header, without decoding it; false when the header gives none, or a size
// beyond the store's (32767 each way), or more pixels than the file's bytes
// hold.
bool BmpFallbackSize(const BmpSource& source, QImageReader& reader, QSize& size) {
  // Bitmap files only, as the system's loader reads them.
  reader.setFormat("bmp");
  // With these left on, Qt could choose another format's reader from the content in spite of the
  // name set above.
  reader.setDecideFormatFromContent(false);
  reader.setAutoDetectImageFormat(false);
  size = reader.size();
  if (!size.isValid() || size.width() < 1 || size.height() < 1) return false;
  if (size.width() > kMaxSize || size.height() > kMaxSize) return false;
  return BmpBytesHold(source, size.width(), size.height());
}

bool LoadWithQt(const BmpSource& source, BmpImage& image) {
  std::unique_ptr<QIODevice> device = source.Device();
  if (device == nullptr || !device->open(QIODevice::ReadOnly)) return false;
  // Declared after the device it reads from, so it is destroyed first.
  QImageReader reader(device.get());
  QSize size;
  if (!BmpFallbackSize(source, reader, size)) return false;
  // Counted after the size check, so a picture refused by its header does not show up as a decode.
  g_bmpFallbackDecodes.fetch_add(1, std::memory_order_relaxed);
  QImage read;
  if (!reader.read(&read) || read.isNull()) return false;
  if (read.size() != size) return false;
  const QImage rgb = read.convertToFormat(QImage::Format_RGB888);
  // Lets go of the decoded picture before the rows are allocated, to hold less memory at the peak.
  read = QImage();
  image = BmpImage{};
  image.width = rgb.width();
  image.height = rgb.height();
  image.depth = 24;
  image.rowSize = int32_t(BmpFile::RowSize(image.width, 24));
  // Zeroed so that the padding has a fixed value: 5 pixels take 15 bytes of a 16-byte row.
  image.bits.assign(size_t(image.rowSize) * size_t(image.height), 0);
  for (int y = 0; y < image.height; ++y) {
    // Row 0 of the result is the bottom one, so it comes from the last scan line. Below, the red,
    // green, blue bytes of RGB888 turn into the blue, green, red of a bitmap.
    const uchar* from = rgb.constScanLine(image.height - 1 - y);
    uint8_t* to = image.bits.data() + size_t(y) * size_t(image.rowSize);
    for (int x = 0; x < image.width; ++x) to[3 * x] = from[3 * x + 2], to[3 * x + 1] = from[3 * x + 1], to[3 * x + 2] = from[3 * x];
  }
  return true;
}

// The fallback reader's size of a file as the loader would give it (24
// bits), read from its header alone.
bool BmpFallbackInfo(const BmpSource& source, BmpFile::Info& info) {
  std::unique_ptr<QIODevice> device = source.Device();
  if (device == nullptr || !device->open(QIODevice::ReadOnly)) return false;
  QImageReader reader(device.get());
  QSize size;
  if (!BmpFallbackSize(source, reader, size)) return false;
  info.width = size.width();
  info.height = size.height();
  info.bpp = 24;
  info.byteWidth = int32_t(BmpFile::RowSize(info.width, 24));
  return true;
}

// The mode a new file gets: the old file's, else 0666 less the umask.
mode_t NewFileMode(const QByteArray& path) {
  struct stat status {};
  if (::stat(path.constData(), &status) == 0) return status.st_mode & 07777;
  // Used when /proc gives no mask. The umask call is no substitute, as it can read the mask only
  // by changing it for the whole process, which would affect files other threads create meanwhile.
  mode_t mask = 022;
  QFile proc("/proc/self/status");
  if (proc.open(QIODevice::ReadOnly)) {
    for (const QByteArray& line : proc.readAll().split('\n')) {
      // The field is octal: "0022" gives 022, and the new file's mode becomes 0644.
      if (line.startsWith("Umask:")) mask = mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
    }
  }
  return 0666 & ~mask;
}

// write may take fewer bytes than asked, so this goes on from where it stopped. A count of 0
// succeeds without touching data.
bool WriteAll(int fd, const uint8_t* data, int64_t count) {
  while (count > 0) {
    const ssize_t n = ::write(fd, data, size_t(std::min<int64_t>(count, 1 << 30)));
    if (n <= 0) return false;
    data += n;
    count -= n;
  }
  return true;
}

// Writes under a temporary name in the file's folder and renames it over the
// file when everything was written; the temporary file goes on failure.
bool WriteReplacing(const QString& path, const std::vector<uint8_t>& head, const uint8_t* pixels, int64_t size) {
  const QByteArray target = QFile::encodeName(path);
  // mkstemp needs the six X at the end and overwrites them in place with the name it chose.
  // Staying in the target's folder keeps the rename on one file system, where it replaces the old
  // file in a single step.
  QByteArray temporary = target + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return false;
  // mkstemp creates the file readable by its owner alone, so the mode is set explicitly.
  bool written = ::fchmod(fd, NewFileMode(target)) == 0 && WriteAll(fd, head.data(), int64_t(head.size())) &&
                 WriteAll(fd, pixels, size);
  // Asked after the bytes are written and before the rename, so a refusal takes the same way out
  // as a write error.
  if (written && WriteSeam() && !WriteSeam()(path)) written = false;
  // close stands first so that it runs even after a failed write; its own error counts as a
  // failure, as it can report a late write error.
  written = ::close(fd) == 0 && written;
  if (!written || ::rename(temporary.constData(), target.constData()) != 0) {
    ::unlink(temporary.constData());
    return false;
  }
  return true;
}

}  // namespace

void SetBmpWriteSeamForTests(std::function<bool(const QString&)> seam) { WriteSeam() = std::move(seam); }

int64_t BmpFallbackDecodesForTests() { return g_bmpFallbackDecodes.load(std::memory_order_relaxed); }

// Does not throw: when the file cannot be opened or is not a regular one, the descriptor stays -1,
// the size 0, Read returns 0 and Device null. The size is taken once, here.
BmpFileSource::BmpFileSource(const QString& path) : m_path(path) {
  m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (m_fd >= 0 && (::fstat(m_fd, &status) != 0 || !S_ISREG(status.st_mode))) {
    ::close(m_fd);
    m_fd = -1;
  }
  if (m_fd >= 0) m_size = status.st_size;
}

BmpFileSource::~BmpFileSource() {
  if (m_fd >= 0) ::close(m_fd);
}

// pread takes the offset with the call, so reads share no file position and need no order. The
// loop ends early at the end of the file or on an error, so callers compare the returned count
// with what they asked for.
int64_t BmpFileSource::Read(int64_t offset, void* to, int64_t count) const {
  if (m_fd < 0 || offset < 0 || count < 0) return 0;
  int64_t done = 0;
  auto* bytes = static_cast<uint8_t*>(to);
  while (done < count) {
    const ssize_t n = ::pread(m_fd, bytes + done, size_t(count - done), off_t(offset + done));
    if (n <= 0) break;
    done += n;
  }
  return done;
}

// The device is a new QFile on the path with its own position, not yet open; the caller opens it.
std::unique_ptr<QIODevice> BmpFileSource::Device() const {
  if (m_fd < 0) return nullptr;
  return std::make_unique<QFile>(m_path);
}

int64_t BmpMemorySource::Read(int64_t offset, void* to, int64_t count) const {
  if (offset < 0 || count < 0 || offset >= m_size) return 0;
  // Subtracting from the size, instead of adding offset and count, cannot overflow.
  const int64_t n = std::min(count, m_size - offset);
  if (n > 0) std::memcpy(to, m_data + offset, size_t(n));
  return n;
}

std::unique_ptr<QIODevice> BmpMemorySource::Device() const {
  auto buffer = std::make_unique<QBuffer>();
  // setData copies the bytes, so the device does not depend on the caller's memory afterwards.
  buffer->setData(reinterpret_cast<const char*>(m_data), qsizetype(m_size));
  return buffer;
}

namespace BmpFile {

// Adding 31 before the division rounds up: 5 pixels of 24 bits are 120 bits, 151 / 32 = 4 words,
// 16 bytes.
int64_t RowSize(int64_t width, int64_t depth) { return (width * depth + 31) / 32 * 4; }

}  // namespace BmpFile

namespace {

// Where the own parser finds a file's pixels, from its headers alone.
struct BmpLayout {
  Headers h;
  // Entries of the colour table to read; stays 0 for depths above 8.
  int64_t colours = 0;
  int64_t rowSize = 0;
  int64_t imageSize = 0;
  int64_t start = 0;
};

bool ReadBmpLayout(const BmpSource& source, BmpLayout& layout) {
  Headers& h = layout.h;
  if (!ReadHeaders(source, h)) return false;
  if (h.type != 0x4D42 || h.size != kInfoHeader || h.compression != 0 || h.planes != 1) return false;
  if (h.width < 1 || h.height < 1 || h.width > kMaxSize || h.height > kMaxSize) return false;
  const int32_t depth = h.depth;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32) return false;
  int64_t colours = 0;
  // A count of 0 in the header stands for the full table, 16 entries at 4 bits.
  if (depth <= 8) colours = h.coloursUsed != 0 ? int64_t(h.coloursUsed) : int64_t(1) << depth;
  // Keeps the table ParseUncompressed allocates to 1024 bytes, whatever the header claims.
  if (colours > 256) return false;
  // The colour table of a deeper bitmap is skipped; its pixels follow.
  const int64_t paletteEnd = kFileHeader + kInfoHeader + (depth <= 8 ? colours : int64_t(h.coloursUsed)) * 4;
  layout.colours = colours;
  layout.rowSize = BmpFile::RowSize(h.width, depth);
  layout.imageSize = layout.rowSize * h.height;
  // The later of the two positions wins: with 256 colours the table ends at 54 + 1024 = 1078, so
  // an offset of 54 still gives 1078.
  layout.start = h.offset >= paletteEnd ? int64_t(h.offset) : paletteEnd;
  // Makes sure the pixels lie wholly inside the source, so ParseUncompressed allocates no more
  // than the file can fill.
  return layout.start + layout.imageSize <= source.Size();
}

}  // namespace

namespace BmpFile {

// image is untouched when the layout is refused but may be partly filled when a later read fails,
// so it counts only after true.
bool ParseUncompressed(const BmpSource& source, BmpImage& image) {
  BmpLayout layout;
  if (!ReadBmpLayout(source, layout)) return false;
  const Headers& h = layout.h;
  image = BmpImage{};
  image.width = h.width;
  image.height = h.height;
  image.depth = h.depth;
  image.rowSize = int32_t(layout.rowSize);
  if (layout.colours > 0) {
    std::vector<uint8_t> table(size_t(layout.colours) * 4);
    if (source.Read(kFileHeader + kInfoHeader, table.data(), int64_t(table.size())) != int64_t(table.size())) return false;
    for (int64_t i = 0; i < layout.colours; ++i) {
      const uint8_t* e = &table[size_t(i) * 4];
      // File bytes 10 20 30 00 (blue, green, red, 0) become 0x302010; Save writes them back in the
      // same order.
      image.palette.push_back(uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0]);
    }
  }
  image.bits.resize(size_t(layout.imageSize));
  return source.Read(layout.start, image.bits.data(), layout.imageSize) == layout.imageSize;
}

bool Load(const BmpSource& source, BmpImage& image) {
  if (ParseUncompressed(source, image)) return true;
  return LoadWithQt(source, image);
}

bool ReadInfo(const BmpSource& source, Info& info) {
  info = Info{};
  Headers h;
  // Looks at the headers alone, so a file whose pixels are cut short still gets an answer. For
  // depth 12 and width 10 bpp is 12, while byteWidth is counted at 16 bits and is 20.
  if (ReadHeaders(source, h) && StrictHeaders(h) && RowDepth(h.depth) != 0) {
    info.width = h.width;
    info.height = h.height;
    info.byteWidth = int32_t(RowSize(h.width, RowDepth(h.depth)));
    info.bpp = h.depth;
    return true;
  }
  // What the loader would give, from the headers alone: the picture is
  // decoded only when it is loaded.
  BmpLayout layout;
  // Takes files the strict rules turn away but the loader accepts, such as those with reserved
  // fields set or a pixel offset of 0.
  if (ReadBmpLayout(source, layout)) {
    info.width = layout.h.width;
    info.height = layout.h.height;
    info.byteWidth = int32_t(layout.rowSize);
    info.bpp = layout.h.depth;
    return true;
  }
  if (BmpFallbackInfo(source, info)) return true;
  info = Info{};
  return false;
}

bool CopyBits(const BmpSource& source, uint8_t* buffer, int64_t size) {
  if (buffer == nullptr || size <= 0) return false;
  Headers h;
  if (ReadHeaders(source, h) && StrictHeaders(h)) {
    const int32_t rowDepth = RowDepth(h.depth);
    int64_t colours = h.coloursUsed;
    if (colours == 0 && h.depth <= 8) colours = int64_t(1) << h.depth;
    if (colours <= 256) {
      // The palette must be there whole.
      std::vector<uint8_t> table(size_t(colours) * 4);
      // The table's contents are not used; it is read to prove that it is there and to find where
      // it ends.
      const int64_t paletteEnd = kFileHeader + kInfoHeader + int64_t(table.size());
      if (source.Read(kFileHeader + kInfoHeader, table.data(), int64_t(table.size())) == int64_t(table.size())) {
        const int64_t rowSize = rowDepth != 0 ? RowSize(h.width, rowDepth) : 0;
        // The pixels start at the file's offset where it lies beyond the
        // palette.
        const int64_t start = h.offset > paletteEnd ? int64_t(h.offset) : paletteEnd;
        // The buffer must hold the whole picture, and the source must have size bytes from start
        // on, even where size exceeds the picture; otherwise the loader below is tried. Two rows
        // of 3 pixels at 24 bits need 2 x 12 = 24 bytes.
        if (size >= rowSize * h.height && source.Read(start, buffer, size) == size) return true;
      }
    }
  }
  BmpImage image;
  if (!Load(source, image) || image.bits.empty()) return false;
  const int64_t bytes = int64_t(image.rowSize) * image.height;
  // Qt's route gives 24-bit rows, so a picture of 100 columns needs 300 bytes a row here whatever
  // its depth in the file.
  if (bytes > size) return false;
  std::memcpy(buffer, image.bits.data(), size_t(bytes));
  return true;
}

// The arguments are written as given, without a check against each other: pixels must hold
// imageSize bytes, in padded rows, bottom row first for a positive height.
bool Save(const QString& path, int32_t width, int32_t height, int32_t depth, const std::vector<uint32_t>& palette,
          const uint8_t* pixels, int64_t imageSize) {
  const int64_t offset = kFileHeader + kInfoHeader + int64_t(palette.size()) * 4;
  // The header stores the file's length in 32 bits, so a longer file is refused before anything is
  // written.
  if (offset + imageSize > int64_t(UINT32_MAX)) return false;
  std::vector<uint8_t> head;
  head.reserve(size_t(offset));
  Put16(head, 0x4D42);
  Put32(head, uint32_t(offset + imageSize));
  Put16(head, 0);
  Put16(head, 0);
  Put32(head, uint32_t(offset));
  Put32(head, kInfoHeader);
  Put32(head, uint32_t(width));
  Put32(head, uint32_t(height));
  Put16(head, 1);
  Put16(head, uint32_t(depth));
  Put32(head, 0);
  Put32(head, uint32_t(imageSize));
  Put32(head, kPixelsPerMetre);
  Put32(head, kPixelsPerMetre);
  Put32(head, uint32_t(palette.size()));
  Put32(head, 0);
  for (uint32_t entry : palette) {
    head.push_back(uint8_t(entry)), head.push_back(uint8_t(entry >> 8)), head.push_back(uint8_t(entry >> 16));
    head.push_back(0);
  }
  return WriteReplacing(path, head, pixels, imageSize);
}

}  // namespace BmpFile
