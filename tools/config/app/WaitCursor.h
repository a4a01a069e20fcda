#pragma once

// The wait cursor while an operation runs on the user-interface thread: shown
// by the constructor, removed by the destructor (or Restore, once).

#include <QApplication>

namespace tavrel {

class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { Restore(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
  void Restore() {
    if (shown_) QApplication::restoreOverrideCursor();
    shown_ = false;
  }

 private:
  bool shown_ = true;
};

}  // namespace tavrel
