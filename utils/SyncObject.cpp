#include "SyncObject.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <map>

#include "ThreadControl.h"
#include "ThreadId.h"

namespace qv::sync {

std::mutex& CoreMutex() {
  // Never destroyed: threads may still end (and abandon mutexes) while the
  // process runs its exit handlers.
  static std::mutex* core = new std::mutex;
  return *core;
}

// Where a waiting thread sleeps until the thread that granted its wait
// wakes it. One per wait that sleeps, so that a wake is always that wait's
// own; shared by the two threads, as the wake may come after the wait ended
// on its time-out.
struct WakeSlot {
  std::mutex mutex;
  std::condition_variable signal;
  bool woken = false;

  void Wake() {
    {
      std::lock_guard<std::mutex> hold(mutex);
      woken = true;
    }
    signal.notify_one();
  }
  // True when woken, false at the deadline.
  bool Sleep(bool forever, std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> hold(mutex);
    if (forever) {
      signal.wait(hold, [this] { return woken; });
      return true;
    }
    return signal.wait_until(hold, deadline, [this] { return woken; });
  }
};

namespace {

// The CoreLock the calling thread holds, if any.
// Initial-exec: libraries loaded by name carry this file too, and the leak
// checker does not reliably walk their dynamic TLS blocks at exit.
thread_local CoreLock* t_heldLock __attribute__((tls_model("initial-exec"))) = nullptr;

}  // namespace

struct SyncObject::Waiter {
  const std::vector<std::shared_ptr<SyncObject>>* objects;
  bool waitAll;
  uint32_t threadId;
  ThreadRecord* record;
  std::shared_ptr<WakeSlot> wake;
  // Set last, once the granting thread no longer looks at this waiter.
  std::atomic<bool> done{false};
  WaitResult result{WaitResult::kTimeout, 0};
};

CoreLock::CoreLock() : m_lock(CoreMutex()) { t_heldLock = this; }

CoreLock::~CoreLock() {
  if (m_lock.owns_lock()) {
    unlock();
  }
}

void CoreLock::lock() {
  m_lock.lock();
  t_heldLock = this;
}

void CoreLock::unlock() {
  t_heldLock = nullptr;
  std::vector<std::shared_ptr<WakeSlot>> wakes;
  wakes.swap(m_wakes);
  m_lock.unlock();
  for (const auto& slot : wakes) {
    slot->Wake();
  }
}

void CoreLock::Defer(std::shared_ptr<WakeSlot> slot) { m_wakes.push_back(std::move(slot)); }

SyncObject::~SyncObject() = default;

bool SyncObject::TrySatisfyLocked(Waiter& waiter) {
  const auto& objects = *waiter.objects;
  if (!waiter.waitAll) {
    for (uint32_t i = 0; i < objects.size(); ++i) {
      if (objects[i]->IsReadyLocked(waiter.threadId)) {
        bool abandoned = objects[i]->TakeLocked(waiter);
        waiter.result = {abandoned ? WaitResult::kAbandoned : WaitResult::kSignaled, i};
        return true;
      }
    }
    return false;
  }
  for (const auto& object : objects) {
    if (!object->IsReadyLocked(waiter.threadId)) {
      return false;
    }
  }
  waiter.result = {WaitResult::kSignaled, 0};
  for (uint32_t i = 0; i < objects.size(); ++i) {
    if (objects[i]->TakeLocked(waiter) && waiter.result.kind == WaitResult::kSignaled) {
      waiter.result = {WaitResult::kAbandoned, i};
    }
  }
  return true;
}

void SyncObject::UnregisterLocked(Waiter& waiter) {
  for (const auto& object : *waiter.objects) {
    auto& list = object->m_waiters;
    list.erase(std::remove(list.begin(), list.end(), &waiter), list.end());
  }
}

void SyncObject::GrantLocked() {
  if (m_waiters.empty()) {
    return;
  }
  std::vector<Waiter*> waiting = m_waiters;
  for (Waiter* waiter : waiting) {
    if (!waiter->done.load(std::memory_order_relaxed) && TrySatisfyLocked(*waiter)) {
      UnregisterLocked(*waiter);
      std::shared_ptr<WakeSlot> slot = waiter->wake;
      // From here on the waiter may return at any moment.
      waiter->done.store(true, std::memory_order_release);
      if (t_heldLock != nullptr) {
        t_heldLock->Defer(std::move(slot));
      } else {
        // The core mutex held without a CoreLock (no granting path does
        // today): woken at once rather than never.
        slot->Wake();
      }
    }
  }
}

WaitResult SyncObject::Wait(const std::vector<std::shared_ptr<SyncObject>>& objects, bool waitAll,
                            uint32_t milliseconds) {
  const int savedErrno = errno;
  if (objects.empty() || std::find(objects.begin(), objects.end(), nullptr) != objects.end()) {
    return {WaitResult::kFailed, 0};
  }
  if (waitAll) {
    // As the system's wait for all, the same object twice is refused.
    for (size_t i = 0; i < objects.size(); ++i) {
      if (std::find(objects.begin() + i + 1, objects.end(), objects[i]) != objects.end()) {
        return {WaitResult::kFailed, 0};
      }
    }
  }
  Waiter waiter;
  waiter.objects = &objects;
  waiter.waitAll = waitAll;
  waiter.threadId = utils::CurrentThreadId();
  waiter.record = &CurrentThreadRecord();

  CoreLock lock;
  if (TrySatisfyLocked(waiter)) {
    waiter.done = true;
  } else if (milliseconds != 0) {
    for (size_t i = 0; i < objects.size(); ++i) {
      if (std::find(objects.begin(), objects.begin() + i, objects[i]) == objects.begin() + i) {
        objects[i]->m_waiters.push_back(&waiter);
      }
    }
    waiter.wake = std::make_shared<WakeSlot>();
    WakeSlot& slot = *waiter.wake;
    lock.unlock();
    const bool forever = milliseconds == kInfinite;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(forever ? 0 : milliseconds);
    // Woken, the wait was granted (its slot is woken only after `done` is
    // set); at the deadline it may still be granted before it unregisters.
    if (!slot.Sleep(forever, deadline)) {
      lock.lock();
      if (!waiter.done.load(std::memory_order_relaxed)) {
        UnregisterLocked(waiter);
      }
    }
  }
  // Unlocked here, so that errno is restored after the wakes it sends.
  if (lock.OwnsLock()) {
    lock.unlock();
  }
  errno = savedErrno;
  return waiter.result;
}

// Events.

EventObject::EventObject(bool manualReset, bool initialState) : m_manualReset(manualReset), m_signaled(initialState) {}

void EventObject::Set() {
  CoreLock lock;
  SetLocked();
}

void EventObject::SetLocked() {
  m_signaled = true;
  GrantLocked();
}

void EventObject::Reset() {
  CoreLock lock;
  m_signaled = false;
}

void EventObject::Pulse() {
  CoreLock lock;
  m_signaled = true;
  GrantLocked();
  m_signaled = false;
}

bool EventObject::IsReadyLocked(uint32_t) const { return m_signaled; }

bool EventObject::TakeLocked(const Waiter&) {
  if (!m_manualReset) {
    m_signaled = false;
  }
  return false;
}

// Mutexes.

std::shared_ptr<MutexObject> MutexObject::Create(bool initiallyOwned) {
  auto mutex = std::make_shared<MutexObject>();
  if (initiallyOwned) {
    ThreadRecord& record = CurrentThreadRecord();
    CoreLock lock;
    mutex->OwnLocked(record.threadId, &record);
  }
  return mutex;
}

void MutexObject::OwnLocked(uint32_t threadId, ThreadRecord* record) {
  m_owner = threadId;
  m_ownerRecord = record;
  m_count = 1;
  auto& owned = record->owned;
  owned.erase(std::remove_if(owned.begin(), owned.end(), [](const auto& m) { return m.expired(); }), owned.end());
  owned.push_back(std::static_pointer_cast<MutexObject>(shared_from_this()));
}

bool MutexObject::IsReadyLocked(uint32_t threadId) const { return m_owner == 0 || m_owner == threadId; }

bool MutexObject::TakeLocked(const Waiter& waiter) {
  if (m_owner == waiter.threadId) {
    ++m_count;
    return false;
  }
  OwnLocked(waiter.threadId, waiter.record);
  bool abandoned = m_abandoned;
  m_abandoned = false;
  return abandoned;
}

bool MutexObject::Release() {
  CoreLock lock;
  if (m_owner == 0 || m_owner != utils::CurrentThreadId()) {
    return false;
  }
  if (--m_count == 0) {
    auto& owned = m_ownerRecord->owned;
    owned.erase(std::remove_if(owned.begin(), owned.end(),
                               [this](const auto& m) {
                                 auto held = m.lock();
                                 return !held || held.get() == this;
                               }),
                owned.end());
    m_owner = 0;
    m_ownerRecord = nullptr;
    GrantLocked();
  }
  return true;
}

void MutexObject::AbandonLocked(const ThreadRecord* record) {
  if (m_owner == 0 || m_ownerRecord != record) {
    return;
  }
  m_owner = 0;
  m_ownerRecord = nullptr;
  m_count = 0;
  m_abandoned = true;
  GrantLocked();
}

// Semaphores.

SemaphoreObject::SemaphoreObject(uint32_t initialCount, uint32_t maximumCount)
    : m_count(initialCount), m_maximum(maximumCount) {}

bool SemaphoreObject::Release(uint32_t count) {
  CoreLock lock;
  if (count == 0 || uint64_t{m_count} + count > m_maximum) {
    return false;
  }
  m_count += count;
  GrantLocked();
  return true;
}

bool SemaphoreObject::IsReadyLocked(uint32_t) const { return m_count > 0; }

bool SemaphoreObject::TakeLocked(const Waiter&) {
  --m_count;
  return false;
}

// Threads.

ThreadRecord::ThreadRecord() : threadId(utils::CurrentThreadId()) {}

ThreadRecord::~ThreadRecord() {
  AbandonOwned();
  if (control) {
    control->end->Set();
  }
}

void ThreadRecord::AbandonOwned() {
  CoreLock lock;
  std::vector<std::weak_ptr<MutexObject>> list;
  list.swap(owned);
  for (const auto& entry : list) {
    if (auto mutex = entry.lock()) {
      mutex->AbandonLocked(this);
    }
  }
}

ThreadRecord& CurrentThreadRecord() {
  thread_local ThreadRecord record __attribute__((tls_model("initial-exec")));  // see t_heldLock
  return record;
}

// Names.

namespace {

std::mutex& NamesMutex() {
  static std::mutex* names = new std::mutex;
  return *names;
}

std::map<std::string, std::weak_ptr<SyncObject>>& Names() {
  static auto* names = new std::map<std::string, std::weak_ptr<SyncObject>>;
  return *names;
}

}  // namespace

std::shared_ptr<SyncObject> FindOrAddNamed(const std::string& name,
                                           const std::function<std::shared_ptr<SyncObject>()>& make) {
  std::lock_guard<std::mutex> lock(NamesMutex());
  auto& names = Names();
  for (auto it = names.begin(); it != names.end();) {
    it = it->second.expired() ? names.erase(it) : std::next(it);
  }
  auto found = names.find(name);
  if (found != names.end()) {
    if (auto object = found->second.lock()) {
      return object;
    }
  }
  auto object = make();
  if (object) {
    names[name] = object;
  }
  return object;
}

std::shared_ptr<SyncObject> FindNamed(const std::string& name) {
  std::lock_guard<std::mutex> lock(NamesMutex());
  auto found = Names().find(name);
  return found == Names().end() ? nullptr : found->second.lock();
}

}  // namespace qv::sync
