/*
 * Passes images from a writer to readers through slots that are used again. LockForWrite hands out
 * a slot, which becomes the current write or queues behind it; the writer signals the slot's
 * event, and a thread in WaitWriteEnd then moves the slot to the completed queue. LockForRead
 * takes it from there to the read list, and SignalReadEnd returns it to the free pool. The gate
 * guards these lists and is left only while a thread waits, so state has to be looked at again
 * after a wait. The read lock, where needed, is taken before the gate.
 */
#include "QvBuffer.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <new>

#include "DriverSharedMemory.h"
#include "FrameBuffer.h"
#include "QvCurrentThread.h"
#include "QvGateHold.h"
#include "QvPerfMonitor.h"
#include "QvResultCode.h"
#include "QvResultEvent.h"
#include "QvSimpleMemoryManager.h"
#include "QvThread.h"

namespace {

constexpr const char* kModule = "QvBuffer";

// The queue settings of every buffer, kept outside the objects and keyed by
// the buffer's identity.
std::mutex& SettingsMutex() {
  // WaitWriteEnd locks this while it holds the gate, so the gate must not be entered with this
  // mutex locked.
  static std::mutex mutex;
  return mutex;
}
std::map<const QvBuffer*, QvBuffer::QueueSettings>& SettingsTable() {
  static std::map<const QvBuffer*, QvBuffer::QueueSettings> table;
  return table;
}

// The read lock: an automatic-reset event that starts signalled.
class ReadLockHold {
 public:
  // To be made before the gate is entered: the holder may be waiting with the gate left and needs
  // it again to finish, so waiting here inside the gate would block both.
  explicit ReadLockHold(QvEvent& lock) : m_lock(lock) { m_lock.WaitUntilSignaled(); }
  ~ReadLockHold() { m_lock.Signal(); }
  ReadLockHold(const ReadLockHold&) = delete;
  ReadLockHold& operator=(const ReadLockHold&) = delete;

 private:
  QvEvent& m_lock;
};

}  // namespace

QvBuffer::QvBuffer(uint32_t capacity)
    : m_capacity(capacity), m_readLock(false, true), m_defaultManager(new QvSimpleMemoryManager(16)) {
  m_memoryManager = m_defaultManager.get();
  std::lock_guard<std::mutex> lock(SettingsMutex());
  SettingsTable()[this] = QueueSettings{};
}

// Ends the writes, wakes suspended threads, then deletes the slots of every list. A manager set
// from outside must still exist, since slots on the read list are unlocked through it. The
// settings go last, as WaitWriteEnd still reads them.
QvBuffer::~QvBuffer() {
  {
    QvGateHold hold(m_gate);
    while (m_currentWrite) {
      // A write still in progress is completed as if it had succeeded.
      m_currentMonitor = nullptr;
      m_currentWrite->completionEvent.Signal(QV_RESULT_OK);
      WaitWriteEnd();
    }
    AbortKind(WAIT_WRITE_START);
    AbortKind(WAIT_WRITE_END);
    while (!m_completed.empty()) {
      DeleteSlot(m_completed.front());
      m_completed.pop_front();
    }
    for (FrameBuffer* slot : m_readList) {
      slot->manager->Unlock(slot->data, false, nullptr);
      DeleteSlot(slot);
    }
    m_readList.clear();
    for (FrameBuffer* slot : m_freePool) DeleteSlot(slot);
    m_freePool.clear();
  }
  m_defaultManager.reset();
  std::lock_guard<std::mutex> lock(SettingsMutex());
  SettingsTable().erase(this);
}

// ---------------------------------------------------------------------------
// Queue settings

QvBuffer::QueueSettings QvBuffer::Settings() const {
  std::lock_guard<std::mutex> lock(SettingsMutex());
  auto it = SettingsTable().find(this);
  return it == SettingsTable().end() ? QueueSettings{} : it->second;
}

// Does not trim the queue itself; the next completed write does. With 3 images queued and a new
// size of 1, in the mode that drops old images, WaitWriteEnd frees all 3 and queues the new one.
uint32_t QvBuffer::SetQueueSize(uint32_t size) {
  if (size == 0) return SetErrorInfo("Queue size must be at least 1", QV_RESULT_INVALID_ARGUMENT, kModule, __LINE__, 0);
  std::lock_guard<std::mutex> lock(SettingsMutex());
  SettingsTable()[this].queueSize = size;
  return QV_RESULT_OK;
}

