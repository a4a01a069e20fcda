/*
 * Keeps the found entries in a vector behind one mutex; an index stays valid until Clear, as
 * nothing else removes entries.
 */
#include "DeviceTable.h"

size_t DeviceTable::Add(const QvDeviceFinder::DeviceEntry& entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.push_back(entry);
  return entries_.size() - 1;
}

bool DeviceTable::Get(size_t index, QvDeviceFinder::DeviceEntry& entry) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (index >= entries_.size()) return false;
  entry = entries_[index];
  return true;
}

std::vector<QvDeviceFinder::DeviceEntry> DeviceTable::Entries() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The copy lets callers walk it without the lock.
  return entries_;
}

void DeviceTable::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
}
