#include "PictorBlit.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <vector>

namespace {

// The 32-bit colour of display pixel x of a memory row.
inline uint32_t Pixel(const uint8_t* row, int32_t x, int32_t depth, const QRgb* grey) {
  if (depth == 8) return grey[row[x]];
  if (depth == 24) {
    const uint8_t* p = row + 3 * size_t(x);
    return 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
  const uint8_t* p = row + 4 * size_t(x);
  return 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// Source index of destination index d of a span of `out` drawn from `in`:
// the sample under the centre of the destination pixel.
inline int32_t Map(int64_t d, int64_t in, int64_t out) {
  return int32_t(std::min<int64_t>((2 * d + 1) * in / (2 * out), in - 1));
}

}  // namespace

bool StretchDirect(QPainter& painter, const PictorBitmap& bitmap, const PictorRect& destination,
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

  // Source column of every destination column of the box, once.
  std::vector<int32_t> columns(static_cast<size_t>(dw));
  for (int32_t i = 0; i < dw; ++i) columns[i] = source.left + Map(i, sw, dw);
  const bool sameWidth = sw == dw;
  const QRgb* grey = bitmap.grey != nullptr ? bitmap.grey->constData() : nullptr;
  uchar* bits = target->bits();
  const qsizetype stride = target->bytesPerLine();
  for (const QRect& part : allowed) {
    for (int y = part.top(); y <= part.bottom(); ++y) {
      const int32_t displayRow = source.top + Map(y - box.top(), sh, dh);
      const uint8_t* row = bitmap.bits + size_t(bitmap.rows - 1 - displayRow) * size_t(bitmap.rowSize);
      auto* out = reinterpret_cast<uint32_t*>(bits + y * stride);
      const int first = part.left() - box.left(), last = part.right() - box.left();
      if (sameWidth && bitmap.depth == 8) {
        const uint8_t* in = row + source.left;
        for (int i = first; i <= last; ++i) out[box.left() + i] = grey[in[i]];
      } else {
        for (int i = first; i <= last; ++i) out[box.left() + i] = Pixel(row, columns[i], bitmap.depth, grey);
      }
    }
  }
  return true;
}
