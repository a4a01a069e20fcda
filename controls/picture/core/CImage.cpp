/*
 * Keeps a picture's source description and the bottom-up display bitmap converted from it.
 * SetSource picks the display depth from the source depth and the modes, makes the bitmap with
 * room for the info text and ends in Changed, which all display settings but the Bayer ones also
 * use to mark the bitmap stale and, in BFM_FULLATSETSOURCE, refill it. Reads of the display call
 * PrepareAccess first, so the on-demand modes convert just in time. FillRegion then sends the
 * rectangle to the grey, colour-to-grey or Bayer conversion, with rows addressed through SourceRow
 * and DisplayRow.
 */
#include "CImage.h"

#include <QPainter>
#include <algorithm>
#include <cstring>
#include <new>

#include "CPictorException.h"
#include "PictorBlit.h"
#include "PictorTableMap.h"

namespace {

constexpr const char* kConstructor = "CImage::CImage()";

bool IsWordDepth(int32_t depth) { return depth == 10 || depth == 12 || depth == 16; }

// Joins the bytes low first, so the sample needs no 2-byte alignment.
uint16_t Word(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Bytes per row of a bitmap: depth x width bits rounded up to 32.
int32_t BitmapRowSize(int32_t width, int32_t depth) {
  // Width 5 at 24 bits is 120 bits, which round up to 4 words of 32 bits, so 16 bytes.
  return int32_t(((int64_t(width) * depth + 31) / 32) * 4);
}

}  // namespace

CImage::CImage() {
  if (PictorAllocationRefused(kConstructor, 256 * sizeof(QRgb))) throw CPictorException(kPictorNoMemory, kConstructor);
  try {
    m_greyTable.reserve(256);
    for (int i = 0; i < 256; ++i) m_greyTable.append(qRgb(i, i, i));
  } catch (const std::bad_alloc&) {
    throw CPictorException(kPictorNoMemory, kConstructor);
  }
  Reset();
}

CImage::~CImage() {
  // Reset leaves the factor table alone, so that needs its own release.
  Reset();
  ReleaseFactorTable();
}

bool CImage::CheckGeometry(int32_t width, int32_t height, int32_t depth, int32_t planes, bool file) {
  // Zero sizes pass here, but MakeDisplay refuses them. A new 0 x 0 frame therefore costs
  // SetSource the old picture and returns -3, not -1.
  if (width < 0 || width > kMaxRows || height < 0 || height > kMaxRows || planes != 1) return false;
  switch (depth) {
    case 8:
    case 16:
    case 24:
    case 32:
      return true;
    case 1:
    case 4:
      return file;
    case 10:
    case 12:
      return !file;
    default:
      return false;
  }
}

int32_t CImage::SourceRowSize(int32_t width, int32_t depth) {
  if (IsWordDepth(depth)) return BitmapRowSize(width, 16);
  return BitmapRowSize(width, depth);
}

int32_t CImage::SetSource(const uint8_t* address, int32_t width, int32_t height, int32_t depth) {
  // Cleared before the checks, so even a refused frame makes BFM_FULLONDEMANDONCE convert again at
  // the next read.
  m_filled = false;
  if (address == nullptr) return -3;
  if (!CheckGeometry(width, height, depth, 1, false)) return -1;
  if (m_source.address != nullptr && width == m_source.width && height == m_source.height &&
      depth == m_source.depth && m_bayerMode == m_bayerAtSet && m_greyMode == m_greyAtSet) {
    // The same geometry and modes: only the address changes.
    m_ownedSource.Free();
    m_owned = false;
    m_source.address = address;
    m_filled = false;
    if (m_fillMode == BFM_FULLATSETSOURCE) FillDisplay();
    return 0;
  }
  // Must come before the new description is stored, because it zeroes m_source and the display
  // fields.
  Release();
  if (m_bayerMode) m_greyMode = false;
  m_source.address = address;
  m_source.width = width;
  m_source.height = height;
  m_source.depth = int16_t(depth & 0xFF);
  m_source.planes = 1;
  m_source.type = 0;
  m_source.rowSize = SourceRowSize(width, depth);
  m_owned = false;
  // The modes this bitmap is laid out for. The shortcut above compares them, so a mode switched
  // since then forces a new bitmap at the next SetSource.
  m_greyAtSet = m_greyMode;
  m_bayerAtSet = m_bayerMode;
  // Bayer frames become 24 bits, grey mode and sources up to 16 bits become 8, and the rest keep
  // their depth: a 12-bit frame gets an 8-bit display, a plain 32-bit one stays at 32.
  int32_t displayDepth = depth;
  if (m_bayerMode) {
    displayDepth = 24;
  } else if (m_greyMode || depth <= 16) {
    displayDepth = 8;
  }
  try {
    // The text rows follow the width: they are measured for it first, so
    // that the bitmap is made once with its full height.
    int32_t infoRows = 0;
    if (m_info.Visible()) {
      if (m_info.Width() != width) m_info.Resize(width);
      infoRows = m_info.Height();
    }
    if (height + infoRows > kMaxRows || !MakeDisplay(width, height, displayDepth, infoRows)) {
      Release();
      return -3;
    }
    // When the text height already matches, this only calls Changed, which gives the picture its
    // first fill in BFM_FULLATSETSOURCE.
    if (!FitInfoText()) return -3;
    UpdateInfoText();
  } catch (const CPictorException&) {
    Reset();
    throw;
  }
  return 0;
}

bool CImage::MakeDisplay(int32_t width, int32_t height, int32_t depth, int32_t infoRows) {
  // On a false return the display fields still describe the former bitmap, so the callers release
  // the picture.
  if (width < 1 || height < 1) return false;
  const int32_t rowSize = BitmapRowSize(width, depth);
  if (!m_display.Allocate(size_t(rowSize) * size_t(height + infoRows), "CImage::SetSource()")) return false;
  m_displayWidth = width;
  m_displayHeight = height;
  m_displayDepth = depth;
  m_displayRowSize = rowSize;
  m_displayInfoRows = infoRows;
  // The view wraps the bitmap's memory without owning it. Dropping it here matters even if the new
  // bitmap lands at the same address, since View compares only the address and would keep the old
  // size.
  m_view = QImage();
  m_viewBits = nullptr;
  return true;
}

void CImage::SetBayerMode(bool on) {
  // Only the flag changes. The bitmap keeps its depth until the next SetSource, and the grey fills
  // draw nothing when that depth does not suit them.
  m_bayerMode = on;
  if (on) m_greyMode = false;
}

void CImage::SetGreyMode(bool on) {
  m_greyMode = on;
  if (on) m_bayerMode = false;
}

void CImage::Release() {
  m_display.Free();
  m_bayerWork.Free();
  m_bayerSamples.Free();
  // Swapping with an empty vector gives the memory back, which clear would not do.
  std::vector<const uint8_t*>().swap(m_bayerRows);
  std::vector<uint8_t*>().swap(m_bayerDisplayRows);
  std::vector<uint32_t>().swap(m_bayerRow);
  m_view = QImage();
  m_viewBits = nullptr;
  m_ownedSource.Free();
  m_owned = false;
  m_source = Source{};
  m_displayDepth = 0;
  m_displayRowSize = 0;
  m_displayWidth = 0;
  m_displayHeight = 0;
  m_displayInfoRows = 0;
  m_filled = false;
}

void CImage::Reset() {
  Release();
  m_filled = false;
  m_greyMode = false;
  m_bayerMode = false;
  m_viewFlip = false;
  m_bayerFilterStart = 0;
  // Goes to the table directly, as this class's own setters would also run Changed for each value.
  m_lut.SetBrightness(0.0);
  m_lut.SetContrast(0.0);
  m_lut.SetContrastBase(128);
  m_lut.SetRedFactor(1.0);
  m_lut.SetGreenFactor(1.0);
  m_lut.SetBlueFactor(1.0);
}

// The flag is cleared first because FillDisplay sets it again; in the other fill modes it stays
// clear.
void CImage::Changed() {
  m_filled = false;
  if (m_fillMode == BFM_FULLATSETSOURCE) FillDisplay();
}

void CImage::SetBufferFillMode(int32_t mode) {
  m_fillMode = mode >= BFM_MANUAL && mode <= BFM_REGIONONDEMAND ? mode : BFM_MANUAL;
  Changed();
}

void CImage::SetViewFlip(bool flip) {
  m_viewFlip = flip;
  Changed();
}

void CImage::SetBrightness(double value) {
  m_lut.SetBrightness(value);
  Changed();
}

void CImage::SetBasicBrightness(double value) {
  m_lut.SetBasicBrightness(value);
  Changed();
}

void CImage::SetContrast(double value) {
  m_lut.SetContrast(value);
  Changed();
}

void CImage::SetContrastBase(uint8_t value) {
  m_lut.SetContrastBase(value);
  Changed();
}

void CImage::SetBayerFilterStart(int32_t start) {
  // The remainder of a negative number is negative in C++, hence the added 4: -1 gives -1, then 3,
  // and 5 gives 1.
  m_bayerFilterStart = ((start % 4) + 4) % 4;
  m_filled = false;
  if (m_fillMode == BFM_FULLATSETSOURCE && LinearMethod()) FillDisplay();
}

void CImage::SetBayerFactors(double red, double green, double blue) {
  m_lut.SetRedFactor(red);
  m_lut.SetGreenFactor(green);
  m_lut.SetBlueFactor(blue);
  m_filled = false;
  if (m_fillMode == BFM_FULLATSETSOURCE && LinearMethod()) FillDisplay();
}

void CImage::GetBayerFactors(double& red, double& green, double& blue) const {
  red = m_lut.RedFactor();
  green = m_lut.GreenFactor();
  blue = m_lut.BlueFactor();
}

void CImage::ResetWhiteBalance() {
  m_lut.SetRedFactor(1.0);
  m_lut.SetGreenFactor(1.0);
  m_lut.SetBlueFactor(1.0);
  Changed();
}

uint8_t* CImage::ImagePointer() const {
  if (m_display.Empty()) return nullptr;
  // Skips the text rows. As the bitmap is bottom-up, this is the image's lowest row on screen.
  return m_display.Data() + size_t(m_displayInfoRows) * size_t(m_displayRowSize);
}

const uint8_t* CImage::SourcePointer() const {
  return m_source.address != nullptr ? m_source.address : ImagePointer();
}

uint8_t* CImage::DisplayRow(int32_t y) const {
  // With 100 image rows and 20 text rows, y = 0 is memory row 119 and y = 99 is row 20. From y =
  // 100 on the text rows follow, down to memory row 0 at y = 119.
  return m_display.Data() + size_t(m_displayInfoRows + m_displayHeight - 1 - y) * size_t(m_displayRowSize);
}

const uint8_t* CImage::SourceRow(int32_t y) const {
  // An unflipped source is read as bottom-up, so picture row 0 is its last row in memory; with the
  // flip, row 0 comes first.
  const int32_t row = m_viewFlip ? y : m_source.height - 1 - y;
  return m_source.address + size_t(row) * size_t(m_source.rowSize);
}

void CImage::FillDisplay() {
  m_filled = true;
  // Covers the image rows only; the text rows are drawn by UpdateInfoText.
  FillRegion(PictorRect{0, 0, m_displayWidth, m_displayHeight});
}

void CImage::FillRegion(PictorRect rect) {
  if (m_display.Empty() || m_source.address == nullptr) return;
  if (m_bayerMode) {
    FillBayer(rect);
  } else if (m_greyMode) {
    FillGreyFromColour(rect);
  } else {
    FillGrey(rect);
  }
}

bool CImage::ClampToSource(PictorRect& rect) const {
  // Callers pass rectangles grown past the edges: a query at (0, 0) asks for -2 ... 2 and is cut
  // to 0 ... 2. An empty rectangle is refused by the last test.
  if (rect.left > rect.right || rect.top > rect.bottom) return false;
  rect.left = std::max(rect.left, 0);
  rect.top = std::max(rect.top, 0);
  rect.right = std::min(rect.right, m_source.width);
  rect.bottom = std::min(rect.bottom, m_source.height);
  return rect.left < rect.right && rect.top < rect.bottom;
}

void CImage::FillGrey(PictorRect rect) {
  const int32_t depth = m_source.depth;
  const int32_t sourceBytes = IsWordDepth(depth) ? 2 : depth / 8;
  const int32_t displayBytes = (m_displayDepth + 7) / 8;
  if (!ClampToSource(rect)) return;
  const auto& main = m_lut.Main();
  const size_t columns = size_t(rect.right - rect.left);
  if (depth == m_displayDepth) {
    const size_t bytes = columns * size_t(sourceBytes);
    // Neutral settings make the main table the identity, so a plain copy gives the same bytes
    // faster.
    const bool neutral = m_lut.Neutral();
    // Whole unpadded rows in memory order lie back to back in both bitmaps:
    // one block.
    if (!m_viewFlip && bytes == size_t(m_source.rowSize) && m_source.rowSize == m_displayRowSize) {
      // Both bitmaps are bottom-up here, so the last picture row has the lowest address and the
      // block starts there. A flipped source runs the other way and needs the row loop.
      const uint8_t* from = SourceRow(rect.bottom - 1);
      uint8_t* to = DisplayRow(rect.bottom - 1);
      const size_t block = bytes * size_t(rect.bottom - rect.top);
      if (neutral) {
        std::memcpy(to, from, block);
      } else {
        PictorMapBytes(from, to, block, main);
      }
      return;
    }
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
      const uint8_t* from = SourceRow(y) + size_t(rect.left) * sourceBytes;
      uint8_t* to = DisplayRow(y) + size_t(rect.left) * displayBytes;
      if (neutral) {
        std::memcpy(to, from, bytes);
      } else {
        PictorMapBytes(from, to, bytes, main);
      }
    }
  } else if (IsWordDepth(depth) && m_displayDepth == 8) {
    // Keeps the top 8 bits of the sample: the 12-bit value 2748 shifted by 4 gives 171. The cast
    // drops stray bits above the depth.
    const int shift = depth - 8;
    const bool neutral = m_lut.Neutral();
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
      const uint8_t* from = SourceRow(y) + size_t(rect.left) * 2;
      uint8_t* to = DisplayRow(y) + size_t(rect.left);
      for (size_t i = 0; i < columns; ++i) {
        const uint8_t value = uint8_t(Word(from + 2 * i) >> shift);
        to[i] = neutral ? value : main[value];
      }
    }
  }
}