uint32_t QvBuffer::GetQueueSize() const { return Settings().queueSize; }

// With true, a finished image that finds the queue full is dropped with QV_RESULT_OVERFLOW; with
// false, the oldest queued images make room for it.
void QvBuffer::SetQueueMode(bool dropNew) {
  std::lock_guard<std::mutex> lock(SettingsMutex());
  SettingsTable()[this].queueMode = dropNew;
}

bool QvBuffer::GetQueueMode() const { return Settings().queueMode; }

// Counts only images that WaitWriteEnd has moved over: a write that is signalled but that no
// thread has waited for is still the current write.
uint32_t QvBuffer::GetQueueItemCount() const {
  QvGateHold hold(m_gate);
  return static_cast<uint32_t>(m_completed.size());
}

void QvBuffer::ClearQueue() {
  QvGateHold hold(m_gate);
  while (!m_completed.empty()) {
    ToFreePool(m_completed.front());
    m_completed.pop_front();
  }
}

// ---------------------------------------------------------------------------
// Slots

FrameBuffer* QvBuffer::GetFreeSlot() {
  if (!m_freePool.empty()) {
    FrameBuffer* slot = m_freePool.back();
    m_freePool.pop_back();
    return slot;
  }
  // Handles are unique among living slots and never 0. After 4294967295 the number wraps to 0,
  // which the loop skips along with handles still in m_slots.
  uint32_t handle = m_nextHandle;
  while (handle == 0 || m_slots.count(handle)) ++handle;
  FrameBuffer* slot = new (std::nothrow) FrameBuffer(m_capacity, m_memoryManager, handle);
  if (!slot) throw QvErrorInfo("Not enough memory", QV_RESULT_NOT_ENOUGH_MEMORY, kModule, __LINE__, 0);
  m_nextHandle = handle + 1;
  m_slots[handle] = slot;
  return slot;
}

// May delete the slot, so callers must not touch it afterwards. A pooled slot stays in m_slots,
// and its handle is still found.
void QvBuffer::ToFreePool(FrameBuffer* slot) {
  // A slot made for another capacity or another manager is not used again.
  if (slot->size != m_capacity || slot->manager != m_memoryManager) {
    DeleteSlot(slot);
    return;
  }
  m_freePool.push_back(slot);
}

void QvBuffer::DeleteSlot(FrameBuffer* slot) {
  m_slots.erase(slot->handle);
  delete slot;
}

// Slots on the read list stay. If their capacity or manager is out of date, ToFreePool deletes
// them when the reader gives them back.
void QvBuffer::DeleteIdleSlots() {
  while (!m_completed.empty()) {
    DeleteSlot(m_completed.front());
    m_completed.pop_front();
  }
  for (FrameBuffer* slot : m_freePool) DeleteSlot(slot);
  m_freePool.clear();
}

FrameBuffer* QvBuffer::FindSlot(uint32_t handle) const {
  auto it = m_slots.find(handle);
  return it == m_slots.end() ? nullptr : it->second;
}

FrameBuffer* QvBuffer::NewestRead() const { return m_readList.empty() ? nullptr : m_readList.back(); }

// ---------------------------------------------------------------------------
// Waiting and waking

uint32_t QvBuffer::WaitForKind(WaitKind kind) {
  // Entered and left with the gate held. Suspends the calling thread until WakeKind resumes it and
  // returns the result left there, or QV_RESULT_ABORTED if the abort count moved meanwhile.
  std::unique_ptr<QvCurrentThread> self;
  try {
    self.reset(new QvCurrentThread());
  } catch (...) {
  }
  if (!self || self->GetErrorInfo(nullptr) != 0) {
    return SetErrorInfo("Cannot suspend a worker thread", QV_RESULT_THREAD_ERROR, kModule, __LINE__, 0);
  }
  // Both steps come before the gate is left, so that a wake or an abort that arrives before the
  // thread has suspended itself is not missed.
  m_waiters[kind] = self.get();
  uint32_t aborts = m_abortCounters[kind];
  m_gate.Leave();
  self->SuspendThread();
  m_gate.Enter();
  // self ends with this method, so no pointer to it may stay behind.
  if (m_waiters[kind] == self.get()) m_waiters[kind] = nullptr;
  if (m_abortCounters[kind] != aborts) {
    return SetErrorInfo("Operation aborted", QV_RESULT_ABORTED, kModule, __LINE__, 0);
  }
  return m_wakeResults[kind];
}

