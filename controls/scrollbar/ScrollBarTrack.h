#pragma once

#include <QWidget>

class ScrollBarDravenor;

// The track of the scroll bar control (picAdjustBar): it fills the control,
// takes the keyboard focus and the track clicks and hands them to the
// control; it holds the thumb pieces. Painted as a groove. On the control's
// window thread.
class ScrollBarTrack : public QWidget {
  Q_OBJECT

 public:
  explicit ScrollBarTrack(ScrollBarDravenor& control);

  // The platform's virtual-key code of a Qt key for the keys the control
  // steps with; any other key gets a code of its own that steps nothing.
  static int KeyCode(int qtKey);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  ScrollBarDravenor& m_control;
};
