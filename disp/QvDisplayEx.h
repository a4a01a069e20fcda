#pragma once

// A display window divided into a grid of sub-displays, each showing images
// with its own zoom, pan and centring, back buffer, converter, colour filter,
// statistics and optional display thread. The display makes its own window
// (Open) or draws into a caller's window (the second Open). Images are
// converted into the sub-display's back buffer in the screen's pixel format
// and copied, scaled, onto the device's primary surface.
//
// Locking: the display's gate (recursive) serialises every use of the
// surfaces and the device: the drawing of an image, the fill and copy of a
// redraw, the set-up and tear-down. Zoom, pan, centring, the requests and the
// flags are atomics of the records, written without the gate. Window
// operations and notifications run on the thread that opened the display.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "CDisplayWindow.h"
#include "QvBuffer.h"
#include "QvDisplayInfo.h"
#include "QvErrorInterface.h"
#include "QvExport.h"
#include "QvGate.h"
#include "QvPixelConverter.h"

class CDisplay;
class CDisplaySurface;
class QvImageBuffer;
class QvPerfMonitor;
class QvRGBFilter;

class QV_EXPORT QvDisplayEx : public QvErrorInterface {
 public:
  static constexpr uint32_t FLAG_WAIT = 1;
  static constexpr uint32_t FLAG_KEEP_CONVERTER = 2;
  static constexpr uint32_t FLAG_INVERT_DEINTERLACING = 4;
  static constexpr uint32_t FLAG_BAYER_GRBG = QvPixelConverter::FLAG_BAYER_GRBG;
  static constexpr uint32_t FLAG_BAYER_GBRG = QvPixelConverter::FLAG_BAYER_GBRG;
  static constexpr uint32_t FLAG_BAYER_RGGB = QvPixelConverter::FLAG_BAYER_RGGB;
  static constexpr uint32_t FLAG_BAYER_BGGR = QvPixelConverter::FLAG_BAYER_BGGR;
  static constexpr uint32_t FLAG_BAYER_INTERPOLATE = QvPixelConverter::FLAG_BAYER_INTERPOLATE;
  static constexpr uint16_t DEFAULT_POSITION = 0xFFFF;
  static constexpr uint16_t DEFAULT_SIZE = 0xFFFF;

  // The size DEFAULT_SIZE gives, and the window's size limits.
  static constexpr uint16_t DEFAULT_WIDTH = 640;
  static constexpr uint16_t DEFAULT_HEIGHT = 480;
  static constexpr uint32_t MIN_WIDTH = 4;
  static constexpr uint32_t MIN_HEIGHT = 1;
  static constexpr uint32_t MAX_SIZE = 16384;
  // The background at construction: grey 127, 127, 127.
  static constexpr uint32_t DEFAULT_BACKGROUND = 0x7F7F7F;
  // The largest image side drawn; wider or higher images are cut.
  static constexpr uint16_t MAX_IMAGE_SIDE = 32767;

  QvDisplayEx();
  ~QvDisplayEx() override;
  QvDisplayEx(const QvDisplayEx&) = delete;
  QvDisplayEx& operator=(const QvDisplayEx&) = delete;

  // Slots 6 to 50, in order.
  virtual bool IsOpened() const;
  virtual bool IsDisplaying(uint16_t sub) const;
  virtual uint32_t GetSize(uint16_t& width, uint16_t& height) const;
  virtual uint32_t GetPosition(int16_t& x, int16_t& y) const;
  virtual uint16_t GetSubDisplayCount() const;
  virtual uint32_t GetSubDisplay(uint16_t sub, int16_t& x, int16_t& y, uint16_t& width, uint16_t& height) const;
  virtual uint32_t GetSubDisplayIndex(uint16_t x, uint16_t y, uint16_t& sub) const;
  virtual uint32_t FocusOnSubDisplay(uint16_t sub, bool focus);
  virtual bool IsFocusedOnSubDisplay() const;
  virtual uint16_t GetFocusedSubDisplay() const;
  virtual uint32_t ZoomFit(uint16_t sub);
  virtual uint32_t ZoomFullRes(uint16_t sub);
  virtual uint32_t ZoomIn(uint16_t sub);
  virtual uint32_t ZoomOut(uint16_t sub);
  virtual uint32_t ZoomRatio(uint16_t sub, double ratio);
  virtual uint32_t GetZoomRatio(uint16_t sub, double& ratio) const;
  virtual uint32_t Move(int16_t x, int16_t y);
  virtual uint32_t Move(uint16_t sub, int dx, int dy);
  virtual uint32_t Center(uint16_t sub);
  virtual uint32_t CenterLock(uint16_t sub, bool lock);
  virtual uint32_t IsCenterLocked(uint16_t sub, bool& locked) const;
  virtual uint32_t SetBackgroundColor(unsigned char red, unsigned char green, unsigned char blue);
  virtual uint32_t GetBackgroundColor(unsigned char& red, unsigned char& green, unsigned char& blue) const;
  virtual uint32_t Open(void* aWindow, uint16_t x, uint16_t y, uint16_t width, uint16_t height, uint16_t columns,
                        uint16_t rows, bool fullScreen);
  virtual uint32_t Close();
  virtual uint32_t Resize(uint16_t width, uint16_t height);
  virtual uint32_t SetWindowTitle(const char* title);
  virtual uint32_t GetWindowTitle(char* buffer, uint32_t size) const;
  virtual uint32_t Display(QvImageBuffer& buffer, uint16_t sub, uint32_t flags);
  virtual uint32_t Display(const unsigned char* data, uint32_t size, uint16_t width, uint16_t height,
                           uint32_t pixelType, uint16_t sub, uint32_t flags);
  virtual uint32_t StartDisplaying(QvImageBuffer& buffer, uint16_t sub, uint32_t flags);
  virtual uint32_t StopDisplaying();
  virtual uint32_t StopDisplaying(uint16_t sub);
  virtual QvPerfMonitor& GetPerformanceMonitor(uint16_t sub) const;
  virtual QvBuffer::ImageStatus GetLastImageStatus(uint16_t sub) const;
  virtual uint32_t GetLastImageID(uint16_t sub) const;

