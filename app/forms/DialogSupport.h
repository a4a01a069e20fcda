#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

// What the code of a selection dialog needs of its window, set by the
// view: `changed` tells the window that the dialog's state changed (it shows
// it anew), `doEvents` lets pending window messages run (timer ticks and
// clicks included), `unload` unloads the dialog (the window does it once
// the dialog's code has returned). Without a window: nothing, the
// application's pending events when there is an application, nothing.
struct DialogHooks {
  std::function<void()> changed;
  std::function<void()> doEvents;
  std::function<void()> unload;
};

// A control's place and size in twips, in its container's coordinates.
struct TwipsRect {
  int32_t left = 0, top = 0, width = 0, height = 0;
  int32_t Bottom() const { return top + height; }
};

// A button, label or text box of a dialog as its code sees it.
struct ControlState {
  ControlState() = default;
  explicit ControlState(std::string text) : caption(std::move(text)) {}

  std::string caption;  // caption or text
  bool enabled = true;
  bool visible = true;
  TwipsRect rect;
};

// Counts the dialog code that runs (handlers re-enter while window messages
// run), so that the window destroys the dialog only once none runs.
class RunningScope {
 public:
  explicit RunningScope(int& depth) : m_depth(depth) { ++m_depth; }
  ~RunningScope() { --m_depth; }
  RunningScope(const RunningScope&) = delete;
  RunningScope& operator=(const RunningScope&) = delete;

 private:
  int& m_depth;
};

// The temperature lines of the about box, as the camera module's
// temperature routine updates them through the setup neighbour.
// User-interface thread only.
class AboutTemperatureLines {
 public:
  virtual ~AboutTemperatureLines() = default;
  virtual void SetAboutTemperature(const std::string& caption, uint32_t foreColor) = 0;
  virtual void SetAboutTemperatureVisible(bool visible) = 0;
};
