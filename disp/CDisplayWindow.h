#pragma once

// The window a display draws in, as the display sees it: either the window
// it made for itself or the caller's window (then only a wrapper around it).
// The display calls it on the thread that opened it, except
// ClientAreaOnScreen and Exists, which any thread may call (the device reads
// the area while a display thread rebuilds it).

#include <cstdint>
#include <string>

#include "DisplayRect.h"
#include "QvExport.h"

class QV_EXPORT CDisplayWindow {
 public:
  enum class ShowState { Normal, Minimized, Maximized };

  virtual ~CDisplayWindow();

  // The system window still exists.
  virtual bool Exists() const = 0;
  virtual void Show() = 0;
  // Moves the window's top-left corner, keeping its size.
  virtual void Move(int32_t x, int32_t y) = 0;
  // Sizes the window so that its client area is width x height, keeping its
  // position.
  virtual void ResizeClient(uint32_t width, uint32_t height) = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual std::string GetTitle() const = 0;
  // The show state of the window's placement: 0, or a system error value
  // when the placement cannot be read (or written).
  virtual uint32_t GetShowState(ShowState& state) const = 0;
  virtual uint32_t SetShowState(ShowState state) = 0;
  // The client area in screen coordinates.
  virtual DisplayRect ClientAreaOnScreen() const = 0;
  // Wakes the thread's message pump (the null message a closing window posts).
  virtual void WakePump() = 0;
  // Destroys the system window of an own window; its destruction reports to
  // the display (OnClose), which finds itself closed by then. A caller's
  // window is never destroyed.
  virtual void Destroy() = 0;
  // The display lets go of the object: it is freed once any handling of the
  // window's own that is running has ended (the display may be closed from
  // inside the window's close handling).
  virtual void Release() = 0;
};
