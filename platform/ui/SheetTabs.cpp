/*
 * Builds a tab widget on a SheetTabBar, installed before the settings QTabWidget forwards to its
 * bar.
 */
#include "SheetTabs.h"

#include "SheetTabBar.h"

namespace qv::ui {

SheetTabs::SheetTabs(QWidget* parent) : QTabWidget(parent), bar_(new SheetTabBar(this)) {
  setTabBar(bar_);
  setElideMode(Qt::ElideNone);
  setUsesScrollButtons(true);
}

}  // namespace qv::ui
