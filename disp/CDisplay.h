#pragma once

// The drawing device of one opened display: the screen surface (the
// primary) that the sub-displays are copied onto, the display area on the
// screen, and the off-screen surfaces of the sub-displays. The display owns
// it from InitDisplay to CloseDisplay and calls it only while it holds its
// gate; the area is kept under a lock of its own, so that it may be read at
// any time. Implementations: the Qt device of the display window library and
// the memory device of the tests.

#include <cstdint>

#include "CDisplaySurface.h"
#include "CDisplayWindow.h"
#include "DisplayRect.h"
#include "QvExport.h"

class QV_EXPORT CDisplay {
 public:
  virtual ~CDisplay();

  // Set-up for a full-screen window on screen `screen` of the system display
  // list; the mode keeps the screen's size and depth (width and height are
  // not used). 0 or a failure value.
  virtual uint32_t OpenFullScreen(CDisplayWindow& window, uint32_t width, uint32_t height, uint16_t screen) = 0;
  // Set-up for a window on the primary screen. 0 or a failure value.
  virtual uint32_t OpenWindowed(CDisplayWindow& window, uint32_t width, uint32_t height) = 0;
  // Releases every surface and the set-up. 0.
  virtual uint32_t ReleaseObjects() = 0;
  // Recomputes the area: the window's client area on the screen (windowed),
  // (0, 0, mode width, mode height) in full screen.
  virtual void RefreshArea() = 0;
  virtual DisplayRect GetArea() const = 0;
  virtual bool IsWindowed() const = 0;
  virtual uint32_t GetModeWidth() const = 0;
  virtual uint32_t GetModeHeight() const = 0;

  // Bits per pixel of the primary surface: 0 or a failure value.
  virtual uint32_t GetBitsPerPixel(uint32_t& bits) const = 0;
  // A new surface over the primary (the display's primary surface wrapper).
  // 0 or a failure value (surface then null).
  virtual uint32_t AttachPrimary(CDisplaySurface*& surface) = 0;
  // A new off-screen surface of width x height in the primary's format,
  // owned by the caller. 0 or a failure value (surface then null).
  virtual uint32_t MakeOffscreenSurface(CDisplaySurface*& surface, uint32_t width, uint32_t height) = 0;

  // Whether the device can be used now (false, for example, while a
  // full-screen window has lost the focus).
  virtual bool TestCooperativeLevel() const = 0;
  // Restores lost surfaces. 0 or a failure value.
  virtual uint32_t RestoreAllSurfaces() = 0;

  // Fills `rect` (screen coordinates) of the primary with the colour
  // 0x00RRGGBB. 0 or a failure value.
  virtual uint32_t Fill(const DisplayRect& rect, uint32_t rgb) = 0;
  // Copies `from` of the off-screen surface, scaled to `to` (screen
  // coordinates) of the primary, by nearest neighbour. 0 or a failure value.
  virtual uint32_t Copy(CDisplaySurface& source, const DisplayRect& from, const DisplayRect& to) = 0;
};
