/*
 * Declares the image queue that carries slots from a writer to a reader. A slot pointer can sit in
 * the free pool, the pending writes, the current write, the completed queue or the read list,
 * while the handle table maps a 32-bit number to it. The read lock, the read end and the read
 * getters come in two forms, one without a handle and one that names the slot by its handle. Slot
 * memory is reached through a QvMemoryManager pointer, with a default manager that the buffer
 * owns.
 */
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "QvErrorInterface.h"
#include "QvEvent.h"
#include "QvExport.h"
#include "QvGate.h"

class FrameBuffer;
class QvCurrentThread;
class QvMemoryManager;
class QvPerfMonitor;
class QvResultEvent;
class QvSimpleMemoryManager;
struct DriverSharedMemory;

// A queue of image slots between a writer, which has each image received into
// a slot, and a reader, which takes completed images, reads them and releases
// them. Slots are named by handles; every handle operation goes through the
// buffer's handle table, so a stale or foreign handle finds nothing.
class QV_EXPORT QvBuffer : public QvErrorInterface {
 public:
  // The three options are separate bits inside FLAG_MASK, so they combine with a bitwise or:
  // FLAG_NO_WAIT with FLAG_ERROR_IF_EMPTY is 3.
  static constexpr uint32_t FLAG_NO_WAIT = 1;
  static constexpr uint32_t FLAG_ERROR_IF_EMPTY = 2;
  static constexpr uint32_t FLAG_NO_DOUBLE_BUFFER = 4;
  static constexpr uint32_t FLAG_MASK = 0xFF;

  // The two kinds of waits: a reader that found nothing to read and no write
  // in progress, and a thread that needs the current write to end while
  // another one already waits on that write's completion event.
  enum WaitKind { WAIT_WRITE_START = 0, WAIT_WRITE_END = 1 };

  // The device's 32-bit status word of an image.
  union ImageStatus {
    // Must stay the first member: QvSharedMemory::GetImageStatus brace-initialises the union with
    // a 32-bit number, and that form fills the first member.
    uint32_t value;
    uint8_t bytes[4];
  };
  static_assert(sizeof(ImageStatus) == 4, "ImageStatus is 32 bits");

  // Settings() returns this by value, so a caller's copy does not follow later changes of the
  // queue.
  struct QueueSettings {
    uint32_t queueSize = 1;
    uint32_t pendingWriteLimit = 3;
    bool queueMode = false;
  };

  explicit QvBuffer(uint32_t capacity);
  // Defined out of line because QvSimpleMemoryManager is only forward-declared here, and the
  // unique_ptr needs the complete type to delete it.
  ~QvBuffer() override;
  // The containers hold raw slot pointers, so a copy would share its slots with the original.
  QvBuffer(const QvBuffer&) = delete;
  QvBuffer& operator=(const QvBuffer&) = delete;

  virtual uint32_t GetCapacity() const;
  virtual uint32_t SetCapacity(uint32_t capacity);
  virtual ImageStatus GetReadImageStatus() const;
  virtual uint8_t GetReadSubChannelID() const;
  virtual uint32_t GetReadTimestamp() const;
  virtual uint32_t GetReadSize() const;
  virtual uint32_t GetReadImageID() const;
  virtual uint32_t GetReadExpectedResendCount() const;
  virtual uint32_t GetReadIgnoredPacketCount() const;
  virtual uint32_t GetReadLostPacketCount() const;
  virtual uint32_t GetReadResendRequestCount() const;
  virtual uint32_t GetReadStartPacketCount() const;
  virtual uint32_t GetReadUnexpectedResendCount() const;
  virtual uint32_t GetWriteSize(uint32_t handle) const;
  virtual void SetWriteSize(uint32_t handle, uint32_t size);
  virtual uint32_t GetWriteImageID(uint32_t handle) const;
  virtual uint32_t SetMemoryManager(QvMemoryManager& manager);
  virtual uint32_t ResetMemoryManager();
  virtual const QvMemoryManager& GetMemoryManager() const;
  virtual uint32_t LockForRead(void** data, uint32_t* size, uint32_t flags);
  // The handle given back names the slot for GetSharedMemory, SetWriteSize and SignalWriteEnd.
  // QvHighMemoryManager::Rescue shows the order: lock, fill the record, then signal the end.
  virtual uint32_t LockForWrite(void** data, QvResultEvent** event, uint32_t* handle, uint32_t flags,
                                QvPerfMonitor* monitor);
  virtual void SignalReadEnd();
  virtual void SignalWriteEnd(uint32_t handle);
  virtual void AbortRead();
  virtual void AbortWrite();
  virtual void Wait();
  virtual DriverSharedMemory* GetSharedMemory(uint32_t handle);

