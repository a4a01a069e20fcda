/*
 * Keeps a display's primary picture in a QImage and draws into it for the window to show. Open
 * picks the mode and pixel format from the backend's screens, then RefreshArea sizes the primary
 * to the display area. Fill and Copy take targets in the area's coordinates, shift them by its
 * origin, draw and ask the widget for a repaint, which comes back through PaintPrimary. Operations
 * that need an open device return kNoDevice before Open and after ReleaseObjects.
 */
#include "QtSurfaceDevice.h"

#include <QPainter>
#include <atomic>

#include "DisplayWindowWidget.h"
#include "QtDisplayBackend.h"

namespace {

// Counts constructions only; destroying a device does not lower it. Atomic because devices may be
// made on different threads.
std::atomic<int> g_made{0};

const QColor kWindowGrey(128, 128, 128);

// The primary as a surface (the display's primary surface wrapper).
class QtPrimarySurface : public CDisplaySurface {
 public:
  // Refers to the device's own image, not a copy: it follows a reallocation in RefreshArea, and
  // must not be used after the device is gone. Bits obtained from Lock do not follow one.
  explicit QtPrimarySurface(QImage& image) : m_image(image) {}
  uint32_t Lock(unsigned char*& bits, uint32_t& pitch, uint32_t& height) override {
    if (m_image.isNull()) return display_failure::kNoDevice;
    bits = m_image.bits();
    pitch = static_cast<uint32_t>(m_image.bytesPerLine());
    height = static_cast<uint32_t>(m_image.height());
    return 0;
  }
  uint32_t Unlock() override { return 0; }
  uint32_t GetWidth() const override { return static_cast<uint32_t>(m_image.width()); }
  uint32_t GetHeight() const override { return static_cast<uint32_t>(m_image.height()); }

 private:
  QImage& m_image;
};

}  // namespace

// ---------------------------------------------------------------------------
// QtSurface

QtSurface::QtSurface(uint32_t width, uint32_t height, QImage::Format format)
    : m_image(static_cast<int>(width), static_cast<int>(height), format) {}

uint32_t QtSurface::Lock(unsigned char*& bits, uint32_t& pitch, uint32_t& height) {
  // QImage reports a failed allocation as a null image, hence the out-of-memory code.
  if (m_image.isNull()) return display_failure::kOutOfMemory;
  // Locks do not nest: a second Lock also succeeds, and one Unlock ends both.
  m_locked = true;
  bits = m_image.bits();
  pitch = static_cast<uint32_t>(m_image.bytesPerLine());
  height = static_cast<uint32_t>(m_image.height());
  return 0;
}

uint32_t QtSurface::Unlock() {
  if (!m_locked) return display_failure::kNotLocked;
  m_locked = false;
  return 0;
}

// ---------------------------------------------------------------------------
// QtSurfaceDevice

QtSurfaceDevice::QtSurfaceDevice(QtDisplayBackend& backend) : m_backend(backend) { ++g_made; }

QtSurfaceDevice::~QtSurfaceDevice() { ReleaseObjects(); }

int QtSurfaceDevice::MadeCount() { return g_made; }

// Used for the primary and for back buffers alike, so that Copy can demand equal formats. Depths
// other than 16 and 24 get the 32-bit layout.
QImage::Format QtSurfaceDevice::Format() const {
  switch (m_bits) {
    case 16:
      return QImage::Format_RGB16;
    case 24:
      return QImage::Format_RGB888;
    default:
      return QImage::Format_RGB32;
  }
}

uint32_t QtSurfaceDevice::Open(CDisplayWindow& window, bool windowed, uint16_t screen) {
  // Drops the former state first, so a failed Open leaves the device closed rather than on its old
  // window.
  ReleaseObjects();
  auto* widget = dynamic_cast<DisplayWindowWidget*>(&window);
  if (widget == nullptr) return display_failure::kGeneral;
  // A windowed device takes its mode from the primary screen, whichever screen the window is on.
  const QtDisplayBackend::Screen mode = windowed ? m_backend.PrimaryScreen() : m_backend.ScreenAt(screen);
  m_modeWidth = static_cast<uint32_t>(mode.geometry.width());
  m_modeHeight = static_cast<uint32_t>(mode.geometry.height());
  // X11's 24-bit visuals keep 32 bits per pixel; other depths stay as they
  // are, and the display refuses them.
  m_bits = mode.depth == 24 ? 32u : static_cast<uint32_t>(mode.depth);
  m_window = &window;
  m_widget = widget;
  m_windowed = windowed;
  // Must be set before RefreshArea, which returns at once on a closed device and would leave no
  // primary.
  m_open = true;
  RefreshArea();
  return 0;
}

// The requested size is ignored here and in OpenFullScreen: the mode is the screen's current one.
uint32_t QtSurfaceDevice::OpenWindowed(CDisplayWindow& window, uint32_t, uint32_t) {
  return Open(window, true, 0);
}

