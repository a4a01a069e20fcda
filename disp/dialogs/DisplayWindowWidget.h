#pragma once

// What the two display windows on Qt share: the widget that shows a
// display's primary (the display's own window, QvWindow, and the view in a
// caller's widget), seen by the display as its CDisplayWindow. It keeps its
// client area on the screen for any thread, merges repaint requests that come
// from display threads, paints the primary under the display's gate, and
// tells the display once that its window went (whoever destroys it). Used on
// the GUI thread, except ClientAreaOnScreen, Exists and RequestRepaint.

#include <QWidget>
#include <atomic>
#include <mutex>

#include "CDisplayWindow.h"

class QvDisplayEx;

class DisplayWindowWidget : public QWidget, public CDisplayWindow {
  Q_OBJECT
 public:
  DisplayWindowWidget(QvDisplayEx& display, QWidget* parent, Qt::WindowFlags flags);
  ~DisplayWindowWidget() override;

  bool Exists() const override { return m_exists; }
  DisplayRect ClientAreaOnScreen() const override;
  void WakePump() override;
  // The display lets go: the widget goes at the next turn of the event loop.
  void Release() override;

  // Any thread: a repaint at the next turn of the event loop; requests that
  // come before it are merged into it.
  void RequestRepaint();
  // The display while it holds the window.
  QvDisplayEx* Display() const { return m_display; }

 protected:
  // Reads the client area on the screen again.
  void UpdateArea();
  // The system window goes: the display hears of it once, then the window
  // no longer exists.
  void ReportGone();
  // Called first by the most derived destructor: a widget destroyed before the
  // display let go of it closes the display (while the whole object still
  // stands for the calls that makes).
  void BeginDestruction();
  void paintEvent(QPaintEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QvDisplayEx* m_display;
  std::atomic<bool> m_exists{true};
  bool m_reported = false;
  bool m_destroying = false;
  std::atomic<bool> m_repaintPending{false};
  mutable std::mutex m_areaMutex;
  DisplayRect m_area;
};
