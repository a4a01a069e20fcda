// The image store's bitmap files: loading a file (or a bitmap handed over)
// as an owned source, converting it to 24 bits, and writing the display or
// the source as a file.

#include <cstring>
#include <new>

#include "CImage.h"
#include "CPictorException.h"

namespace {

// Turns a bitmap from a file or a caller into the store's own source and display, and writes
// either of them back as a bitmap file. BMPopen and SetBitmap both end in TakeBitmap, which keeps
// an 8-bit grey ramp, has ConvertTo24 widen the rest, copies the pixels and builds the display
// before the source fields change. BMPsave goes the other way: it hands over pixels with the
// bottom row first, and reduces samples of 10, 12 or 16 bits to 8.
bool IsWordDepth(int32_t depth) { return depth == 10 || depth == 12 || depth == 16; }

// The 8-bit colour table of a grey ramp: the red of entry i is i.
bool GreyRamp(const std::vector<uint32_t>& palette) {
  if (palette.size() != 256) return false;
  for (uint32_t i = 0; i < 256; ++i) {
    if (((palette[i] >> 16) & 0xFF) != i) return false;
  }
  return true;
}

}  // namespace

// The new rows are built in a separate buffer and put into the bitmap only at the end, so a false
// return leaves the bitmap as it was. Rows keep their order, and the zero fill leaves black
// padding bytes.
bool CImage::ConvertTo24(BmpImage& bitmap) {
  const int32_t depth = bitmap.depth;
  if (bitmap.planes != 1) return false;
  if (depth == 24) return true;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 32) return false;
  const int32_t width = bitmap.width, height = bitmap.height;
  const int32_t rowSize = int32_t(BmpFile::RowSize(width, 24));
  std::vector<uint8_t> out;
  try {
    out.assign(size_t(rowSize) * size_t(height), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // An index past the end of a short palette reads as black instead of running off the table.
  auto entry = [&](uint32_t index) { return index < bitmap.palette.size() ? bitmap.palette[index] : 0u; };
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* from = bitmap.bits.data() + size_t(y) * size_t(bitmap.rowSize);
    uint8_t* to = out.data() + size_t(y) * size_t(rowSize);
    for (int32_t x = 0; x < width; ++x, to += 3) {
      uint32_t rgb = 0;  // 0x00RRGGBB
      switch (depth) {
        case 1:
          // The leftmost pixel is the top bit of its byte: pixel 9 is bit 6 of byte 1.
          rgb = entry((from[x / 8] >> (7 - x % 8)) & 1);
          break;
        case 4:
          rgb = entry(x % 2 == 0 ? from[x / 2] >> 4 : from[x / 2] & 15);
          break;
        case 8:
          rgb = entry(from[x]);
          break;
        case 16: {
          const uint32_t v = uint32_t(from[2 * x] | from[2 * x + 1] << 8);
          // Five bits a channel move to the top of their byte with three zero bits below, so a
          // full 31 becomes 248; bit 15 is dropped.
          rgb = ((v >> 10) & 31) << 19 | ((v >> 5) & 31) << 11 | (v & 31) << 3;
          break;
        }
        default: {
          const uint8_t* p = from + 4 * size_t(x);
          rgb = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
          break;
        }
      }
      to[0] = uint8_t(rgb), to[1] = uint8_t(rgb >> 8), to[2] = uint8_t(rgb >> 16);
    }
  }
  bitmap.bits = std::move(out);
  bitmap.depth = 24;
  bitmap.rowSize = rowSize;
  bitmap.palette.clear();
  return true;
}

bool CImage::TakeBitmap(BmpImage& bitmap, const char* operation) {
  if (!CheckGeometry(bitmap.width, bitmap.height, bitmap.depth, bitmap.planes, true)) return false;
  // A palette with fewer than 256 entries is not a ramp, so an 8-bit bitmap that has one is
  // widened to 24 bits too.
  if (!(bitmap.depth == 8 && GreyRamp(bitmap.palette)) && !ConvertTo24(bitmap)) return false;
  const size_t bytes = size_t(bitmap.rowSize) * size_t(bitmap.height);
  // The owned copy of the pixels, bottom row first (ViewFlip FALSE).
  PictorBuffer owned;
  if (!owned.Allocate(bytes, operation)) {
    Reset();
    throw CPictorException(kPictorNoMemory, operation);
  }
  std::memcpy(owned.Data(), bitmap.bits.data(), bytes);
  try {
    int32_t infoRows = 0;
    if (m_info.Visible()) {
      // The text rows share the display's width, so the width is set before the height is read and
      // added to the rows.
      if (m_info.Width() != bitmap.width) m_info.Resize(bitmap.width);
      infoRows = m_info.Height();
    }
    if (bitmap.height + infoRows > kMaxRows || !MakeDisplay(bitmap.width, bitmap.height, bitmap.depth, infoRows)) {
      Release();
      return false;
    }
    // The display shows the file's pixels as they are until a fill.
    for (int32_t y = 0; y < bitmap.height; ++y) {
      // Bitmap row 0 is the bottom of the picture: with a height of 4 it goes to display row 3.
      std::memcpy(DisplayRow(bitmap.height - 1 - y), bitmap.bits.data() + size_t(y) * size_t(bitmap.rowSize),
                  size_t(bitmap.rowSize));
    }
    m_ownedSource = std::move(owned);
    m_owned = true;
    // The address is taken after the move, since it must point into the buffer the store now
    // holds.
    m_source.address = m_ownedSource.Data();
    m_source.width = bitmap.width;
    m_source.height = bitmap.height;
    m_source.rowSize = bitmap.rowSize;
    m_source.depth = int16_t(bitmap.depth);
    m_source.planes = 1;
    m_source.type = 0;
    m_greyAtSet = m_greyMode;
    m_bayerAtSet = m_bayerMode;
    if (!FitInfoText()) return false;
    UpdateInfoText();
    return true;
  } catch (const CPictorException&) {
    Reset();
    throw;
  }
}

