#pragma once

#include <QWidget>

class ScrollBarDravenor;

// One of the six pieces of the scroll bar control's thumb (imgAdjustBar):
// 0, 1, 2 lie side by side across a vertical track, 3, 4, 5 across a
// horizontal one; the first and last of each three are the thumb's edges.
// It hands presses and moves with a button held to the control and paints
// its part of a raised thumb. On the control's window thread.
class ScrollBarThumbImage : public QWidget {
  Q_OBJECT

 public:
  ScrollBarThumbImage(ScrollBarDravenor& control, int index, QWidget* track);

  int Index() const { return m_index; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  ScrollBarDravenor& m_control;
  int m_index;
};
