/*
 * Paints one third of a raised thumb and passes mouse positions, measured from the piece's own
 * corner, to the control. The index decides everything in painting: below 3 means a vertical bar,
 * and the remainder by 3 tells which outer edge the piece draws, so that three neighbours look
 * like one block. The piece does not move itself or keep any drag state.
 */
#include "ScrollBarThumbImage.h"

#include <QMouseEvent>
#include <QPainter>

#include "ScrollBarDravenor.h"

ScrollBarThumbImage::ScrollBarThumbImage(ScrollBarDravenor& control, int index, QWidget* track)
    : QWidget(track), m_control(control), m_index(index) {
  // The six pieces share this name; the Index property tells them apart.
  setObjectName("imgAdjustBar");
  setProperty("Index", index);
}

void ScrollBarThumbImage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // What of the piece lies on the track: the last piece reaches beyond it.
  QRect shown = rect();
  // Moves the track's rectangle into the piece's coordinates. A last piece at x 11 and 28 wide on
  // a 17 pixel track keeps 6 pixels, so its shadow edge is drawn at the track's border instead of
  // out of sight.
  if (parentWidget() != nullptr) shown &= parentWidget()->rect().translated(-pos());
  if (shown.isEmpty()) return;
  const QColor face = palette().color(QPalette::Button);
  const QColor light = palette().color(QPalette::Light);
  const QColor shadow = palette().color(QPalette::Shadow);
  const QColor dark = palette().color(QPalette::Dark);
  painter.fillRect(shown, face);
  const bool vertical = m_index < 3;
  const int role = m_index % 3;  // 0 the leading edge, 1 the middle, 2 the trailing edge
  if (vertical) {
    painter.setPen(light);
    painter.drawLine(shown.topLeft(), shown.topRight());
    painter.setPen(shadow);
    painter.drawLine(shown.bottomLeft(), shown.bottomRight());
    if (role == 0) {
      painter.setPen(light);
      painter.drawLine(shown.topLeft(), shown.bottomLeft());
    } else if (role == 2) {
      painter.setPen(shadow);
      painter.drawLine(shown.topRight(), shown.bottomRight());
    } else {
      // Grip lines across the middle.
      const int middle = shown.center().y();
      // Three grooves, each a dark line with a light one right below it: a piece 20 pixels high
      // has its middle at 9, with dark lines at 6, 9 and 12.
      for (int d = -3; d <= 3; d += 3) {
        painter.setPen(dark);
        painter.drawLine(shown.left() + 1, middle + d, shown.right() - 1, middle + d);
        painter.setPen(light);
        painter.drawLine(shown.left() + 1, middle + d + 1, shown.right() - 1, middle + d + 1);
      }
    }
  } else {
    painter.setPen(light);
    painter.drawLine(shown.topLeft(), shown.bottomLeft());
    painter.setPen(shadow);
    painter.drawLine(shown.topRight(), shown.bottomRight());
    if (role == 0) {
      painter.setPen(light);
      painter.drawLine(shown.topLeft(), shown.topRight());
    } else if (role == 2) {
      painter.setPen(shadow);
      painter.drawLine(shown.bottomLeft(), shown.bottomRight());
    } else {
      const int middle = shown.center().x();
      for (int d = -3; d <= 3; d += 3) {
        painter.setPen(dark);
        painter.drawLine(middle + d, shown.top() + 1, middle + d, shown.bottom() - 1);
        painter.setPen(light);
        painter.drawLine(middle + d + 1, shown.top() + 1, middle + d + 1, shown.bottom() - 1);
      }
    }
  }
}

void ScrollBarThumbImage::mousePressEvent(QMouseEvent* event) {
  m_control.PieceMouse(m_index, event->position());
  // An event left unaccepted would go on to the parent widget, and the track would take the same
  // press as a click of its own.
  event->accept();
}

void ScrollBarThumbImage::mouseMoveEvent(QMouseEvent* event) {
  // The piece moves under the pointer during a drag, so each position counts from its latest
  // place; the model adds that place back.
  if (event->buttons() != Qt::NoButton) m_control.PieceMouse(m_index, event->position());
  event->accept();
}