uint32_t QtSurfaceDevice::OpenFullScreen(CDisplayWindow& window, uint32_t, uint32_t, uint16_t screen) {
  // Refused here because ScreenAt would quietly answer with the primary screen for an index past
  // the list.
  if (screen >= m_backend.GetScreenCount()) return display_failure::kInvalidArgument;
  return Open(window, false, screen);
}

uint32_t QtSurfaceDevice::ReleaseObjects() {
  m_open = false;
  m_window = nullptr;
  m_widget = nullptr;
  m_primary = QImage();
  std::lock_guard<std::mutex> lock(m_areaMutex);
  m_area = DisplayRect{};
  return 0;
}

void QtSurfaceDevice::RefreshArea() {
  if (!m_open) return;
  // Windowed, the area is the client rectangle on the screen, for example (100, 50) to (740, 530);
  // full screen, it starts at (0, 0) whatever the screen's place on the desktop.
  const DisplayRect area = m_windowed ? m_window->ClientAreaOnScreen()
                                      : DisplayRect{0, 0, static_cast<int32_t>(m_modeWidth),
                                                    static_cast<int32_t>(m_modeHeight)};
  {
    std::lock_guard<std::mutex> lock(m_areaMutex);
    m_area = area;
  }
  // A negative extent counts as 0, and an empty area leaves the primary null, which Fill and Copy
  // take as success with nothing to draw.
  const QSize size(std::max(area.Width(), 0), std::max(area.Height(), 0));
  // A window that only moved keeps its picture; a new size or format starts again in grey.
  if (m_primary.size() != size || m_primary.format() != Format()) {
    m_primary = size.isEmpty() ? QImage() : QImage(size, Format());
    if (!m_primary.isNull()) m_primary.fill(kWindowGrey);
  }
}

DisplayRect QtSurfaceDevice::GetArea() const {
  std::lock_guard<std::mutex> lock(m_areaMutex);
  return m_area;
}

uint32_t QtSurfaceDevice::GetBitsPerPixel(uint32_t& bits) const {
  if (!m_open) return display_failure::kNoDevice;
  bits = m_bits;
  return 0;
}

// Each call allocates a new wrapper that the device does not keep; on a closed device the caller
// gets null and an error.
uint32_t QtSurfaceDevice::AttachPrimary(CDisplaySurface*& surface) {
  surface = m_open ? new QtPrimarySurface(m_primary) : nullptr;
  return m_open ? 0 : display_failure::kNoDevice;
}

uint32_t QtSurfaceDevice::MakeOffscreenSurface(CDisplaySurface*& surface, uint32_t width, uint32_t height) {
  surface = nullptr;
  if (!m_open) return display_failure::kNoDevice;
  if (width == 0 || height == 0) return display_failure::kInvalidArgument;
  auto* made = new QtSurface(width, height, Format());
  // Checked at once, so that a surface without pixels is not handed out.
  if (made->Image().isNull()) {
    delete made;
    return display_failure::kOutOfMemory;
  }
  surface = made;
  return 0;
}

// With the area at (100, 50), a rect starting at (110, 70) fills from (10, 20) in the primary. rgb
// holds red in bits 16 to 23: 0xFF8000 gives 255, 128, 0.
uint32_t QtSurfaceDevice::Fill(const DisplayRect& rect, uint32_t rgb) {
  if (!m_open) return display_failure::kNoDevice;
  if (m_primary.isNull()) return 0;
  const DisplayRect area = GetArea();
  {
    // The block ends the painter, and with it the drawing, before the repaint is requested.
    QPainter painter(&m_primary);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(rect.left - area.left, rect.top - area.top, rect.Width(), rect.Height()),
                     QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
  }
  m_widget->RequestRepaint();
  return 0;
}

// `from` is in the back buffer's own pixels, while `to` is in the area's coordinates and is
// shifted by its origin. Different sizes scale the picture.
uint32_t QtSurfaceDevice::Copy(CDisplaySurface& source, const DisplayRect& from, const DisplayRect& to) {
  if (!m_open) return display_failure::kNoDevice;
  auto* surface = dynamic_cast<QtSurface*>(&source);
  // Only a QtSurface will do, so the primary's wrapper is refused as a source. So is a back buffer
  // made before the device reopened with another pixel format.
  if (surface == nullptr || surface->Image().format() != Format()) return display_failure::kWrongFormat;
  if (m_primary.isNull()) return 0;
  const DisplayRect area = GetArea();
  {
    QPainter painter(&m_primary);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // No smoothing: nearest neighbour, as a device stretch.
    painter.drawImage(QRectF(to.left - area.left, to.top - area.top, to.Width(), to.Height()), surface->Image(),
                      QRectF(from.left, from.top, from.Width(), from.Height()));
  }
  m_widget->RequestRepaint();
  return 0;
}

void QtSurfaceDevice::PaintPrimary(QPainter& painter) const {
  if (m_primary.isNull()) return;
  // Source mode replaces the window's pixels instead of blending with them.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(0, 0, m_primary);
}