  // Unlike the virtual form, this one also gives out the handle that SignalReadEnd and the getters
  // below take. A derived class that overrides a virtual form hides the overloads of that name
  // unless it adds a using declaration.
  uint32_t LockForRead(void** data, uint32_t* size, uint32_t* handle, uint32_t flags);
  void SignalReadEnd(uint32_t handle);

  ImageStatus GetReadImageStatus(uint32_t handle) const;
  uint8_t GetReadSubChannelID(uint32_t handle) const;
  uint32_t GetReadTimestamp(uint32_t handle) const;
  uint32_t GetReadSize(uint32_t handle) const;
  uint32_t GetReadImageID(uint32_t handle) const;
  uint32_t GetReadExpectedResendCount(uint32_t handle) const;
  uint32_t GetReadIgnoredPacketCount(uint32_t handle) const;
  uint32_t GetReadLostPacketCount(uint32_t handle) const;
  uint32_t GetReadResendRequestCount(uint32_t handle) const;
  uint32_t GetReadStartPacketCount(uint32_t handle) const;
  uint32_t GetReadUnexpectedResendCount(uint32_t handle) const;

  uint32_t SetQueueSize(uint32_t size);
  uint32_t GetQueueSize() const;
  uint32_t GetQueueItemCount() const;
  void ClearQueue();
  void SetQueueMode(bool dropNew);
  bool GetQueueMode() const;

 private:
  using Field = uint32_t DriverSharedMemory::*;

  FrameBuffer* FindSlot(uint32_t handle) const;
  FrameBuffer* NewestRead() const;
  // Field is a pointer to a uint32_t member of the record, so one function can serve many getters;
  // a member of another type does not fit.
  uint32_t ReadField(const FrameBuffer* slot, Field field) const;
  uint32_t ReadFieldOfNewest(Field field) const;
  uint32_t ReadFieldOfHandle(uint32_t handle, Field field) const;

  QueueSettings Settings() const;
  FrameBuffer* GetFreeSlot();
  void ToFreePool(FrameBuffer* slot);
  void DeleteSlot(FrameBuffer* slot);
  void DeleteIdleSlots();
  uint32_t PrepareWrite(FrameBuffer* slot);
  uint32_t WaitForKind(WaitKind kind);
  void WakeKind(WaitKind kind, uint32_t result);
  void AbortKind(WaitKind kind);
  uint32_t WaitWriteEnd();
  void EndAllWrites();
  void ReleaseRead(FrameBuffer* slot);
  uint32_t LockForReadUnderGate(FrameBuffer*& taken, uint32_t flags);

  uint32_t m_capacity;
  std::deque<FrameBuffer*> m_completed;
  std::deque<FrameBuffer*> m_pendingWrites;
  std::deque<QvPerfMonitor*> m_pendingMonitors;
  std::list<FrameBuffer*> m_readList;
  FrameBuffer* m_currentWrite = nullptr;
  QvPerfMonitor* m_currentMonitor = nullptr;
  std::vector<FrameBuffer*> m_freePool;
  // Two elements, as many as WaitKind has values; a new kind needs longer arrays here, in
  // m_waiters and in m_wakeResults.
  uint32_t m_abortCounters[2] = {0, 0};
  bool m_eventWaiter = false;
  QvCurrentThread* m_waiters[2] = {nullptr, nullptr};
  uint32_t m_wakeResults[2] = {0, 0};
  // Mutable, so that const getters can take the gate too.
  mutable QvGate m_gate;
  QvEvent m_readLock;
  // Declared before m_defaultManager and so initialised before it: an initialiser list must not
  // take this pointer from the unique_ptr.
  QvMemoryManager* m_memoryManager;
  std::unique_ptr<QvSimpleMemoryManager> m_defaultManager;
  std::unordered_map<uint32_t, FrameBuffer*> m_slots;  // handle table
  uint32_t m_nextHandle = 1;
};
