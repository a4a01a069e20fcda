#pragma once

// The got- and lost-focus handlers of a window's controls when a mouse
// press moved the focus: they run after that press has been handled, in
// their order, and before the next handler of the same window. A focus
// handler that lets pending events run (a range box that shows its range on
// the frame slider does) would otherwise handle the release of the click
// before its press, and the click would be lost. The order stays the
// platform's: the box's lost focus, the pressed control's got focus, then
// its click. User-interface thread only.

#include <QObject>
#include <deque>
#include <functional>

#include "QvExport.h"

class QEvent;

namespace qv::ui {

class QV_EXPORT FocusHandlers : public QObject {
 public:
  explicit FocusHandlers(QObject* parent) : QObject(parent) {}

  // Runs `handler` of the focus event `focus` now, or, when a mouse press
  // moved the focus, once the press has been handled.
  void Handle(const QEvent& focus, std::function<void()> handler);
  // Runs the handlers that wait, oldest first (nothing when called from
  // one of them). A window calls it before each handler of its own.
  void RunWaiting();

 private:
  std::deque<std::function<void()>> m_waiting;
  bool m_running = false;
};

}  // namespace qv::ui
