#pragma once

// The window a QvDisplayEx makes for itself. It forwards the window's
// life-cycle notices to its display (creation, move, size, size limits,
// destruction), sets the display's restore request when the window lost the
// keyboard focus, when the system's settings (palette, style) change and when
// a full-screen window is resized while neither minimised nor maximised, and
// its rebuild request when a screen is added, removed or changes its
// geometry. Closing it closes the display; the widget itself goes at the next
// turn of the event loop, never inside its own handler. Its mouse, wheel and
// keys and its context menu act on the display (DisplayWindowInput has the
// rules); it owns the properties dialog while one is open. GUI thread only.

#include <QPointer>
#include <cstdint>

#include "DisplayWindowInput.h"
#include "DisplayWindowWidget.h"

class QMenu;
class QvDisplayEx;
class QvProperties;

class QvWindow : public DisplayWindowWidget {
  Q_OBJECT
 public:
  // A window for `display`, owned by `owner` (none: a top-level window of
  // its own); a full-screen window goes on screen `screen`.
  QvWindow(QvDisplayEx& display, bool fullScreen, uint16_t screen, QWidget* owner);
  ~QvWindow() override;

  // CDisplayWindow.
  void Show() override;
  void Move(int32_t x, int32_t y) override;
  void ResizeClient(uint32_t width, uint32_t height) override;
  void SetTitle(const std::string& title) override;
  std::string GetTitle() const override;
  uint32_t GetShowState(ShowState& state) const override;
  uint32_t SetShowState(ShowState state) override;
  void Destroy() override;

  bool IsFullScreen() const { return m_fullScreen; }
  const DisplayWindowInput& Input() const { return m_input; }
  // The open properties dialog, or null.
  QvProperties* Properties() const;
  // The context menu while it is open, or null.
  QMenu* ContextMenu() const;

  // Runs a menu command (40001 to 40012, 32769) on the command sub-display.
  void OnCommand(uint32_t id);
  // Runs the command at the next turn of the event loop.
  void PostCommand(uint32_t id);

 public slots:
  // A screen was added or removed, or changed its geometry: the next image
  // rebuilds the display's set-up.
  void ScreenChanged();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void WatchScreen(QScreen* screen);
  // Record 0's surface restore request, while the display is opened.
  void RequestRestore();

  void ZoomUser();
  void PickBackground();
  void OpenProperties();

  bool m_fullScreen;
  uint16_t m_screen;
  bool m_focusLost = false;
  DisplayWindowInput m_input;
  QPointer<QvProperties> m_properties;
  QPointer<QMenu> m_menu;
};