bool CImage::BMPopen(const QString& path) {
  Release();
  // TakeBitmap records the grey and Bayer modes along with the new source, so they are cleared
  // before it runs.
  m_greyMode = m_bayerMode = m_viewFlip = false;
  BmpImage bitmap;
  {
    const BmpFileSource file(path);
    if (!file.IsOpen() || !BmpFile::Load(file, bitmap)) return false;
  }
  return TakeBitmap(bitmap, "CImage::BMPopen()");
}

bool CImage::SetBitmap(BmpImage bitmap) {
  Release();
  m_greyMode = m_bayerMode = m_viewFlip = false;
  return TakeBitmap(bitmap, "CImage::SetBitmap()");
}

bool CImage::BMPsave(const QString& path, bool source) {
  int32_t width = 0, height = 0, depth = 0;
  int64_t imageSize = 0;
  const uint8_t* pixels = nullptr;
  PictorBuffer converted;
  if (!source) {
    if (m_display.Empty()) return false;
    PrepareFullAccess();
    if (!CheckGeometry(m_displayWidth, m_displayHeight, m_displayDepth, 1, false)) return false;
    width = m_displayWidth;
    height = ImageFullHeight();
    depth = m_displayDepth;
    pixels = m_display.Data();
    imageSize = int64_t(m_displayRowSize) * height;
  } else {
    if (m_source.address == nullptr) return false;
    if (!CheckGeometry(m_source.width, m_source.height, m_source.depth, 1, false)) return false;
    width = m_source.width;
    height = m_source.height;
    const int32_t sourceDepth = m_source.depth;
    depth = IsWordDepth(sourceDepth) ? 8 : sourceDepth;
    const int64_t rowSize = BmpFile::RowSize(width, depth);
    imageSize = rowSize * height;
    const bool inOrder = !m_viewFlip && !IsWordDepth(sourceDepth);
    if (inOrder) {
      pixels = m_source.address;
    } else {
      // File row h - 1 - y holds source row y in picture order.
      if (!converted.Allocate(size_t(imageSize), "CImage::MBPsave()")) {
        Reset();
        throw CPictorException(kPictorNoMemory, "CImage::MBPsave()");
      }
      for (int32_t y = 0; y < height; ++y) {
        const uint8_t* from = SourceRow(y);
        uint8_t* to = converted.Data() + size_t(height - 1 - y) * size_t(rowSize);
        if (IsWordDepth(sourceDepth)) {
          // The top eight bits are kept: a 12-bit 0xABC shifted right by 4 gives 0xAB.
          for (int32_t x = 0; x < width; ++x) to[x] = uint8_t((from[2 * x] | from[2 * x + 1] << 8) >> (sourceDepth - 8));
        } else {
          std::memcpy(to, from, size_t(rowSize));
        }
      }
      pixels = converted.Data();
    }
  }
  std::vector<uint32_t> palette;
  if (depth <= 8) {
    if (PictorAllocationRefused("CImage::BMPsave()", 1024)) {
      Reset();
      throw CPictorException(kPictorNoMemory, "CImage::BMPsave()");
    }
    palette.reserve(256);
    // The top byte is cleared to leave 0x00RRGGBB. Entries the grey table lacks continue as a
    // plain ramp, so entry 200 becomes 0xC8C8C8.
    for (QRgb entry : m_greyTable) palette.push_back(entry & 0x00FFFFFFu);
    for (uint32_t i = uint32_t(palette.size()); i < 256; ++i) palette.push_back(i * 0x010101u);
  }
  return BmpFile::Save(path, width, height, depth, palette, pixels, imageSize);
}
