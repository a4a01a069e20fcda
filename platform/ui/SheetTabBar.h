#pragma once

// The tab bar of a property sheet. When the tabs do not fit, it scrolls with
// its arrow buttons and shows only the tabs that fit whole: a tab cut by the
// arrows or by the left edge is not drawn and takes no click, so that every
// caption shown is whole (captions are never elided). UI thread only.

#include <QTabBar>

#include "QvExport.h"

namespace qv::ui {

class QV_EXPORT SheetTabBar : public QTabBar {
  Q_OBJECT

 public:
  explicit SheetTabBar(QWidget* parent = nullptr);

  // Whether the tab lies whole inside the part of the bar that the scroll
  // arrows leave free.
  bool IsShownWhole(int index) const;
  // The right end of that part (the bar's width without arrows).
  int VisibleRight() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace qv::ui
