#include "PictorBlit.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cstring>

namespace {

// Source index of destination index d of a span of `out` drawn from `in`:
// the sample under the centre of the destination pixel.
inline int32_t Map(int64_t d, int64_t in, int64_t out) {
  return int32_t(std::min<int64_t>((2 * d + 1) * in / (2 * out), in - 1));
}

bool IsGreyRamp(const QList<QRgb>& table) {
  for (int i = 0; i < 256; ++i) {
    if (table[i] != (0xFF000000u | uint32_t(i) * 0x010101u)) return false;
  }
  return true;
}

// out[i] = the 3-byte pixel (blue, green, red) at column columns[i] of
// `row`, opaque, for i < n: straight from the row, without converting the
// columns no destination pixel shows. A pixel before the row's last (column
// `last`) is read as 4 bytes, the fourth masked off; the last one byte by
// byte, so that nothing past the row is read.
void PickBgr(const uint8_t* row, const int32_t* columns, int32_t last, uint32_t* out, int32_t n) {
  int32_t i = 0;
  for (; i < n && columns[i] < last; ++i) {
    uint32_t v;
    std::memcpy(&v, row + 3 * size_t(columns[i]), sizeof v);
    out[i] = 0xFF000000u | (v & 0x00FFFFFFu);
  }
  for (; i < n; ++i) {
    const uint8_t* p = row + 3 * size_t(columns[i]);
    out[i] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
}

}  // namespace

PictorBlit::PictorBlit(PictorSimd simd) : m_kernels(PictorKernels(simd)) {}

void PictorBlit::PlanColumns(int32_t sourceWidth, int32_t destinationWidth) {
  if (sourceWidth == m_planSource && destinationWidth == m_planDestination) return;
  m_planSource = sourceWidth;
  m_planDestination = destinationWidth;
  // The centre sample of destination column d at a whole zoom k is d / k.
  if (sourceWidth == destinationWidth) {
    m_columns = Columns::Straight;
  } else if (destinationWidth % sourceWidth == 0) {
    m_columns = Columns::Repeat;
    m_repeat = destinationWidth / sourceWidth;
  } else {
    m_columns = Columns::Table;
    m_table.resize(size_t(destinationWidth));
    for (int32_t i = 0; i < destinationWidth; ++i) m_table[size_t(i)] = Map(i, sourceWidth, destinationWidth);
  }
}

void PictorBlit::Convert(const PictorBitmap& bitmap, const uint8_t* row, int32_t from, int32_t count,
                         uint32_t* out) const {
  switch (bitmap.depth) {
    case 8:
      if (m_greyRamp) {
        m_kernels.grey(row + from, out, count);
      } else {
        m_kernels.table(row + from, bitmap.grey->constData(), out, count);
      }
      break;
    case 24:
      (m_stream ? m_kernels.bgrStream : m_kernels.bgr)(row + 3 * size_t(from), out, count);
      break;
    default:
      m_kernels.bgrx(row + 4 * size_t(from), out, count);
      break;
  }
}

void PictorBlit::DrawRow(const PictorBitmap& bitmap, const uint8_t* row, int32_t left, int32_t first, int32_t last,
                         uint32_t* out) {
  const int32_t count = last - first + 1;
  switch (m_columns) {
    case Columns::Straight:
      Convert(bitmap, row, left + first, count, out);
      return;
    case Columns::Repeat: {
      // Source columns first / k ... last / k; the first and the last may
      // show only part of their k copies.
      const int32_t k = m_repeat, s0 = first / k, s1 = last / k;
      uint32_t* pixels = m_row.data();
      Convert(bitmap, row, left + s0, s1 - s0 + 1, pixels);
      int32_t done = 0;
      const int32_t head = first % k;
      if (head != 0) {
        const int32_t n = std::min(k - head, count);
        std::fill_n(out, n, pixels[0]);
        done = n;
        ++pixels;
      }
      const int32_t whole = (count - done) / k;
      m_kernels.repeat(pixels, out + done, whole, k);
      done += whole * k;
      if (done < count) std::fill_n(out + done, count - done, pixels[whole]);
      return;
    }
    case Columns::Table: {
      if (bitmap.depth == 24) {
        // The shown columns alone, from the row's start (column -left).
        PickBgr(row + 3 * size_t(left), m_table.data() + first, bitmap.width - 1 - left, out, count);
        return;
      }
      const int32_t c0 = m_table[size_t(first)], c1 = m_table[size_t(last)];
      Convert(bitmap, row, left + c0, c1 - c0 + 1, m_row.data());
      m_kernels.pick(m_row.data(), m_table.data() + first, c0, out, count);
      return;
    }
  }
}

bool PictorBlit::StretchDirect(QPainter& painter, const PictorBitmap& bitmap, const PictorRect& destination,
                               const PictorRect& source) {
  QPaintEngine* engine = painter.paintEngine();
  QPaintDevice* device = engine != nullptr ? engine->paintDevice() : nullptr;
  if (device == nullptr || device->devType() != QInternal::Image) return false;
  auto* target = static_cast<QImage*>(device);
  const QImage::Format format = target->format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
      format != QImage::Format_ARGB32_Premultiplied) {
    return false;
  }
  const QTransform transform = painter.deviceTransform();
  if (transform.type() > QTransform::TxTranslate || !target->isDetached()) return false;
  if (painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1.0) return false;
  if (bitmap.depth == 8 && (bitmap.grey == nullptr || bitmap.grey->size() < 256)) return false;
  const int32_t sw = source.Width(), sh = source.Height();
  const int32_t dw = destination.Width(), dh = destination.Height();
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return true;