// The gate, held by the caller, keeps the waiter's object alive: the waiter must enter it again
// before it can return. Without a waiter nothing is stored, so a wake is not remembered for a
// later wait.
void QvBuffer::WakeKind(WaitKind kind, uint32_t result) {
  QvCurrentThread* waiter = m_waiters[kind];
  if (!waiter) return;
  m_waiters[kind] = nullptr;
  m_wakeResults[kind] = result;
  // The waiter may not have suspended itself yet.
  while (waiter->ResumeThread() != 0) QvThread::Sleep(1);
}

void QvBuffer::AbortKind(WaitKind kind) {
  ++m_abortCounters[kind];
  WakeKind(kind, QV_RESULT_ABORTED);
}

// A reader may be suspended for either kind: until a write starts, or until the current one ends
// while another thread waits on its event.
void QvBuffer::AbortRead() {
  QvGateHold hold(m_gate);
  AbortKind(WAIT_WRITE_START);
  AbortKind(WAIT_WRITE_END);
}

void QvBuffer::AbortWrite() {
  QvGateHold hold(m_gate);
  AbortKind(WAIT_WRITE_END);
}

// ---------------------------------------------------------------------------
// Writing

uint32_t QvBuffer::PrepareWrite(FrameBuffer* slot) {
  if (slot->memoryHeld) {
    uint32_t rc = slot->manager->Release(slot->data, slot->size);
    if (rc) return SetErrorInfo("Could not release memory", rc, kModule, __LINE__, 0);
  }
  // Cleared before acquiring, so that after a failure below the slot counts as empty and its
  // memory is not released twice.
  slot->memoryHeld = false;
  uint32_t rc = slot->manager->Acquire(slot->data, slot->size);
  if (rc) return SetErrorInfo("Not enough memory", rc, kModule, __LINE__, 0);
  rc = slot->manager->Lock(slot->data, true, nullptr);
  if (rc) {
    slot->manager->Release(slot->data, slot->size);
    return SetErrorInfo("Memory manager failure", rc, kModule, __LINE__, 0);
  }
  slot->memoryHeld = true;
  // A new image: nothing of the slot's previous image may speak for it.
  ClearDriverSharedMemory(slot->record);
  // A signal left from earlier use would end this write at once.
  slot->completionEvent.Reset();
  return QV_RESULT_OK;
}

