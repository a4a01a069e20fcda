#pragma once

// Keeps controls where a resizable dialog's template put them, relative to
// the dialog's edges: each edge of a control keeps its distance to the
// dialog's left, right, top or bottom edge or to its horizontal or vertical
// centre, or the control keeps its own width or height. Added controls are
// measured against the dialog's size at the time they are added; every
// resize of the dialog places them again. Owned by the dialog (a child
// QObject); UI thread only.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <vector>

#include "QvExport.h"

class QWidget;

namespace qv::ui {

class QV_EXPORT AnchorLayout : public QObject {
  Q_OBJECT

 public:
  enum class Anchor { Left, Right, Top, Bottom, HorizontalCentre, VerticalCentre, OwnSize };

  struct Anchors {
    Anchor left = Anchor::Left;   // Left, Right or HorizontalCentre
    Anchor top = Anchor::Top;     // Top, Bottom or VerticalCentre
    Anchor right = Anchor::Left;  // as left, or OwnSize (keeps the width)
    Anchor bottom = Anchor::Top;  // as top, or OwnSize (keeps the height)
  };

  explicit AnchorLayout(QWidget* dialog);

  // Follows `control` from its present place.
  void Add(QWidget* control, Anchors anchors);

  // Where a control placed at `start` while the dialog was `startSize`
  // belongs when the dialog is `size`.
  static QRect Place(const QRect& start, const QSize& startSize, const QSize& size, Anchors anchors);

  // Places every control for the dialog's present size.
  void Apply();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Entry {
    QPointer<QWidget> control;
    QRect start;
    QSize startSize;
    Anchors anchors;
  };

  QWidget* dialog_;
  std::vector<Entry> entries_;
};

}  // namespace qv::ui
