/*
 * Draws the channel the thumb runs in and passes keys, presses and moves with a button held to the
 * control, positions in its own pixels. Keys are first translated to the codes that the model's
 * KeyDown switches on. The orientation is read from the model at each paint, so nothing about it
 * is stored here.
 */
#include "ScrollBarTrack.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ScrollBarDravenor.h"

ScrollBarTrack::ScrollBarTrack(ScrollBarDravenor& control) : QWidget(&control), m_control(control) {
  setObjectName("picAdjustBar");
  setFocusPolicy(Qt::StrongFocus);
}

int ScrollBarTrack::KeyCode(int qtKey) {
  switch (qtKey) {
    case Qt::Key_PageUp:
      return ScrollBarModel::kKeyPageUp;
    case Qt::Key_PageDown:
      return ScrollBarModel::kKeyPageDown;
    case Qt::Key_Left:
      return ScrollBarModel::kKeyLeft;
    case Qt::Key_Up:
      return ScrollBarModel::kKeyUp;
    case Qt::Key_Right:
      return ScrollBarModel::kKeyRight;
    case Qt::Key_Down:
      return ScrollBarModel::kKeyDown;
    default:
      break;
  }
  // Letters and digits have the same codes on both sides.
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
  // No step belongs to 0, yet the model still raises its event for it.
  return 0;
}

void ScrollBarTrack::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = rect();
  painter.fillRect(area, palette().color(QPalette::Mid).lighter(125));
  // A groove along the axis, sunken into the track.
  const bool vertical = m_control.Model().Vertical();
  QRect groove = vertical ? QRect(area.width() / 2 - 2, 3, 4, area.height() - 6)
                          : QRect(3, area.height() / 2 - 2, area.width() - 6, 4);
  // Tracks of 6 pixels or less along the axis leave nothing between the 3 pixel insets, and the
  // groove is left out.
  if (groove.width() > 0 && groove.height() > 0) {
    painter.fillRect(groove, palette().color(QPalette::Dark));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(groove.bottomLeft(), groove.bottomRight());
    painter.drawLine(groove.topRight(), groove.bottomRight());
  }
  painter.setPen(palette().color(QPalette::Shadow));
  // A one pixel outline covers one pixel more than its rectangle each way, so without the -1 the
  // right and bottom lines would fall outside the widget.
  painter.drawRect(area.adjusted(0, 0, -1, -1));
}

void ScrollBarTrack::keyPressEvent(QKeyEvent* event) {
  m_control.TrackKey(KeyCode(event->key()));
  event->accept();
}

void ScrollBarTrack::mousePressEvent(QMouseEvent* event) {
  // Focus comes first, so the track already has it when handlers of the value event run.
  setFocus(Qt::MouseFocusReason);
  m_control.TrackMouse(event->position());
  event->accept();
}

void ScrollBarTrack::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() != Qt::NoButton) m_control.TrackMouse(event->position());
  event->accept();
}