void CImage::FillGreyFromColour(PictorRect rect) {
  const int32_t depth = m_source.depth;
  if (depth <= 16) {
    FillGrey(rect);
    return;
  }
  // Grey mode may have been switched on after a colour bitmap was made; writing one byte per pixel
  // into that would garble it, so nothing is drawn.
  if ((depth != 24 && depth != 32) || m_displayDepth != 8) return;
  if (!ClampToSource(rect)) return;
  const auto& main = m_lut.Main();
  const int32_t bytes = depth / 8;
  for (int32_t y = rect.top; y < rect.bottom; ++y) {
    const uint8_t* from = SourceRow(y) + size_t(rect.left) * bytes;
    uint8_t* to = DisplayRow(y) + size_t(rect.left);
    // The mean is cut, so 10, 20 and 31 give 20, and it cannot exceed 255, the table's last index.
    // At 32 bits the fourth byte is skipped.
    for (int32_t x = rect.left; x < rect.right; ++x, from += bytes) *to++ = main[(from[0] + from[1] + from[2]) / 3];
  }
}

void CImage::PrepareAccess(const PictorRect& rect) {
  if (m_fillMode == BFM_REGIONONDEMAND) {
    // A region fill leaves the filled flag alone, since the rest of the bitmap may be stale.
    FillRegion(rect);
  } else {
    PrepareFullAccess();
  }
}

