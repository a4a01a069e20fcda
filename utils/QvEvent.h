#pragma once

// An event: automatic or manual reset, signalled, reset or pulsed. An event
// made by the unnamed constructor also owns the record of an asynchronous
// operation (QvOverlapped): GetOverlapped binds a file to the event and hands
// out the record; the side that runs the operation completes it with
// QvEvent::CompleteOverlapped, which sets the event; a wait that ends while
// a file is bound collects the operation's status into errno. Named events
// are known by their name within the process.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "QvExport.h"
#include "QvSynchro.h"

// The record of one asynchronous operation on a bound file.
struct QvOverlapped {
  uint32_t Status;            // the operation's system error, 0 when it succeeded
  uint32_t BytesTransferred;  // bytes read or written
  uint64_t Offset;            // file position of a read or write
  void* Event;                // the handle of the event the record belongs to
  bool Completed;             // set by QvEvent::CompleteOverlapped
};

class QV_EXPORT QvEvent : public QvSynchro {
 public:
  QvEvent(bool manualReset, bool initialState);
  // Creates the named event, or opens it when it exists already.
  QvEvent(const std::string& name, bool manualReset, bool initialState);
  // Opens an existing named event.
  explicit QvEvent(const std::string& name);
  ~QvEvent() override;

  using QvSynchro::WaitUntilSignaled;
  uint32_t WaitUntilSignaled(uint32_t milliseconds) override;
  uint32_t WaitUntilSignaled() override;

  // Resets the event, binds `file` and returns the zeroed record (null for a
  // named event, which has none).
  virtual void* GetOverlapped(void* file);
  virtual uint32_t Lock();
  virtual uint32_t Unlock();
  virtual uint32_t Reset();
  virtual uint32_t Signal();
  virtual uint32_t Pulse();
  virtual uint32_t Enter();
  virtual uint32_t Leave();

  // True when the event is signalled; an automatic-reset event keeps its
  // signal. Otherwise false, with the time-out stored.
  bool IsSignaled();

  // Completes the operation of a record handed out by GetOverlapped: stores
  // its status and byte count and sets the record's event.
  static void CompleteOverlapped(void* overlapped, uint32_t status, uint32_t bytesTransferred);

 protected:
  bool IsBound() const { return m_boundFile.load() != nullptr; }

 private:
  void CollectOverlapped();

  std::atomic<void*> m_boundFile{nullptr};
  std::unique_ptr<QvOverlapped> m_overlapped;
};
