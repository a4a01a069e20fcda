// The plots an image store draws of its display for a control in histogram
// mode.

#include <QPainter>

#include "CImage.h"

namespace {

QColor FromColourRef(uint32_t colour) {
  return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

}  // namespace

void CImage::DrawEmptyPlot(QPainter& painter, const PictorRect& bounds) const {
  const QRect box(bounds.left, bounds.top, bounds.Width(), bounds.Height());
  painter.fillRect(box, Qt::white);
  painter.save();
  painter.setPen(QPen(FromColourRef(0x0000C0), 1));
  painter.drawLine(bounds.left, bounds.top, bounds.right, bounds.bottom);
  painter.drawLine(bounds.left, bounds.bottom, bounds.right, bounds.top);
  painter.restore();
}

void CImage::DrawHistogram(QPainter& painter, const PictorRect& bounds, const PictorRect& area, int32_t mode,
                           CImage& plotting) {
  (void)area, (void)mode, (void)plotting;
  DrawEmptyPlot(painter, bounds);
}
