#pragma once

// Test equipment: the backend of headless display tests. It installs itself
// (SetDisplayBackendForTesting) when made and removes itself when it goes; it
// makes memory windows and memory devices, counts
// screens and runs a message pump over tasks the test posts. Its settings are
// the knobs of every device it makes (read at each call, so a test may turn a
// knob while a display is open). Devices and windows are tracked while they
// live; the newest one is what Device() and Window() give.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "DisplayBackend.h"

class MemorySurfaceDevice;
class MemoryDisplayWindow;

class MemoryBackend : public DisplayBackend {
 public:
  struct Settings {
    std::atomic<uint32_t> depth{32};
    std::atomic<uint32_t> modeWidth{1280};
    std::atomic<uint32_t> modeHeight{1024};
    std::atomic<bool> failWindow{false};       // no window can be made
    std::atomic<bool> failOpen{false};         // the device's set-up fails
    std::atomic<bool> failPixelFormat{false};  // the depth cannot be read
    std::atomic<bool> failSurface{false};      // off-screen surfaces cannot be made
    std::atomic<bool> failLock{false};
    std::atomic<bool> failUnlock{false};
    std::atomic<bool> failCopy{false};
    std::atomic<bool> lost{false};             // the cooperative level test fails
  };

  MemoryBackend();
  ~MemoryBackend() override;

  CDisplayWindow* CreateOwnWindow(QvDisplayEx& display, void* owner, uint16_t x, uint16_t y, uint32_t width,
                                  uint32_t height, bool fullScreen, uint16_t screen) override;
  CDisplayWindow* AttachCallerWindow(QvDisplayEx& display, void* handle) override;
  CDisplay* CreateDevice() override;
  uint16_t GetScreenCount() override { return screens; }
  // Runs the next posted task; false when none is posted.
  bool PumpMessage() override;

  void Post(std::function<void()> task);
  MemorySurfaceDevice* Device() const;
  MemoryDisplayWindow* Window() const;
  int DevicesMade() const { return m_devicesMade; }

  Settings settings;
  uint16_t screens = 1;
  // The owner handle the last own window was made with.
  void* lastOwner = nullptr;
  // The screen the last own window was made for.
  uint16_t lastScreen = 0;

 private:
  friend class MemorySurfaceDevice;
  friend class MemoryDisplayWindow;
  void Track(MemorySurfaceDevice* device, bool live);
  void Track(MemoryDisplayWindow* window, bool live);
  bool IsLive(const MemoryDisplayWindow* window) const;

  mutable std::mutex m_mutex;
  std::vector<MemorySurfaceDevice*> m_devices;
  std::vector<MemoryDisplayWindow*> m_windows;
  std::deque<std::function<void()>> m_tasks;
  std::atomic<int> m_devicesMade{0};
};
