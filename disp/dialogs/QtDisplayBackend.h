#pragma once

// The display library's backend on Qt: it makes the display windows
// (QvWindow, or the view in a caller's widget) and Qt devices, counts the
// screens and pumps the event loop. It keeps the screens' geometry and depth,
// refreshed on the GUI thread when the screens change, so that a display
// thread that rebuilds a device reads them without touching Qt's screens.
// One object per process, made on the QApplication's thread.

#include <QObject>
#include <QRect>
#include <mutex>
#include <vector>

#include "DisplayBackend.h"

class QtDisplayBackend : public QObject, public DisplayBackend {
  Q_OBJECT
 public:
  struct Screen {
    QRect geometry;
    int depth = 32;
  };

  QtDisplayBackend();
  ~QtDisplayBackend() override;

  CDisplayWindow* CreateOwnWindow(QvDisplayEx& display, void* owner, uint16_t x, uint16_t y, uint32_t width,
                                  uint32_t height, bool fullScreen, uint16_t screen) override;
  CDisplayWindow* AttachCallerWindow(QvDisplayEx& display, void* handle) override;
  CDisplay* CreateDevice() override;
  uint16_t GetScreenCount() override;
  bool PumpMessage() override;

  // Screen `index` as last seen (the primary screen for an index past the
  // list), and the primary screen; any thread.
  Screen ScreenAt(uint16_t index) const;
  Screen PrimaryScreen() const;

  // Where a window of `size` is put that its opener lets the system place
  // (DEFAULT_POSITION): centred in the available `area` of its screen, and
  // with its top-left corner in that area when it is larger.
  static QPoint DefaultPlacement(const QSize& size, const QRect& area);

 public slots:
  // Reads the screens again.
  void RefreshScreens();

 private:
  mutable std::mutex m_mutex;
  std::vector<Screen> m_screens;
  int m_primary = 0;
};
