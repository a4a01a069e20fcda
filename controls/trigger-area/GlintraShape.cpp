/*
 * Paints a handle as a filled block and the area as an outline.
 */
#include "GlintraShape.h"

#include <QPainter>

GlintraShape::GlintraShape(Kind kind, QWidget* pad) : QWidget(pad), m_kind(kind) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setObjectName(kind == kArea ? "shp_RegionOfInterest" : "pic_DragAndDropBoxes");
}

void GlintraShape::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (m_kind == kHandle) {
    painter.fillRect(rect(), QColor(0, 0, 128));
    return;
  }
  painter.setPen(QColor(0, 0, 255));
  // The outline drawn by drawRect reaches one pixel past the given size; without the shrinking,
  // its right and bottom lines would be cut off.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
