#pragma once

// The drawing device on Qt. Back buffers are QImages in the converters' byte
// layouts (Format_RGB16, RGB888, RGB32 for the display pixel types 0x20001,
// 0x20002, 0x20003; their 4-byte aligned lines are the pitch). The primary is
// a QImage of the display area's size: fills and scaled copies (nearest
// neighbour, like a device stretch) are drawn into it with QPainter, and then
// the window is asked for a repaint, which draws the primary. The display
// calls every operation under its gate, and the window paints the primary
// under the same gate; the area has a lock of its own.

#include <QImage>
#include <QPointer>
#include <cstdint>
#include <mutex>

#include "CDisplay.h"
#include "CDisplaySurface.h"

class QPainter;
class QtDisplayBackend;
class DisplayWindowWidget;

// A back buffer.
class QtSurface : public CDisplaySurface {
 public:
  QtSurface(uint32_t width, uint32_t height, QImage::Format format);
  uint32_t Lock(unsigned char*& bits, uint32_t& pitch, uint32_t& height) override;
  uint32_t Unlock() override;
  uint32_t GetWidth() const override { return static_cast<uint32_t>(m_image.width()); }
  uint32_t GetHeight() const override { return static_cast<uint32_t>(m_image.height()); }
  const QImage& Image() const { return m_image; }

 private:
  QImage m_image;
  bool m_locked = false;
};

class QtSurfaceDevice : public CDisplay {
 public:
  explicit QtSurfaceDevice(QtDisplayBackend& backend);
  ~QtSurfaceDevice() override;

  uint32_t OpenFullScreen(CDisplayWindow& window, uint32_t width, uint32_t height, uint16_t screen) override;
  uint32_t OpenWindowed(CDisplayWindow& window, uint32_t width, uint32_t height) override;
  uint32_t ReleaseObjects() override;
  void RefreshArea() override;
  DisplayRect GetArea() const override;
  bool IsWindowed() const override { return m_windowed; }
  uint32_t GetModeWidth() const override { return m_modeWidth; }
  uint32_t GetModeHeight() const override { return m_modeHeight; }
  uint32_t GetBitsPerPixel(uint32_t& bits) const override;
  uint32_t AttachPrimary(CDisplaySurface*& surface) override;
  uint32_t MakeOffscreenSurface(CDisplaySurface*& surface, uint32_t width, uint32_t height) override;
  // Qt keeps no surfaces that could be lost.
  bool TestCooperativeLevel() const override { return true; }
  uint32_t RestoreAllSurfaces() override { return 0; }
  uint32_t Fill(const DisplayRect& rect, uint32_t rgb) override;
  uint32_t Copy(CDisplaySurface& source, const DisplayRect& from, const DisplayRect& to) override;

  // Draws the primary at the top-left of the window (under the display's gate).
  void PaintPrimary(QPainter& painter) const;
  const QImage& Primary() const { return m_primary; }

  // Devices made in this process (tests see a rebuild by it).
  static int MadeCount();

 private:
  uint32_t Open(CDisplayWindow& window, bool windowed, uint16_t screen);
  QImage::Format Format() const;

  QtDisplayBackend& m_backend;
  CDisplayWindow* m_window = nullptr;
  DisplayWindowWidget* m_widget = nullptr;
  bool m_open = false;
  bool m_windowed = true;
  uint32_t m_modeWidth = 0;
  uint32_t m_modeHeight = 0;
  uint32_t m_bits = 0;
  mutable std::mutex m_areaMutex;
  DisplayRect m_area;
  QImage m_primary;
};
