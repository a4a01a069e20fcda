#pragma once

// The table of HpxGBit's 100 device records. A record is built on its first
// use (an open, a parameter call) and lives until the library goes: each
// record's device starts a thread of its own, and no thread may start while
// the library is being loaded (a thread's first thread-local object waits for
// the lock the loader holds, so a load that waited for it would never end).
//
// The records are closed and go before the objects of the other libraries
// that their construction made (an exit handler registered once the first
// record is built), or with the table at unload.
//
// Locking: building takes a small lock of the table; a built record is
// published atomically and never moves, so lookups of built records take no
// lock.

#include <array>
#include <atomic>
#include <mutex>

struct KgrabDeviceRecord;

class KgrabRecordTable {
 public:
  static constexpr int kRecords = 100;

  // closeAll: closes every record that is open (run at exit before the
  // records go).
  explicit KgrabRecordTable(void (*closeAll)());
  ~KgrabRecordTable();
  KgrabRecordTable(const KgrabRecordTable&) = delete;
  KgrabRecordTable& operator=(const KgrabRecordTable&) = delete;

  // The record of number n (0 to 99), built now when it is not yet; null
  // when it cannot be built (no memory).
  KgrabDeviceRecord* Get(int n) noexcept;
  // The same; std::bad_alloc when it cannot be built.
  KgrabDeviceRecord& operator[](int n);
  // The record of number n when it is built; null otherwise.
  KgrabDeviceRecord* Built(int n) const;
  // Closes and destroys every built record.
  void DestroyAll();

 private:
  void (*closeAll_)();
  std::mutex buildLock_;
  bool exitHandlerSet_ = false;
  std::array<std::atomic<KgrabDeviceRecord*>, kRecords> records_{};
};
