#pragma once

// Test equipment: a display window without a system window. It keeps its
// client area on a screen of the backend's mode size, its title and show
// state, and tells its display of its creation and destruction as a real
// window does. CloseByUser is the user's close box; the knob failPlacement
// makes the show state unreadable and unwritable. A test may also make one
// stand alone, as a caller's window for the second Open. Used on the test's
// thread; the client area is read under a lock by display threads.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "CDisplayWindow.h"

class MemoryBackend;
class QvDisplayEx;

class MemoryDisplayWindow : public CDisplayWindow {
 public:
  // A window of `display` (null: a caller's window that no display owns)
  // with the client area `client` on the screen.
  MemoryDisplayWindow(MemoryBackend& backend, QvDisplayEx* display, const DisplayRect& client, bool fullScreen);
  ~MemoryDisplayWindow() override;

  bool Exists() const override { return m_exists; }
  void Show() override { m_shown = true; }
  void Move(int32_t x, int32_t y) override;
  void ResizeClient(uint32_t width, uint32_t height) override;
  void SetTitle(const std::string& title) override { m_title = title; }
  std::string GetTitle() const override { return m_title; }
  uint32_t GetShowState(ShowState& state) const override;
  uint32_t SetShowState(ShowState state) override;
  DisplayRect ClientAreaOnScreen() const override;
  void WakePump() override { ++m_wakes; }
  void Destroy() override;
  void Release() override;

  // The user closes the window: it is destroyed, which closes its display.
  // The object may be gone afterwards.
  void CloseByUser();
  bool IsShown() const { return m_shown; }
  bool IsFullScreen() const { return m_fullScreen; }
  int Wakes() const { return m_wakes; }
  // The show state cannot be read or written (system error 1400).
  bool failPlacement = false;

 private:
  MemoryBackend& m_backend;
  QvDisplayEx* m_display;
  bool m_fullScreen;
  std::atomic<bool> m_exists{true};
  bool m_shown = false;
  std::string m_title = "QvDisplayEx";
  ShowState m_state = ShowState::Normal;
  mutable std::mutex m_mutex;
  DisplayRect m_client;
  int m_wakes = 0;
  int m_handling = 0;           // depth of the window's own handling
  bool m_releasePending = false;
  bool m_destroyReported = false;
};
