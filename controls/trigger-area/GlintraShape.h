#pragma once

#include <QWidget>

// The area's rectangle on the pad (shp_RegionOfInterest) and the resize
// handles around it (pic_DragAndDropBoxes): drawn only; the pad takes
// their mouse. On the control's window thread.
class GlintraShape : public QWidget {
  Q_OBJECT

 public:
  enum Kind { kArea, kHandle };
  GlintraShape(Kind kind, QWidget* pad);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Kind m_kind;
};
