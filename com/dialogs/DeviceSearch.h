#pragma once

// The device finder's search, on a worker thread of its own: Find through
// the high-performance driver, on every host network adapter and through
// the filter driver, each with the clear flag set and the dialog's adding
// function as the filter. It never touches a widget: `add` (on this thread)
// hands every new entry to the window's thread and `done` tells that the
// search has ended. The owner stops it with StopThread (the search ends
// after the Find that runs) and waits for its end before `add` and `done`
// go away.

#include <functional>

#include "QvDeviceFinder.h"
#include "QvThread.h"

class DeviceSearch : public QvThread {
 public:
  // Returns whether the listening on the current adapter goes on.
  using Add = std::function<bool(const QvDeviceFinder::DeviceEntry& entry)>;

  DeviceSearch(unsigned int timeoutMs, Add add, std::function<void()> done);
  ~DeviceSearch() override;

  uint32_t Run() override;

 private:
  static bool Filter(const QvDeviceFinder::DeviceEntry& entry, void* context);

  unsigned int timeoutMs_;
  Add add_;
  std::function<void()> done_;
};
