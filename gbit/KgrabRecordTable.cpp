#include "KgrabRecordTable.h"

#include <cstdlib>
#include <new>

#include "KgrabDeviceRecord.h"

namespace {

std::atomic<KgrabRecordTable*> g_table{nullptr};

void DestroyAllAtExit() {
  if (KgrabRecordTable* table = g_table.load()) table->DestroyAll();
}

}  // namespace

KgrabRecordTable::KgrabRecordTable(void (*closeAll)()) : closeAll_(closeAll) { g_table = this; }

KgrabRecordTable::~KgrabRecordTable() {
  g_table = nullptr;
  DestroyAll();
}

void KgrabRecordTable::DestroyAll() {
  closeAll_();
  // The highest number first, as the records of a plain array would go.
  for (int n = kRecords - 1; n >= 0; --n) delete records_[n].exchange(nullptr);
}

KgrabDeviceRecord* KgrabRecordTable::Get(int n) noexcept {
  if (KgrabDeviceRecord* record = records_[n].load(std::memory_order_acquire)) return record;
  try {
    std::lock_guard<std::mutex> hold(buildLock_);
    KgrabDeviceRecord* record = records_[n].load(std::memory_order_relaxed);
    if (record == nullptr) {
      record = new KgrabDeviceRecord;
      records_[n].store(record, std::memory_order_release);
      // Registered after the objects the record's construction made, so
      // that at exit it runs before they go.
      if (!exitHandlerSet_) exitHandlerSet_ = std::atexit(DestroyAllAtExit) == 0;
    }
    return record;
  } catch (...) {
    return nullptr;
  }
}

KgrabDeviceRecord& KgrabRecordTable::operator[](int n) {
  KgrabDeviceRecord* record = Get(n);
  if (record == nullptr) throw std::bad_alloc();
  return *record;
}

KgrabDeviceRecord* KgrabRecordTable::Built(int n) const { return records_[n].load(std::memory_order_acquire); }