uint32_t QvBuffer::LockForWrite(void** data, QvResultEvent** event, uint32_t* handle, uint32_t flags,
                                QvPerfMonitor* monitor) {
  try {
    QvGateHold hold(m_gate);
    if (!data || !event || !handle) {
      return SetErrorInfo("Invalid argument", QV_RESULT_INVALID_ARGUMENT, kModule, __LINE__, 0);
    }
    FrameBuffer* slot = nullptr;
    bool pending = false;
    if (!(flags & FLAG_NO_DOUBLE_BUFFER)) {
      if (!m_currentWrite) {
        slot = GetFreeSlot();
        m_currentWrite = slot;
        m_currentMonitor = monitor;
      } else {
        // With a limit of 1, one current and one pending write, this waits for the current one;
        // the pending one moves up and the new slot is queued behind it. The result is ignored: a
        // failed earlier image does not stop a new one.
        if (m_pendingWrites.size() >= Settings().pendingWriteLimit) WaitWriteEnd();
        slot = GetFreeSlot();
        // Checked again because the wait may have ended the last write, as it can with a limit of
        // 0.
        if (!m_currentWrite) {
          m_currentWrite = slot;
          m_currentMonitor = monitor;
        } else {
          m_pendingWrites.push_back(slot);
          m_pendingMonitors.push_back(monitor);
          pending = true;
        }
      }
    } else {
      while (m_currentWrite) WaitWriteEnd();
      // Without double buffering no image may be locked for reading, and the oldest completed
      // image, though unread, gives up its slot.
      if (!m_readList.empty()) {
        return SetErrorInfo("Cannot write and read at same time", QV_RESULT_STATE_ERROR, kModule, __LINE__, 0);
      }
      if (!m_completed.empty()) {
        slot = m_completed.front();
        m_completed.pop_front();
      } else {
        slot = GetFreeSlot();
      }
      m_currentWrite = slot;
      m_currentMonitor = monitor;
    }
    // The woken reader cannot go on until the gate is left. If PrepareWrite fails for the only
    // write, it finds none in progress and reports no data.
    WakeKind(WAIT_WRITE_START, QV_RESULT_OK);

    uint32_t rc = PrepareWrite(slot);
    if (rc) {
      // The slot never reaches a reception: it goes back unused.
      if (pending) {
        m_pendingWrites.pop_back();
        m_pendingMonitors.pop_back();
      } else {
        m_currentWrite = nullptr;
        m_currentMonitor = nullptr;
        if (!m_pendingWrites.empty()) {
          m_currentWrite = m_pendingWrites.front();
          m_currentMonitor = m_pendingMonitors.front();
          m_pendingWrites.pop_front();
          m_pendingMonitors.pop_front();
        }
      }
      ToFreePool(slot);
      return rc;
    }
    *data = slot->data;
    *event = &slot->completionEvent;
    *handle = slot->handle;
    return QV_RESULT_OK;
  } catch (const QvErrorInfo& info) {
    return SetErrorInfo(info);
  } catch (...) {
    return SetErrorInfo("Unexpected exception", QV_RESULT_UNEXPECTED_EXCEPTION, kModule, __LINE__, 0);
  }
}

// Only signals: the slot stays the current or a pending write until a thread goes through
// WaitWriteEnd.
void QvBuffer::SignalWriteEnd(uint32_t handle) {
  QvGateHold hold(m_gate);
  if (FrameBuffer* slot = FindSlot(handle)) slot->completionEvent.Signal(QV_RESULT_OK);
}

// Needs the gate held. Ends the current write and moves the next pending one up. One thread at a
// time waits on the slot's event and does this work; the others are suspended until it wakes them.
uint32_t QvBuffer::WaitWriteEnd() {
  if (!m_currentWrite) return QV_RESULT_OK;
  if (m_eventWaiter) return WaitForKind(WAIT_WRITE_END);

  FrameBuffer* slot = m_currentWrite;
  QvPerfMonitor* monitor = m_currentMonitor;
  m_eventWaiter = true;
  m_gate.Leave();
  uint32_t r = slot->completionEvent.WaitUntilSignaled();
  m_gate.Enter();
  m_eventWaiter = false;
  // The destructor may have forgotten the monitor meanwhile.
  if (m_currentWrite == slot) monitor = m_currentMonitor;

  // Looked up after the wait, since LockForWrite may have queued more writes while the gate was
  // left.
  FrameBuffer* next = nullptr;
  QvPerfMonitor* nextMonitor = nullptr;
  if (!m_pendingWrites.empty()) {
    next = m_pendingWrites.front();
    nextMonitor = m_pendingMonitors.front();
    m_pendingWrites.pop_front();
    m_pendingMonitors.pop_front();
  }
  // A woken thread gets the event's result, not the record's status or an overflow. It goes on
  // only once the gate is left, when the queue is up to date.
  WakeKind(WAIT_WRITE_END, r);
  slot->manager->Unlock(slot->data, true, &slot->record);
  m_currentWrite = next;
  m_currentMonitor = nextMonitor;

  if (r != 0) {
    // A status in the record takes precedence over the event's result.
    if (slot->record.status != 0) r = slot->record.status;
    ToFreePool(slot);
    if (monitor && r != QV_RESULT_ABORTED) monitor->AddImage(false);
    return SetErrorInfo("Buffer completed with error.  See the result code.", r, kModule, __LINE__, 0);
  }
  ClearErrorInfo();
  QueueSettings settings = Settings();
  if (m_completed.size() >= settings.queueSize) {
    if (settings.queueMode) {
      ToFreePool(slot);
      if (monitor) monitor->AddImage(true);
      return SetErrorInfo("Buffer's queue is already full, new buffer will be dropped!", QV_RESULT_OVERFLOW, kModule,
                          __LINE__, 0);
    }
    // With a size of 2 and 2 images waiting, the oldest goes and the new one joins the other.
    while (!m_completed.empty() && m_completed.size() >= settings.queueSize) {
      ToFreePool(m_completed.front());
      m_completed.pop_front();
    }
  }
  m_completed.push_back(slot);
  if (monitor) monitor->AddImage(true);
  return QV_RESULT_OK;
}

