#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

class GlintraModel;

// The pad of the image-trigger area control (pic_Background): a drawing
// surface that keeps what is drawn on it until it is cleared (white, the
// scan field's red outline), with the area's shape and the eight handles
// as children. It takes the mouse for both: a press on a shown handle
// resizes with that handle until the release (the handle keeping its
// place), any other press, move or release is the pad's own. Positions go
// to the model in twips. On the control's window thread.
class GlintraPad : public QWidget {
  Q_OBJECT

 public:
  GlintraPad(GlintraModel& model, QWidget* parent);

  void Clear();
  // The outline between two corners in twips (red); a repaint only when it
  // differs from the last one drawn.
  void DrawFrame(int x1, int y1, int x2, int y2);
  const QImage& Canvas() const { return m_canvas; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  GlintraModel& m_model;
  QImage m_canvas;
  QRect m_lastFrame;
  int m_pressedHandle = -1;
};
