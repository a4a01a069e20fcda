#pragma once

// The rule of which window stays in front: the window the operator works in.
// A window that the program's own code shows while the operator works in
// another of its windows (a dialog reloaded after the camera or its settings
// changed) opens behind that window, which keeps the front and the focus. A
// window the operator opens himself comes to the front as usual. UI thread
// only.

#include <QPointer>
#include <QWidget>

#include "QvExport.h"

namespace qv::ui {

// Kept for the time of a step of code that may show windows: the window
// active at its start is brought back to the front, with the focus, at its
// end, unless it is gone or hidden by then. A step that starts with no
// active window changes nothing.
class QV_EXPORT KeepFrontWindow {
 public:
  KeepFrontWindow();
  ~KeepFrontWindow();
  KeepFrontWindow(const KeepFrontWindow&) = delete;
  KeepFrontWindow& operator=(const KeepFrontWindow&) = delete;

  // Makes `window`, about to be shown, open without taking the focus from
  // the window kept in front (nothing when it is that window or none is kept).
  void OpenBehind(QWidget& window);

 private:
  QPointer<QWidget> m_front;
};

}  // namespace qv::ui
