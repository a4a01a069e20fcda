#include "CameraSideRecord.h"

#include <mutex>

namespace {

// Made on first use and kept to the end of the process, so that a camera
// destroyed late still finds it.
struct SideTable {
  std::mutex lock;
  std::map<const void*, CameraSideRecord> records;
};

SideTable& Table() {
  static SideTable* table = new SideTable;
  return *table;
}

}  // namespace

CameraSideRecord CameraSideRecord::Copy(const void* camera) {
  SideTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  return table.records[camera];
}

void CameraSideRecord::Update(const void* camera, const std::function<void(CameraSideRecord&)>& change) {
  SideTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  change(table.records[camera]);
}

void CameraSideRecord::Erase(const void* camera) {
  SideTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  table.records.erase(camera);
}
