#pragma once

// The waitable-object core behind QvSynchro and its derived classes: events,
// mutexes and semaphores with the semantics of the Windows kernel objects the
// system was written for (automatic and manual reset, pulse, mutex ownership
// with recursion and abandonment, counting semaphores, waits on one object or
// on a list of objects, for any or for all). All state lives under one
// process-wide mutex; a wait registers itself with the objects it waits on and
// is granted by the thread that makes an object ready, so an automatic-reset
// event or a semaphore count goes to exactly one waiter and a pulse releases
// exactly the threads that wait at that moment. A granted thread is woken
// only after the granting thread has let go of the core mutex (CoreLock), so
// that it does not wake only to wait for that mutex.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qv::sync {

// Time-out value that waits for ever.
inline constexpr uint32_t kInfinite = 0xFFFFFFFF;

class SyncObject;
struct ThreadControl;
struct ThreadRecord;
struct WakeSlot;

struct WaitResult {
  enum Kind { kSignaled, kAbandoned, kTimeout, kFailed };
  Kind kind;
  uint32_t index;  // the object that ended the wait (0 for a wait for all)
};

// The process-wide lock of every object's state.
std::mutex& CoreMutex();

// Holds the core mutex; on unlocking it wakes the threads whose waits were
// granted while it was held. Every change that can make an object ready
// holds the core mutex through one of these.
class CoreLock {
 public:
  CoreLock();
  ~CoreLock();
  CoreLock(const CoreLock&) = delete;
  CoreLock& operator=(const CoreLock&) = delete;
  void unlock();
  void lock();
  bool OwnsLock() const { return m_lock.owns_lock(); }
  // A thread granted a wait, to be woken on unlocking.
  void Defer(std::shared_ptr<WakeSlot> slot);

 private:
  std::unique_lock<std::mutex> m_lock;
  std::vector<std::shared_ptr<WakeSlot>> m_wakes;
};

class SyncObject : public std::enable_shared_from_this<SyncObject> {
 public:
  virtual ~SyncObject();
  SyncObject(const SyncObject&) = delete;
  SyncObject& operator=(const SyncObject&) = delete;

  // Waits until the objects are ready (any one, or all at once) or the
  // time-out expires, and takes what it waited for. Keeps errno unchanged.
  static WaitResult Wait(const std::vector<std::shared_ptr<SyncObject>>& objects, bool waitAll, uint32_t milliseconds);

  struct Waiter;

 protected:
  SyncObject() = default;

  // With the core mutex held: ready for a wait of `threadId`.
  virtual bool IsReadyLocked(uint32_t threadId) const = 0;
  // With the core mutex held: takes the object for the thread `waiter`;
  // returns true when the wait ends on an abandoned mutex.
  virtual bool TakeLocked(const Waiter& waiter) = 0;
  // With the core mutex held, after the object became ready: hands it to
  // waiting threads in the order they came.
  void GrantLocked();

 private:
  static bool TrySatisfyLocked(Waiter& waiter);
  static void UnregisterLocked(Waiter& waiter);

  std::vector<Waiter*> m_waiters;
};

class EventObject : public SyncObject {
 public:
  EventObject(bool manualReset, bool initialState);
  void Set();
  void Reset();
  void Pulse();
  void SetLocked();
  bool IsManualReset() const { return m_manualReset; }

 protected:
  bool IsReadyLocked(uint32_t threadId) const override;
  bool TakeLocked(const Waiter& waiter) override;

 private:
  const bool m_manualReset;
  bool m_signaled;
};

class MutexObject : public SyncObject {
 public:
  MutexObject() = default;
  // `initiallyOwned`: the calling thread owns it once.
  static std::shared_ptr<MutexObject> Create(bool initiallyOwned);
  // False when the calling thread does not own the mutex.
  bool Release();
  // With the core mutex held: the thread of `record` ended owning the mutex.
  void AbandonLocked(const ThreadRecord* record);

 protected:
  bool IsReadyLocked(uint32_t threadId) const override;
  bool TakeLocked(const Waiter& waiter) override;

 private:
  void OwnLocked(uint32_t threadId, ThreadRecord* record);

  uint32_t m_owner = 0;
  ThreadRecord* m_ownerRecord = nullptr;
  uint32_t m_count = 0;
  bool m_abandoned = false;
};

class SemaphoreObject : public SyncObject {
 public:
  SemaphoreObject(uint32_t initialCount, uint32_t maximumCount);
  // False (nothing added) for 0 or when the count would pass the maximum.
  bool Release(uint32_t count);

 protected:
  bool IsReadyLocked(uint32_t threadId) const override;
  bool TakeLocked(const Waiter& waiter) override;

 private:
  uint32_t m_count;
  const uint32_t m_maximum;
};

// What the core keeps of each thread: the mutexes it owns, abandoned when it
// ends, and its control block (end event, suspension), whose end event is set
// when it ends.
struct ThreadRecord {
  ThreadRecord();
  ~ThreadRecord();
  // Abandons every mutex the thread still owns.
  void AbandonOwned();

  uint32_t threadId;
  std::vector<std::weak_ptr<MutexObject>> owned;
  std::shared_ptr<ThreadControl> control;
};

// The record of the calling thread.
ThreadRecord& CurrentThreadRecord();

// Named objects, known within the process by their name; events, mutexes and
// semaphores share one name space. The lookup and the creation of a new object
// happen under one lock, so two threads that create one name get one object.
// `make` is called to create the object when the name is unknown; the result
// is null only when `make` gives null.
std::shared_ptr<SyncObject> FindOrAddNamed(const std::string& name,
                                           const std::function<std::shared_ptr<SyncObject>()>& make);
// The living object of that name, or null.
std::shared_ptr<SyncObject> FindNamed(const std::string& name);

}  // namespace qv::sync