void CImage::PrepareFullAccess() {
  switch (m_fillMode) {
    case BFM_FULLONDEMANDONCE:
      if (!m_filled) FillDisplay();
      break;
    case BFM_FULLONDEMANDEVERY:
    // Region fills bring only parts up to date, so a read of the whole display needs a full fill
    // in this mode too.
    case BFM_REGIONONDEMAND:
      FillDisplay();
      break;
    default:
      break;
  }
}

const QImage& CImage::View() {
  // The wrapper shares the bitmap's memory, so later fills show through it and it is rebuilt only
  // for another bitmap.
  if (m_viewBits != m_display.Data() || m_view.isNull()) {
    QImage::Format format = QImage::Format_Indexed8;
    if (m_displayDepth == 24) format = QImage::Format_BGR888;
    if (m_displayDepth == 32) format = QImage::Format_RGB32;
    m_view = QImage(m_display.Data(), m_displayWidth, m_displayHeight + m_displayInfoRows, m_displayRowSize, format);
    if (format == QImage::Format_Indexed8) m_view.setColorTable(m_greyTable);
    m_viewBits = m_display.Data();
  }
  return m_view;
}

bool CImage::StretchToDC(QPainter& painter, const PictorRect& destination, PictorRect source) {
  if (m_display.Empty()) return true;
  // An inverted rectangle collapses to an empty one, which the size check below turns into a call
  // that draws nothing.
  if (source.left > source.right) source.left = source.right;
  if (source.top > source.bottom) source.top = source.bottom;
  source.left = std::max(source.left, 0);
  source.top = std::max(source.top, 0);
  source.right = std::min(source.right, m_displayWidth);
  source.bottom = std::min(source.bottom, m_displayHeight);
  PrepareAccess(PictorRect{source.left - 2, source.top - 2, source.right + 2, source.bottom + 2});
  const int32_t width = source.right - source.left;
  // The text rows lie beneath the image on screen, so they add to the height: 100 image rows and
  // 20 text rows make 120.
  const int32_t height = source.bottom - source.top + m_displayInfoRows;
  if (width <= 0 || height <= 0 || destination.Width() == 0 || destination.Height() == 0) return true;
  // Straight into the painter's image where it allows, else through Qt.
  // The bitmap is bottom-up: its memory rows are drawn mirrored, so that
  // display row `top` lands at the destination's top.
  const PictorBitmap bitmap{m_display.Data(), m_displayWidth, m_displayHeight + m_displayInfoRows, m_displayRowSize,
                            m_displayDepth, &m_greyTable};
  if (m_blit.StretchDirect(painter, bitmap, destination,
                           PictorRect{source.left, source.top, source.right, source.top + height}))
    return true;
  const QImage& view = View();
  // The view counts memory rows from the bottom of the screen image, so the start is measured from
  // the source's lower edge: 0 for the whole picture, which takes in the text rows.
  const QRectF from(source.left, m_displayHeight - source.bottom, width, height);
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  // Together with the scale below, this maps y to top + bottom - y, so the mirrored picture stays
  // within its rectangle: for 10 ... 110, y = 10 goes to 110 and 110 to 10.
  painter.translate(0, destination.top + destination.bottom);
  painter.scale(1, -1);
  painter.drawImage(QRectF(destination.left, destination.top, destination.Width(), destination.Height()), view, from);
  painter.restore();
  return true;
}

