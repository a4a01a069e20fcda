/*
 * Keeps pointers to devices in one list shared by the whole process. Adding appends and refuses a
 * duplicate; removing closes the gap, so every later device moves down one index. Each call takes
 * the lock only for itself, so an index or a count from one call can be out of date by the next.
 */
#include "QvDeviceList.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "QvResultCode.h"

namespace {

struct List {
  std::mutex mutex;
  std::vector<QvDevice*> devices;
};

List& TheList() {
  // Built on the first call, whichever thread makes it, so a device constructed during static
  // initialisation already finds a usable list.
  static List list;
  return list;
}

}  // namespace

uint32_t QvDeviceList::FindDevice(QvDevice& device, uint16_t& index) {
  List& l = TheList();
  std::lock_guard<std::mutex> lock(l.mutex);
  auto it = std::find(l.devices.begin(), l.devices.end(), &device);
  if (it == l.devices.end()) return QV_RESULT_NOT_FOUND;
  index = static_cast<uint16_t>(it - l.devices.begin());
  return QV_RESULT_OK;
}

uint16_t QvDeviceList::GetDeviceCount() {
  List& l = TheList();
  std::lock_guard<std::mutex> lock(l.mutex);
  return static_cast<uint16_t>(l.devices.size());
}

QvDevice& QvDeviceList::GetDevice(uint16_t index) {
  List& l = TheList();
  std::lock_guard<std::mutex> lock(l.mutex);
  // at() throws std::out_of_range for an index at or past the count.
  return *l.devices.at(index);
}

uint32_t QvDeviceList::AddDevice(QvDevice* device) {
  List& l = TheList();
  std::lock_guard<std::mutex> lock(l.mutex);
  if (std::find(l.devices.begin(), l.devices.end(), device) != l.devices.end()) return QV_RESULT_INVALID_ARGUMENT;
  l.devices.push_back(device);
  return QV_RESULT_OK;
}

uint32_t QvDeviceList::RemoveDevice(QvDevice* device) {
  List& l = TheList();
  std::lock_guard<std::mutex> lock(l.mutex);
  auto it = std::find(l.devices.begin(), l.devices.end(), device);
  if (it == l.devices.end()) return QV_RESULT_NOT_FOUND;
  l.devices.erase(it);
  return QV_RESULT_OK;
}
