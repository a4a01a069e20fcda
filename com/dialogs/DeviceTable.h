#pragma once

// Every way to a device that the last search found, in the order found; the
// tree's items carry their index in it. The search's worker appends while
// the window's thread reads (the information text on mouse moves), so every
// operation holds the table's own mutex.

#include <cstddef>
#include <mutex>
#include <vector>

#include "QvDeviceFinder.h"

class DeviceTable {
 public:
  // Appends the entry and returns its index.
  size_t Add(const QvDeviceFinder::DeviceEntry& entry);
  // The entry at `index`; false when there is none.
  bool Get(size_t index, QvDeviceFinder::DeviceEntry& entry) const;
  std::vector<QvDeviceFinder::DeviceEntry> Entries() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<QvDeviceFinder::DeviceEntry> entries_;
};
