/*
 * Paints a tab bar by hand so that a tab cut off at either end is neither drawn nor clickable,
 * with painting and mouse presses both relying on the same test of the tab's rectangle.
 */
#include "SheetTabBar.h"

#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QToolButton>
#include <algorithm>

namespace qv::ui {

SheetTabBar::SheetTabBar(QWidget* parent) : QTabBar(parent) {
  setElideMode(Qt::ElideNone);
  setUsesScrollButtons(true);
  setExpanding(false);
}

int SheetTabBar::VisibleRight() const {
  int right = width();
  for (const QToolButton* arrow : findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (arrow->isVisible()) right = std::min(right, arrow->x());
  }
  return right;
}

bool SheetTabBar::IsShownWhole(int index) const {
  if (index < 0 || index >= count() || !isTabVisible(index)) return false;
  const QRect r = tabRect(index);
  // QRect::right() is the last pixel inside, hence the strict comparison: with the first arrow at
  // x = 200, a tab from 150 with width 50 ends at 199 and is whole.
  return r.left() >= 0 && r.right() < VisibleRight();
}

void SheetTabBar::paintEvent(QPaintEvent*) {
  // The selected tab last, as it overlaps its neighbours.
  QStylePainter painter(this);
  const int selected = currentIndex();
  auto draw = [&](int index) {
    QStyleOptionTab option;
    initStyleOption(&option, index);
    painter.drawControl(QStyle::CE_TabBarTab, option);
  };
  for (int i = 0; i < count(); ++i) {
    if (i != selected && IsShownWhole(i)) draw(i);
  }
  // An empty bar has the current index -1, which the test rejects.
  if (IsShownWhole(selected)) draw(selected);
}

void SheetTabBar::mousePressEvent(QMouseEvent* event) {
  const int index = tabAt(event->position().toPoint());
  if (index >= 0 && !IsShownWhole(index)) {
    event->accept();
    return;
  }
  QTabBar::mousePressEvent(event);
}

}  // namespace qv::ui