// Ignores errors of single writes. Writes that start while a wait leaves the gate are waited for
// too.
void QvBuffer::EndAllWrites() {
  while (m_currentWrite) WaitWriteEnd();
}

void QvBuffer::Wait() {
  try {
    QvGateHold hold(m_gate);
    EndAllWrites();
  } catch (const QvErrorInfo& info) {
    SetErrorInfo(info);
  } catch (...) {
    SetErrorInfo("Unexpected exception", QV_RESULT_UNEXPECTED_EXCEPTION, kModule, __LINE__, 0);
  }
}

// ---------------------------------------------------------------------------
// Reading

uint32_t QvBuffer::LockForRead(void** data, uint32_t* size, uint32_t flags) {
  uint32_t handle = 0;
  return LockForRead(data, size, &handle, flags);
}

// Without FLAG_NO_WAIT, queued images are discarded and the caller gets one from the write in
// progress or the next to start. With it, the oldest queued image is taken, but an empty queue
// still leads to a wait.
uint32_t QvBuffer::LockForReadUnderGate(FrameBuffer*& taken, uint32_t flags) {
  taken = nullptr;
  if (!((flags & FLAG_NO_WAIT) && !m_completed.empty())) {
    bool writing = m_currentWrite != nullptr;
    while (!m_completed.empty()) {
      ToFreePool(m_completed.front());
      m_completed.pop_front();
    }
    if (!writing) {
      // Counts only when no write is in progress; a current write is waited for.
      if (flags & FLAG_ERROR_IF_EMPTY) {
        return SetErrorInfo("No available data", QV_RESULT_NO_AVAILABLE_DATA, kModule, __LINE__, 0);
      }
      uint32_t r = WaitForKind(WAIT_WRITE_START);
      if (r) return r;
    }
    // The write that woke this thread may be gone already: it failed to prepare, or another thread
    // ended it and queued its image.
    if (m_currentWrite) {
      uint32_t r = WaitWriteEnd();
      if (r) return r;
    }
    if (m_completed.empty()) {
      return SetErrorInfo("No available data", QV_RESULT_NO_AVAILABLE_DATA, kModule, __LINE__, 0);
    }
  }
  taken = m_completed.front();
  m_completed.pop_front();
  m_readList.push_back(taken);
  return QV_RESULT_OK;
}

uint32_t QvBuffer::LockForRead(void** data, uint32_t* size, uint32_t* handle, uint32_t flags) {
  try {
    // Held only during this call, so several images can be locked at the same time, but only one
    // caller at a time waits for one.
    ReadLockHold readLock(m_readLock);
    QvGateHold hold(m_gate);
    FrameBuffer* slot = nullptr;
    uint32_t r = LockForReadUnderGate(slot, flags);
    if (r) return r;
    if (!slot->memoryHeld) {
      r = SetErrorInfo("Cannot convert from writing format to reading format", QV_RESULT_UNSUPPORTED_CONVERSION,
                       kModule, __LINE__, 0);
    } else if (uint32_t rc = slot->manager->Lock(slot->data, false, &slot->record)) {
      r = SetErrorInfo("Memory manager failure", rc, kModule, __LINE__, 0);
    }
    if (r) {
      ReleaseRead(slot);
      return r;
    }
    if (data) *data = slot->data;
    if (size) *size = LoadRecordSize(slot->record);
    if (handle) *handle = slot->handle;
    return QV_RESULT_OK;
  } catch (const QvErrorInfo& info) {
    return SetErrorInfo(info);
  } catch (...) {
    return SetErrorInfo("Unexpected exception", QV_RESULT_UNEXPECTED_EXCEPTION, kModule, __LINE__, 0);
  }
}

// ToFreePool comes last because it may delete the slot, which the steps before it use.
void QvBuffer::ReleaseRead(FrameBuffer* slot) {
  slot->manager->Unlock(slot->data, false, nullptr);
  m_readList.remove(slot);
  ToFreePool(slot);
}

