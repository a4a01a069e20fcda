#pragma once

// What a display takes from its windowing side: its own window, a wrapper of
// a caller's window, a drawing device, the screens and a message pump. The
// display windows live in a library of their own, libQvDispDialogs.so, which
// links Qt; this library never does, so that headless users stay free of it.
// The display loads it by name (beside this library's file, then in the
// program's folder) at the first Open or the first use of the display list,
// and asks its one exported entry for the backend. Without Qt's widgets in the
// process the library is not loaded at all, and there is no backend.
//
// A backend is used on the thread of the process's QApplication, except
// CreateDevice, which a display thread may call when it rebuilds the set-up.

#include <cstdint>

#include "QvExport.h"

class CDisplay;
class CDisplayWindow;
class QvDisplayEx;

class QV_EXPORT DisplayBackend {
 public:
  virtual ~DisplayBackend();

  // The display's own window for `display`, created and not yet shown: a
  // client area of width x height at (x, y) (QvDisplayEx::DEFAULT_POSITION:
  // where the system puts it) on the primary screen, owned by the window
  // `owner` stands for (none when it stands for no window); or a full-screen
  // window on screen `screen`. Its creation has called the display's
  // OnCreate. Null when it cannot be made (no QApplication on this thread,
  // among others).
  virtual CDisplayWindow* CreateOwnWindow(QvDisplayEx& display, void* owner, uint16_t x, uint16_t y,
                                          uint32_t width, uint32_t height, bool fullScreen, uint16_t screen) = 0;
  // A wrapper of the caller's window `handle` that the display draws into;
  // null when the handle is no live window.
  virtual CDisplayWindow* AttachCallerWindow(QvDisplayEx& display, void* handle) = 0;
  // A new drawing device, not yet set up.
  virtual CDisplay* CreateDevice() = 0;
  // The number of screens (at least 1).
  virtual uint16_t GetScreenCount() = 0;
  // Waits for the next event of the calling thread and handles it; false when
  // the application is quitting.
  virtual bool PumpMessage() = 0;
};

// The entry that libQvDispDialogs.so exports: its backend, which lives as
// long as the library (null without a QApplication).
using DisplayBackendEntry = DisplayBackend* (*)();
inline constexpr const char* kDisplayDialogLibrary = "libQvDispDialogs.so";
inline constexpr const char* kDisplayBackendEntryName = "QvDispDialogsBackend";

// The backend in use: the one a test installed, else the window library's
// (loaded on first use), else null.
DisplayBackend* CurrentDisplayBackend();