  // Where the painter may draw, in the image's pixels.
  const int dx = int(transform.dx()), dy = int(transform.dy());
  QRegion allowed(target->rect());
  const QRegion system = engine->systemClip();
  if (!system.isEmpty()) allowed &= system;
  if (painter.hasClipping()) allowed &= transform.map(painter.clipRegion());
  const QRect box = QRect(destination.left + dx, destination.top + dy, dw, dh);
  allowed &= box;
  if (allowed.isEmpty()) return true;

  PlanColumns(sw, dw);
  if (m_row.size() < size_t(sw)) m_row.resize(size_t(sw));
  m_greyRamp = bitmap.depth == 8 && IsGreyRamp(*bitmap.grey);
  // A 1:1 copy far larger than the caches: its rows out past them (no row
  // is copied from the one above at 1:1).
  constexpr int64_t kStreamFrom = int64_t{4} << 20;
  m_stream = bitmap.depth == 24 && sw == dw && sh == dh && int64_t(dw) * dh * 4 >= kStreamFrom;
  uchar* bits = target->bits();
  const qsizetype stride = target->bytesPerLine();
  for (const QRect& part : allowed) {
    const int first = part.left() - box.left(), last = part.right() - box.left();
    const size_t bytes = size_t(last - first + 1) * 4;
    int32_t shown = -1;  // the display row of the row above
    for (int y = part.top(); y <= part.bottom(); ++y) {
      const int32_t displayRow = source.top + Map(y - box.top(), sh, dh);
      auto* out = reinterpret_cast<uint32_t*>(bits + y * stride) + part.left();
      if (displayRow == shown) {
        std::memcpy(out, reinterpret_cast<const uint8_t*>(out) - stride, bytes);
        continue;
      }
      const uint8_t* row = bitmap.bits + size_t(bitmap.rows - 1 - displayRow) * size_t(bitmap.rowSize);
      // The display is stored bottom row first: its rows come downward in
      // memory, where the processor's prefetchers lose each row's start. The
      // first lines of the next row shown are fetched while this one is
      // drawn; the prefetchers take the rest of it from there (fetching all
      // of it ahead only competes with the row being drawn).
      if (y < part.bottom()) {
        const int32_t next = source.top + Map(y + 1 - box.top(), sh, dh);
        if (next != displayRow) {
          constexpr size_t kAhead = 256;
          const uint8_t* ahead = bitmap.bits + size_t(bitmap.rows - 1 - next) * size_t(bitmap.rowSize);
          const size_t from = size_t(source.left) * size_t(bitmap.depth / 8);
          const size_t to = std::min(from + size_t(sw) * size_t(bitmap.depth / 8), from + kAhead);
          for (size_t b = from; b < to; b += 64) __builtin_prefetch(ahead + b);
        }
      }
      DrawRow(bitmap, row, source.left, first, last, out);
      shown = displayRow;
    }
  }
  return true;
}