// Gives back the image locked longest ago, whereas the getters without a handle look at the
// newest: with images 1 and 2 locked, this frees 1 and they still describe 2.
void QvBuffer::SignalReadEnd() {
  QvGateHold hold(m_gate);
  if (!m_readList.empty()) ReleaseRead(m_readList.front());
}

// FindSlot also finds slots that are free or being written, so anything not on the read list is
// ignored.
void QvBuffer::SignalReadEnd(uint32_t handle) {
  QvGateHold hold(m_gate);
  FrameBuffer* slot = FindSlot(handle);
  if (slot && std::find(m_readList.begin(), m_readList.end(), slot) != m_readList.end()) ReleaseRead(slot);
}

// ---------------------------------------------------------------------------
// Capacity and memory manager

uint32_t QvBuffer::GetCapacity() const {
  QvGateHold hold(m_gate);
  return m_capacity;
}

uint32_t QvBuffer::SetCapacity(uint32_t capacity) {
  try {
    {
      QvGateHold hold(m_gate);
      // Answered under the gate alone, so an unchanged capacity does not wait for a reader that
      // holds the read lock.
      if (capacity == m_capacity) return QV_RESULT_OK;
    }
    ReadLockHold readLock(m_readLock);
    QvGateHold hold(m_gate);
    // Set before the writes end, so that ToFreePool deletes slots of the old size from here on.
    // After a change from 1000 to 2000, a slot of 1000 being read goes when its reader gives it
    // back.
    m_capacity = capacity;
    EndAllWrites();
    DeleteIdleSlots();
    return QV_RESULT_OK;
  } catch (const QvErrorInfo& info) {
    return SetErrorInfo(info);
  } catch (...) {
    return SetErrorInfo("Unexpected exception", QV_RESULT_UNEXPECTED_EXCEPTION, kModule, __LINE__, 0);
  }
}

// The manager is not owned. Slots keep the manager they were made with, so the former one must
// exist until the last image locked for reading has been given back. Completed images not yet read
// are lost.
uint32_t QvBuffer::SetMemoryManager(QvMemoryManager& manager) {
  try {
    ReadLockHold readLock(m_readLock);
    QvGateHold hold(m_gate);
    m_memoryManager = &manager;
    EndAllWrites();
    DeleteIdleSlots();
    manager.Flush();
    return QV_RESULT_OK;
  } catch (const QvErrorInfo& info) {
    return SetErrorInfo(info);
  } catch (...) {
    return SetErrorInfo("Unexpected exception", QV_RESULT_UNEXPECTED_EXCEPTION, kModule, __LINE__, 0);
  }
}

uint32_t QvBuffer::ResetMemoryManager() { return SetMemoryManager(*m_defaultManager); }

const QvMemoryManager& QvBuffer::GetMemoryManager() const {
  QvGateHold hold(m_gate);
  return *m_memoryManager;
}

// ---------------------------------------------------------------------------
// Per-slot fields

uint32_t QvBuffer::ReadField(const FrameBuffer* slot, Field field) const {
  // 0 means either no slot or a field that is 0; callers cannot tell which.
  if (!slot) return 0;
  if (field == &DriverSharedMemory::size) return LoadRecordSize(slot->record);
  return slot->record.*field;
}

uint32_t QvBuffer::ReadFieldOfNewest(Field field) const {
  QvGateHold hold(m_gate);
  return ReadField(NewestRead(), field);
}

// Takes a slot in any state, so the read and write getters share it.
uint32_t QvBuffer::ReadFieldOfHandle(uint32_t handle, Field field) const {
  QvGateHold hold(m_gate);
  return ReadField(FindSlot(handle), field);
}

