#pragma once

// The record of one sub-display of a QvDisplayEx: zoom, pan and centring
// state, the drawing requests, the last image's size and figures, the
// sub-display's back buffer, converter, colour filter, statistics and display
// thread. The display owns it. The zoom state, the requests, the lock, needs
// clear, the flags and the last image's figures are written without the
// display's gate and read by display threads: they are atomics (relaxed; each
// is one value of its own). The rectangles, the image size, the back buffer,
// the converter and the filter are written only under the display's gate.

#include <atomic>
#include <bit>
#include <cstdint>

#include "DisplayRect.h"
#include "QvBuffer.h"
#include "QvExport.h"
#include "QvPerfMonitor.h"

class CDisplaySurface;
class QvDisplayThread;
class QvImageBuffer;
class QvPixelConverter;
class QvRGBFilter;

class QV_EXPORT QvDisplayInfo {
 public:
  // Zoom modes.
  static constexpr uint32_t ZOOM_FIT = 0;
  static constexpr uint32_t ZOOM_RATIO = 1;
  static constexpr uint32_t ZOOM_FULL_RESOLUTION = 2;

  QvDisplayInfo();
  ~QvDisplayInfo();
  QvDisplayInfo(const QvDisplayInfo&) = delete;
  QvDisplayInfo& operator=(const QvDisplayInfo&) = delete;

  double GetZoomRatio() const { return std::bit_cast<double>(zoomRatioBits.load(std::memory_order_relaxed)); }
  void SetZoomRatio(double ratio) { zoomRatioBits.store(std::bit_cast<uint64_t>(ratio), std::memory_order_relaxed); }

  std::atomic<bool> needsClear{true};
  std::atomic<uint32_t> zoomMode{ZOOM_FIT};
  std::atomic<bool> recenterRequest{true};
  std::atomic<bool> centerLock{true};
  // Meaningful in record 0 only: restore lost surfaces, and rebuild the whole
  // set-up, before the next draw of any sub-display.
  std::atomic<bool> surfaceRestoreRequest{false};
  std::atomic<bool> displayRebuildRequest{false};
  // The part of the image last drawn (image pixels) and where it went
  // (screen coordinates).
  DisplayRect sourceRect;
  DisplayRect destinationRect;
  std::atomic<int32_t> xOffset{0};
  std::atomic<int32_t> yOffset{0};
  std::atomic<uint64_t> zoomRatioBits{std::bit_cast<uint64_t>(1.0)};
  // The last image's size, which is the back buffer's.
  std::atomic<uint32_t> imageWidth{0};
  std::atomic<uint32_t> imageHeight{0};
  QvPerfMonitor performanceMonitor;
  std::atomic<QvImageBuffer*> threadBuffer{nullptr};
  const QvPixelConverter* converter = nullptr;
  const QvRGBFilter* rgbFilter = nullptr;
  std::atomic<QvDisplayThread*> displayThread{nullptr};
  std::atomic<uint32_t> flags{0};
  CDisplaySurface* backBuffer = nullptr;
  std::atomic<uint32_t> lastImageID{0};
  std::atomic<uint32_t> lastTimestamp{0};
  std::atomic<uint32_t> lastImageStatus{0};
};
