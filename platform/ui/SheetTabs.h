#pragma once

// The tab widget of a property sheet: a QTabWidget whose bar is a
// SheetTabBar (whole captions, scrolling by its arrows). UI thread only.

#include <QTabWidget>

#include "QvExport.h"

namespace qv::ui {

class SheetTabBar;

class QV_EXPORT SheetTabs : public QTabWidget {
  Q_OBJECT

 public:
  explicit SheetTabs(QWidget* parent = nullptr);

  SheetTabBar* Bar() const { return bar_; }

 private:
  SheetTabBar* bar_ = nullptr;
};

}  // namespace qv::ui