QvBuffer::ImageStatus QvBuffer::GetReadImageStatus() const {
  return ImageStatus{ReadFieldOfNewest(&DriverSharedMemory::imageStatus)};
}
uint8_t QvBuffer::GetReadSubChannelID() const {
  QvGateHold hold(m_gate);
  const FrameBuffer* slot = NewestRead();
  return slot ? slot->record.subChannelId : 0;
}
uint32_t QvBuffer::GetReadTimestamp() const { return ReadFieldOfNewest(&DriverSharedMemory::timestamp); }
uint32_t QvBuffer::GetReadSize() const { return ReadFieldOfNewest(&DriverSharedMemory::size); }
uint32_t QvBuffer::GetReadImageID() const { return ReadFieldOfNewest(&DriverSharedMemory::imageId); }
uint32_t QvBuffer::GetReadExpectedResendCount() const {
  return ReadFieldOfNewest(&DriverSharedMemory::expectedResendCount);
}
uint32_t QvBuffer::GetReadIgnoredPacketCount() const {
  return ReadFieldOfNewest(&DriverSharedMemory::ignoredPacketCount);
}
uint32_t QvBuffer::GetReadLostPacketCount() const { return ReadFieldOfNewest(&DriverSharedMemory::lostPacketCount); }
uint32_t QvBuffer::GetReadResendRequestCount() const {
  return ReadFieldOfNewest(&DriverSharedMemory::resendRequestCount);
}
uint32_t QvBuffer::GetReadStartPacketCount() const { return ReadFieldOfNewest(&DriverSharedMemory::startPacketCount); }
uint32_t QvBuffer::GetReadUnexpectedResendCount() const {
  return ReadFieldOfNewest(&DriverSharedMemory::unexpectedResendCount);
}

QvBuffer::ImageStatus QvBuffer::GetReadImageStatus(uint32_t handle) const {
  return ImageStatus{ReadFieldOfHandle(handle, &DriverSharedMemory::imageStatus)};
}
uint8_t QvBuffer::GetReadSubChannelID(uint32_t handle) const {
  QvGateHold hold(m_gate);
  const FrameBuffer* slot = FindSlot(handle);
  return slot ? slot->record.subChannelId : 0;
}
uint32_t QvBuffer::GetReadTimestamp(uint32_t handle) const {
  return ReadFieldOfHandle(handle, &DriverSharedMemory::timestamp);
}
uint32_t QvBuffer::GetReadSize(uint32_t handle) const { return ReadFieldOfHandle(handle, &DriverSharedMemory::size); }
uint32_t QvBuffer::GetReadImageID(uint32_t handle) const {
  return ReadFieldOfHandle(handle, &DriverSharedMemory::imageId);
}
uint32_t QvBuffer::GetReadExpectedResendCount(uint32_t handle) const {
  return ReadFieldOfHandle(handle, &DriverSharedMemory::expectedResendCount);
}
uint32_t QvBuffer::GetReadIgnoredPacketCount(uint32_t handle) const {
  return ReadFieldOfHandle(handle, &DriverSharedMemory::ignoredPacketCount);
}
uint32_t QvBuffer::GetReadLostPacketCount(uint32_t handle) const {
  return ReadFieldOfHandle(handle, &DriverSharedMemory::lostPacketCount);
}
uint32_t QvBuffer::GetReadResendRequestCount(uint32_t handle) const {
  return ReadFieldOfHandle(handle, &DriverSharedMemory::resendRequestCount);
}
uint32_t QvBuffer::GetReadStartPacketCount(uint32_t handle) const {
  return ReadFieldOfHandle(handle, &DriverSharedMemory::startPacketCount);
}
uint32_t QvBuffer::GetReadUnexpectedResendCount(uint32_t handle) const {
  return ReadFieldOfHandle(handle, &DriverSharedMemory::unexpectedResendCount);
}

uint32_t QvBuffer::GetWriteSize(uint32_t handle) const { return ReadFieldOfHandle(handle, &DriverSharedMemory::size); }

void QvBuffer::SetWriteSize(uint32_t handle, uint32_t size) {
  QvGateHold hold(m_gate);
  if (FrameBuffer* slot = FindSlot(handle)) slot->SetSize(size);
}

uint32_t QvBuffer::GetWriteImageID(uint32_t handle) const {
  return ReadFieldOfHandle(handle, &DriverSharedMemory::imageId);
}

// The pointer leads into the slot and is used outside the gate: it is valid until the slot is
// deleted, and the slot's next PrepareWrite clears the record.
DriverSharedMemory* QvBuffer::GetSharedMemory(uint32_t handle) {
  QvGateHold hold(m_gate);
  FrameBuffer* slot = FindSlot(handle);
  return slot ? &slot->record : nullptr;
}