int32_t CImage::GetGreyLevel(int32_t x, int32_t y) {
  if (m_display.Empty() || x < 0 || y < 0 || x >= m_displayWidth || y >= m_displayHeight) return 0;
  // Has to run before the pixel is read, as the on-demand modes convert only now. The value
  // returned therefore includes the lookup table.
  PrepareAccess(PictorRect{x - 2, y - 2, x + 2, y + 2});
  const uint8_t* pixel = DisplayRow(y) + size_t(x) * size_t((m_displayDepth + 7) / 8);
  if (m_displayDepth > 16) return (pixel[0] + pixel[1] + pixel[2]) / 3;
  return pixel[0];
}

uint32_t CImage::GetColor(int32_t x, int32_t y) {
  if (m_display.Empty() || x < 0 || y < 0 || x >= m_displayWidth || y >= m_displayHeight) return 0;
  PrepareAccess(PictorRect{x - 2, y - 2, x + 2, y + 2});
  const uint8_t* pixel = DisplayRow(y) + size_t(x) * size_t((m_displayDepth + 7) / 8);
  // The bitmap stores blue first, while the result has red in its low byte.
  if (m_displayDepth > 16) return uint32_t(pixel[2]) | (uint32_t(pixel[1]) << 8) | (uint32_t(pixel[0]) << 16);
  // Repeats the grey value in all three channels: 0x80 becomes 0x808080.
  return uint32_t(pixel[0]) * 0x010101u;
}

