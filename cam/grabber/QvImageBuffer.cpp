/*
 * Ties the slot size of a buffer queue to an image geometry and moves single images between its
 * slots and files. Width, height and the owned pixel type are the shared state: construction and
 * the geometry form of SetCapacity derive the base's capacity from them, and Save lays out its
 * rows by them. Load and Save check the format, lock a slot through the base, transfer capacity
 * bytes and, once locked, end the write or read on success and failure alike.
 */
#include "QvImageBuffer.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "QvErrorInfo.h"
#include "QvPixelConverter.h"
#include "QvPixelType.h"
#include "QvPixelTypeFactory.h"
#include "QvPixelTypeID.h"
#include "QvResultCode.h"
#include "QvResultEvent.h"

namespace {

constexpr const char* kSource = "QvImageBuffer";

// 1078 bytes: both the offset of the pixel data and the part of the file size that is not pixels.
constexpr uint32_t kBitmapHeadSize = 14 + 40 + 256 * 4;  // file header, information header, palette

// The file formats of Load and Save (after removing the normalized and
// interlaced bits).
bool IsFileFormat(uint32_t id) {
  const uint32_t base = id & ~(PIXEL_TYPE_NORMALIZED | PIXEL_TYPE_INTERLACED);
  for (uint32_t accepted :
       {PIXEL_TYPE_GRAYSCALE8.GetValue(), PIXEL_TYPE_BITMAP8.GetValue(), PIXEL_TYPE_GRAYSCALE10.GetValue(),
        PIXEL_TYPE_GRAYSCALE12.GetValue(), PIXEL_TYPE_GRAYSCALE14.GetValue(), PIXEL_TYPE_GRAYSCALE16.GetValue(),
        PIXEL_TYPE_YUV8.GetValue()}) {
    if (base == accepted) return true;
  }
  return false;
}

void PutLE16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// Low byte first whatever the host's byte order: 1078 (0x436) becomes 36 04 00 00.
void PutLE32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// unique_ptr calls this for a non-null file only, so a failed fopen needs no special case. The
// result of fclose is lost here.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

QvImageBuffer::QvImageBuffer() : QvImageBuffer(1, 1, PIXEL_TYPE_GRAYSCALE8.GetValue()) {}

QvImageBuffer::QvImageBuffer(unsigned int width, unsigned int height, const uint32_t& pixelType)
    : QvBuffer(1), m_sizeX(width), m_sizeY(height) {
  m_pixelType = QvPixelTypeFactory::CreatePixelType(QvPixelTypeID(pixelType));
  if (!m_pixelType) {
    // An id the factory does not know: the buffer must not go without a type.
    m_sizeX = 1;
    m_sizeY = 1;
    m_pixelType = QvPixelTypeFactory::CreatePixelType(PIXEL_TYPE_GRAYSCALE8);
  }
  // The base's version is named because this class's own one-argument SetCapacity refuses every
  // call.
  if (m_pixelType) QvBuffer::SetCapacity(m_pixelType->GetBufferSizeFor(m_sizeX, m_sizeY));
}

QvImageBuffer::~QvImageBuffer() { delete m_pixelType; }

uint32_t QvImageBuffer::Fail(const char* message, uint32_t code, uint32_t line) const {
  return SetErrorInfo(message, code, kSource, line, 0);
}

uint32_t QvImageBuffer::SetCapacity(unsigned int) { return QV_RESULT_NOT_SUPPORTED; }

uint32_t QvImageBuffer::SetCapacity(unsigned int width, unsigned int height, const uint32_t& pixelType) {
  if (width == m_sizeX && height == m_sizeY && m_pixelType && m_pixelType->GetTypeID() == pixelType) {
    return QV_RESULT_OK;
  }
  // Created before any member changes, so a refusal leaves the old geometry whole.
  QvPixelType* type = QvPixelTypeFactory::CreatePixelType(QvPixelTypeID(pixelType));
  if (!type) return Fail("Invalid pixel type", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  m_sizeX = width;
  m_sizeY = height;
  delete m_pixelType;
  m_pixelType = type;
  QvBuffer::SetCapacity(m_pixelType->GetBufferSizeFor(m_sizeX, m_sizeY));
  return QV_RESULT_OK;
}

unsigned int QvImageBuffer::GetSizeX() const { return m_sizeX; }

unsigned int QvImageBuffer::GetSizeY() const { return m_sizeY; }

// The reference is to the owned object, which a change of geometry deletes; do not keep it across
// SetCapacity.
const QvPixelType& QvImageBuffer::GetFormat() const { return *m_pixelType; }

uint32_t QvImageBuffer::Load(const char* path, const uint32_t& format, uint32_t flags) {
  // Checked before locking, so a refused format takes no slot.
  if (!IsFileFormat(format)) {
    return Fail("Required save format is not compatible with buffer format", QV_RESULT_UNSUPPORTED_CONVERSION,
                __LINE__);
  }
  void* data = nullptr;
  QvResultEvent* event = nullptr;
  uint32_t slot = 0;
  const uint32_t locked = LockForWrite(&data, &event, &slot, flags, nullptr);
  if (locked != QV_RESULT_OK) return locked;
  // A failed load ends its write with its code, so that the slot goes back
  // to the free ones and no reader takes its stale bytes for an image.
  auto fail = [&](const char* message, uint32_t code, uint32_t line) {
    event->Signal(code);
    return Fail(message, code, line);
  };
  try {
    const uint32_t capacity = GetCapacity();
    // A null path is reported like a file that does not open and never reaches fopen.
    File file(path ? std::fopen(path, "rb") : nullptr);
    if (!file) return fail("Cannot open input file", QV_RESULT_CANNOT_OPEN_FILE, __LINE__);
    // A file shorter than the capacity fails; bytes beyond it are ignored.
    if (std::fread(data, 1, capacity, file.get()) != capacity) {
      return fail("Cannot read input file", QV_RESULT_FILE_ERROR, __LINE__);
    }
    // The size must be set before the write is signalled as ended.
    SetWriteSize(slot, capacity);
    SignalWriteEnd(slot);
    return QV_RESULT_OK;
  } catch (const QvErrorInfo& e) {
    event->Signal(e.ResultCode);
    return SetErrorInfo(e);
  } catch (...) {
    return fail("Unexpected exception", QV_RESULT_UNEXPECTED_EXCEPTION, __LINE__);
  }
}

uint32_t QvImageBuffer::Save(const char* path, const uint32_t& format, uint32_t flags) {
  if (!IsFileFormat(format)) {
    return Fail("Required save format is not compatible with buffer format", QV_RESULT_UNSUPPORTED_CONVERSION,
                __LINE__);
  }
  void* locked = nullptr;
  uint32_t size = 0;
  const uint32_t r = LockForRead(&locked, &size, flags);
  // Returns before the guard below exists, so a read that was never locked is not ended.
  if (r != QV_RESULT_OK) return r;
  // The read ends on every way out.
  struct ReadEnd {
    QvImageBuffer& buffer;
    ~ReadEnd() { buffer.SignalReadEnd(); }
  } readEnd{*this};
  try {
    const uint32_t capacity = GetCapacity();
    const auto* image = static_cast<const uint8_t*>(locked);
    std::vector<uint8_t> scratch;
    const QvPixelTypeID type = m_pixelType->GetTypeID();
    if (type.HasAny(PIXEL_TYPE_INTERLACED)) {
      const QvPixelTypeID target = type.Without(PIXEL_TYPE_INTERLACED);
      if (!QvPixelTypeFactory::HasConverter(type, target)) {
        return Fail("Cannot save interlaced data, no de-interlacer available", QV_RESULT_NOT_FOUND, __LINE__);
      }
      // Sized by the capacity, so that neither the conversion nor the raw
      // write goes past it whatever the locked image's own size.
      scratch.assign(capacity, 0);
      const uint32_t converted =
          QvPixelTypeFactory::GetConverter(type, target)
              .Convert(image, m_sizeX, m_sizeY, scratch.data(), m_sizeX, m_sizeY, m_sizeX, m_sizeY, 0, 0);
      if (converted != QV_RESULT_OK) return Fail("Could not convert interlaced data", converted, __LINE__);
      // scratch is declared outside this block so that its bytes live until the file is written.
      image = scratch.data();
    }
    File file(path ? std::fopen(path, "wb") : nullptr);
    if (!file) return Fail("Cannot open input file", QV_RESULT_CANNOT_OPEN_FILE, __LINE__);
    // The requested format, not the buffer's own type, chooses between bitmap and raw output.
    const uint32_t base = format & ~(PIXEL_TYPE_NORMALIZED | PIXEL_TYPE_INTERLACED);
    bool written = true;
    if (base == PIXEL_TYPE_BITMAP8) {
      const uint32_t width = m_sizeX;
      const uint32_t height = m_sizeY;
      // Bitmap rows are padded to a multiple of 4 bytes: a width of 333 gives 336, while 332 stays
      // 332.
      const uint32_t stride = (width + 3u) & ~3u;
      std::vector<uint8_t> head;
      head.push_back('B');
      head.push_back('M');
      PutLE32(head, height * stride + kBitmapHeadSize);
      PutLE16(head, 0);
      PutLE16(head, 0);
      PutLE32(head, kBitmapHeadSize);
      PutLE32(head, 40);
      PutLE32(head, width);
      PutLE32(head, height);
      PutLE16(head, 1);
      PutLE16(head, 8);
      // Only the fifth field, the number of colours used, is not zero.
      for (int i = 0; i < 6; ++i) PutLE32(head, i == 4 ? 256 : 0);  // compression .. important colours
      // Palette entry i holds i in all its bytes, so a pixel value shows as the same grey level.
      for (uint32_t i = 0; i < 256; ++i)
        for (int k = 0; k < 4; ++k) head.push_back(static_cast<uint8_t>(i));
      written = std::fwrite(head.data(), 1, head.size(), file.get()) == head.size();
      std::vector<uint8_t> row(stride, 0);
      // A positive height means bottom-up rows, so the last image line goes first. The test
      // precedes the decrement, so a height of 0 writes no row and the unsigned counter is not
      // used after wrapping.
      for (uint32_t line = height; written && line-- > 0;) {
        // One byte per pixel; nothing past the slot is read.
        const uint64_t begin = uint64_t{width} * line;
        // Pixels beyond the capacity become 0; the padding bytes after width keep their initial 0.
        for (uint32_t x = 0; x < width; ++x) row[x] = begin + x < capacity ? image[begin + x] : 0;
        written = std::fwrite(row.data(), 1, stride, file.get()) == stride;
      }
    } else {
      written = std::fwrite(image, 1, capacity, file.get()) == capacity;
    }
    // Closed by hand because buffered data may fail to reach the file only now; release keeps the
    // deleter from closing it twice.
    const bool closed = std::fclose(file.release()) == 0;
    if (!written || !closed) return Fail("Cannot write output file", QV_RESULT_FILE_ERROR, __LINE__);
    return QV_RESULT_OK;
  } catch (const QvErrorInfo& e) {
    return SetErrorInfo(e);
  } catch (...) {
    return Fail("Unexpected exception", QV_RESULT_UNEXPECTED_EXCEPTION, __LINE__);
  }
}