 protected:
  virtual uint32_t InternalDisplay(const unsigned char* data, uint32_t size, uint16_t width, uint16_t height,
                                   uint16_t sub, uint32_t flags);
  virtual uint32_t UpdateSubDisplay(uint16_t sub);
  virtual bool OnCreate();

 public:
  virtual void OnMove(unsigned int x, unsigned int y);
  virtual void OnSize(unsigned int width, unsigned int height);
  virtual void OnPaint();

 protected:
  virtual void OnClose();

 public:
  virtual void OnMinMaxInfo(uint32_t& minWidth, uint32_t& minHeight, uint32_t& maxWidth, uint32_t& maxHeight);
  virtual QvDisplayInfo& GetSubDisplayInfo(uint16_t sub) const;

  // Non-virtual members.
  bool IsUsingExternalWindow() const;
  uint32_t SetSubDisplayFlag(uint16_t sub, uint32_t flags);
  uint32_t GetSubDisplayFlag(uint16_t sub) const;
  uint32_t Open(void* aWindow, uint16_t columns, uint16_t rows, bool fullScreen);
  bool IsMaximized() const;
  uint32_t MaximizeWindow();
  bool IsMinimized() const;
  uint32_t MinimizeWindow();
  uint32_t RestoreWindow();
  uint32_t SetRGBFilter(uint16_t sub, const QvRGBFilter& filter);
  uint32_t RemoveRGBFilter(uint16_t sub);
  bool HasRGBFilter(uint16_t sub) const;
  uint32_t GetLastTimestamp(uint16_t sub) const;

  static uint16_t GetSystemDisplayCount();
  static uint32_t SetCurrentSystemDisplay(uint16_t index);
  static uint16_t GetCurrentSystemDisplay();
  static void PerformGUIMessagePump();
  static bool PumpGUIMessage();
  static uint16_t GetColumnCount(uint16_t count);
  static uint16_t GetRowCount(uint16_t count);

 protected:
  uint32_t InitDisplay(uint16_t width, uint16_t height, bool fullScreen);
  uint32_t CloseDisplay();
  uint32_t CreateBackBuffer(uint16_t sub);
  uint32_t CloseBackBuffer(uint16_t sub);

 private:
  friend class QvDisplayWindowAccess;

  // Where the visible part of a sub-display's image goes (see Place).
  struct Placement {
    DisplayRect source;
    DisplayRect destination;
  };

  // The record of a sub-display whose index was checked.
  QvDisplayInfo& Record(uint16_t sub) const { return *m_subDisplays[sub]; }
  // Stores the not-opened (28) or bad-index (18) failure with the operation's
  // texts and returns its code; 0 when the display is opened and the index is
  // below the count.
  uint32_t CheckSub(uint16_t sub, const char* notOpened, const char* badIndex, uint32_t badIndexCode) const;
  uint32_t CheckSub(uint16_t sub, const char* operation) const;
  // Redraws after a change of zoom, pan or centring unless a display thread
  // runs in the sub-display; the result is stored, not returned.
  void Redraw(uint16_t sub);
  // The checks, a change of the record's view, needs clear and the redraw.
  uint32_t ChangeView(uint16_t sub, const char* operation, const std::function<void(QvDisplayInfo&)>& change);
  // The placement steps 1 to 8; fills the sub-display when needs clear is set.
  // 0, 25 when nothing is to be drawn, 11 without a device.
  uint32_t Place(uint16_t sub, Placement& placement);
  uint32_t FailNoDevice() const;
  // The area kept by the device (empty without one).
  bool Area(DisplayRect& area) const;
  // The rectangle of a sub-display in screen coordinates, as GetSubDisplay
  // computes it, without its failures.
  bool SubDisplayRect(uint16_t sub, DisplayRect& rect) const;
  uint32_t OpenCommon(bool fullScreen, uint16_t columns, uint16_t rows, uint16_t width, uint16_t height);
  void FreeRecords();
  // Stops and frees the sub-display's display thread, if it has one.
  void StopThreadOf(uint16_t sub);
  uint32_t WindowStateChange(const char* notOpened, CDisplayWindow::ShowState target, const char* already);
  bool WindowStateIs(CDisplayWindow::ShowState wanted) const;

  uint16_t m_rows = 1;
  uint16_t m_columns = 1;
  std::atomic<CDisplayWindow*> m_window{nullptr};
  std::atomic<bool> m_opened{false};
  std::atomic<uint32_t> m_backgroundColor{DEFAULT_BACKGROUND};
  std::atomic<bool> m_focused{false};
  std::atomic<uint16_t> m_focusedIndex{0};
  std::vector<std::unique_ptr<QvDisplayInfo>> m_subDisplays;
  mutable QvGate m_gate;
  uint32_t m_displayPixelType = 0;
  CDisplay* m_device = nullptr;
  CDisplaySurface* m_primarySurface = nullptr;
  bool m_fullScreen = false;
};