int32_t CImage::GetSourceGreyLevel(int32_t x, int32_t y) {
  // With a source, the value comes straight from its memory, without the lookup table and without
  // a fill, so the source must still be readable at this point.
  if (m_source.address == nullptr) return GetGreyLevel(x, y);
  if (x < 0 || y < 0 || x >= m_source.width || y >= m_source.height) return 0;
  const int32_t depth = m_source.depth;
  const uint8_t* row = SourceRow(y);
  if (depth == 8) return row[x];
  // Scales to 8 bits as FillGrey does: a 10-bit 1023 shifted by 2 gives 255.
  if (IsWordDepth(depth)) return (Word(row + 2 * size_t(x)) >> (depth - 8)) & 255;
  if (depth == 24 || depth == 32) {
    const uint8_t* pixel = row + size_t(x) * size_t(depth / 8);
    return (pixel[0] + pixel[1] + pixel[2]) / 3;
  }
  return 0;
}

uint32_t CImage::GetSourceColor(int32_t x, int32_t y) {
  if (m_source.address == nullptr) return GetColor(x, y);
  if (x < 0 || y < 0 || x >= m_source.width || y >= m_source.height) return 0;
  const int32_t depth = m_source.depth;
  const uint8_t* row = SourceRow(y);
  if (depth == 8) return uint32_t(row[x]) * 0x010101u;
  if (IsWordDepth(depth)) return ((Word(row + 2 * size_t(x)) >> (depth - 8)) & 255u) * 0x010101u;
  if (depth == 24 || depth == 32) {
    const uint8_t* pixel = row + size_t(x) * size_t(depth / 8);
    return uint32_t(pixel[2]) | (uint32_t(pixel[1]) << 8) | (uint32_t(pixel[0]) << 16);
  }
  return 0;
}

