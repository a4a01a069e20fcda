/*
 * Offers named locks to C callers through one function and integer handles. Operations 0 and 1
 * open a lock and enter it in the table, 2 waits, 3 releases it and 4 drops the handle. A result
 * of 0 means failure throughout.
 */
#include "DnrMutex.h"

#include <map>
#include <memory>
#include <mutex>

#include "NamedLock.h"

namespace {

// The handles given out; each holds a reference to the process's lock.
class HandleTable {
 public:
  int32_t Add(std::shared_ptr<NamedLock> lock) {
    std::lock_guard<std::mutex> hold(mutex_);
    const int32_t handle = next_++;
    if (next_ <= 0) next_ = kFirst;
    handles_[handle] = std::move(lock);
    return handle;
  }
  // Returns its own reference, so a lock stays alive during a wait even if another thread removes
  // the handle. The table is unlocked by then and other calls can proceed.
  std::shared_ptr<NamedLock> Find(int32_t handle) {
    std::lock_guard<std::mutex> hold(mutex_);
    auto it = handles_.find(handle);
    return it == handles_.end() ? nullptr : it->second;
  }
  bool Remove(int32_t handle) {
    // Declared before the guard because locals are destroyed in reverse order.
    std::shared_ptr<NamedLock> last;  // released outside the table's lock
    std::lock_guard<std::mutex> hold(mutex_);
    auto it = handles_.find(handle);
    if (it == handles_.end()) return false;
    last = std::move(it->second);
    handles_.erase(it);
    return true;
  }

 private:
  static constexpr int32_t kFirst = 0x100;
  std::mutex mutex_;
  std::map<int32_t, std::shared_ptr<NamedLock>> handles_;
  int32_t next_ = kFirst;
};

HandleTable& Handles() {
  static HandleTable table;
  return table;
}

}  // namespace

extern "C" int32_t fnMutex(int32_t operation, int32_t handle, const char* name, int32_t milliseconds) {
  try {
    switch (operation) {
      case 0:
      case 1: {
        auto lock = NamedLock::Open(name ? name : "", operation == 0);
        return lock ? Handles().Add(std::move(lock)) : 0;
      }
      case 2: {
        auto lock = Handles().Find(handle);
        if (!lock) return 0;
        auto result = lock->Wait(static_cast<uint32_t>(milliseconds));
        // An abandoned lock also counts as acquired, and the caller cannot tell the two apart.
        return result == NamedLock::WaitResult::kAcquired || result == NamedLock::WaitResult::kAbandoned ? handle : 0;
      }
      case 3: {
        auto lock = Handles().Find(handle);
        return lock && lock->Release() ? handle : 0;
      }
      case 4:
        return Handles().Remove(handle) ? 1 : 0;
      default:
        return 0;
    }
  } catch (...) {
    // Exceptions must not reach a C caller, so even failed allocations become 0.
    return 0;
  }
}
