/*
 * Ties windows and boxes to their owners and keeps placed frames on a screen. BoxOwner() falls
 * back on AnsweredWindow(), and PlaceWindow() picks a screen and lets FrameOnArea() do the
 * arithmetic.
 */
#include "WindowOwner.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace qv::ui {

void SetOwner(QWidget& window, QWidget* owner) {
  if (owner == nullptr || (window.parentWidget() == owner && window.windowType() == Qt::Dialog)) return;
  // Read first, because setParent() resets the position. It also hides the window, so a caller
  // that had it showing must show it again.
  const QPoint place = window.pos();
  const Qt::WindowFlags hints = window.windowFlags() & ~Qt::WindowType_Mask;
  window.setParent(owner, hints | Qt::Dialog);
  window.move(place);
}

QWidget* AnsweredWindow(QWidget* fallback) {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* active = QApplication::activeWindow()) return active;
  return fallback;
}

QWidget* BoxOwner(QWidget* owner) { return owner != nullptr ? owner : AnsweredWindow(nullptr); }

QPoint FrameOnArea(const QRect& frame, const QRect& area) {
  // The outer max wins when the frame is wider than the area: area 0 to 999 and width 1200 give
  // min -200 at most, then 0.
  const int x = std::max(std::min(frame.left(), area.right() + 1 - frame.width()), area.left());
  const int y = std::max(std::min(frame.top(), area.bottom() + 1 - frame.height()), area.top());
  return {x, y};
}

void PlaceWindow(QWidget& window, QPoint frameTopLeft) {
  const QRect frame(frameTopLeft, window.frameGeometry().size());
  QScreen* screen = QGuiApplication::screenAt(frame.center());
  if (screen == nullptr) screen = window.screen();
  window.move(screen != nullptr ? FrameOnArea(frame, screen->availableGeometry()) : frameTopLeft);
}

}  // namespace qv::ui