bool CImage::FitInfoText() {
  if (m_display.Empty()) return true;
  const int32_t infoRows = m_info.Height();
  // The bitmap already fits, so its text rows are not redrawn here; callers do that themselves.
  if (m_displayInfoRows == infoRows) {
    Changed();
    return true;
  }
  if (m_displayHeight + infoRows > kMaxRows) {
    // Releases the source as well, so after a false return the store holds no picture.
    Release();
    return false;
  }
  if (!MakeDisplay(m_displayWidth, m_displayHeight, m_displayDepth, infoRows)) {
    Release();
    return false;
  }
  // The new bitmap holds neither text nor image: the text is drawn here, the image by Changed or,
  // in the on-demand modes, by the next read.
  UpdateInfoText();
  Changed();
  return true;
}

void CImage::UpdateInfoText() {
  if (m_display.Empty()) return;
  m_info.Update(m_display.Data(), m_displayWidth, m_displayDepth, m_displayInfoRows);
}

bool CImage::SetInfoTextVisible(bool visible) {
  try {
    m_info.SetVisible(visible);
    if (visible && !(m_info.TextHeight() > 0 && m_info.Width() == m_displayWidth)) m_info.Resize(m_displayWidth);
    if (!FitInfoText()) return false;
    // Needed when the height was unchanged, as FitInfoText draws the text only into a new bitmap.
    UpdateInfoText();
    return true;
  } catch (const CPictorException&) {
    // A failure halfway can leave text and bitmap at different sizes, so the whole store is reset
    // before the caller sees the exception.
    Reset();
    throw;
  }
}

bool CImage::ReserveInfoTextLen(int32_t length1, int32_t length2) {
  try {
    m_info.ReserveInfoTextLen(length1, length2);
    // Comes after the new lengths and before the fit, because FitInfoText takes its row count from
    // the resized text.
    m_info.Resize(m_displayWidth);
    if (!FitInfoText()) return false;
    UpdateInfoText();
    return true;
  } catch (const CPictorException&) {
    Reset();
    throw;
  }
}
