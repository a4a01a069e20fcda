/*
 * Implements the event on a shared EventObject and ties it to asynchronous operations.
 * GetOverlapped resets the event, clears the record and binds a file; CompleteOverlapped fills the
 * record and sets the event; a successful wait with the file still bound then copies the status to
 * errno. Reset, Signal and Pulse drop the binding, so a later wait collects nothing. They report
 * an empty handle, left by a failed constructor, as QV_RESULT_CONSTRUCTOR_FAILED.
 */
#include "QvEvent.h"

#include <cerrno>
#include <condition_variable>
#include <new>

#include "QvResultCode.h"
#include "SyncObject.h"
#include "SyncText.h"

namespace {

// Woken when any asynchronous operation completes (with the core mutex).
std::condition_variable& CompletionSignal() {
  // Allocated once and not deleted, so a thread still waiting at process exit does not use a
  // destroyed object.
  static auto* signal = new std::condition_variable;
  return *signal;
}

qv::sync::EventObject* EventOf(const std::shared_ptr<qv::sync::SyncObject>& handle) {
  return static_cast<qv::sync::EventObject*>(handle.get());
}

}  // namespace

QvEvent::QvEvent(bool manualReset, bool initialState) {
  m_handle = std::make_shared<qv::sync::EventObject>(manualReset, initialState);
  m_overlapped.reset(new (std::nothrow) QvOverlapped{});
  // The handle is already set, so the event still works without a record; GetOverlapped then
  // returns null.
  if (!m_overlapped) {
    SetErrorInfo("Cannot allocate overlapped structure", QV_RESULT_NOT_ENOUGH_MEMORY, __FILE__, __LINE__, 0);
    return;
  }
  m_overlapped->Event = m_handle.get();
}

QvEvent::QvEvent(const std::string& name, bool manualReset, bool initialState) {
  std::shared_ptr<qv::sync::SyncObject> object;
  if (name.empty()) {
    object = std::make_shared<qv::sync::EventObject>(manualReset, initialState);
  } else {
    object = qv::sync::FindOrAddNamed(
        name, [&] { return std::make_shared<qv::sync::EventObject>(manualReset, initialState); });
  }
  // If the name belongs to an object of another kind, such as a mutex, the cast is null and the
  // handle stays empty.
  if (!std::dynamic_pointer_cast<qv::sync::EventObject>(object)) {
    SetErrorInfo("Cannot create system event", QV_RESULT_CANNOT_CREATE_EVENT, __FILE__, __LINE__, EEXIST);
    return;
  }
  m_handle = object;
}

QvEvent::QvEvent(const std::string& name) {
  std::shared_ptr<qv::sync::SyncObject> object = name.empty() ? nullptr : qv::sync::FindNamed(name);
  if (!std::dynamic_pointer_cast<qv::sync::EventObject>(object)) {
    SetErrorInfo("Cannot create system event", QV_RESULT_CANNOT_CREATE_EVENT, __FILE__, __LINE__, ENOENT);
    return;
  }
  m_handle = object;
}

QvEvent::~QvEvent() = default;

uint32_t QvEvent::WaitUntilSignaled(uint32_t milliseconds) {
  uint32_t result = WaitOnHandle(milliseconds);
  if (result == QV_RESULT_OK && IsBound()) {
    CollectOverlapped();
  }
  return result;
}

uint32_t QvEvent::WaitUntilSignaled() { return QvEvent::WaitUntilSignaled(qv::sync::kInfinite); }

void QvEvent::CollectOverlapped() {
  if (!m_overlapped) {
    return;
  }
  std::unique_lock<std::mutex> lock(qv::sync::CoreMutex());
  // The predicate is tested before sleeping, so a completion that came earlier is not missed, and
  // a wake-up for another event's record just waits on.
  CompletionSignal().wait(lock, [this] { return m_overlapped->Completed; });
  errno = static_cast<int>(m_overlapped->Status);
}

void* QvEvent::GetOverlapped(void* file) {
  // Reset also clears m_boundFile, so it has to come before the new binding.
  Reset();
  if (!m_overlapped || !m_handle) {
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> lock(qv::sync::CoreMutex());
    *m_overlapped = QvOverlapped{};
    // Clearing the record wiped Event, without which CompleteOverlapped would not set this event.
    m_overlapped->Event = m_handle.get();
  }
  m_boundFile = file;
  return m_overlapped.get();
}

void QvEvent::CompleteOverlapped(void* overlapped, uint32_t status, uint32_t bytesTransferred) {
  auto* record = static_cast<QvOverlapped*>(overlapped);
  if (!record) {
    return;
  }
  // Held until the event is set, so a collecting waiter sees Completed only together with the
  // final status.
  qv::sync::CoreLock lock;
  record->Status = status;
  record->BytesTransferred = bytesTransferred;
  record->Completed = true;
  CompletionSignal().notify_all();
  if (record->Event) {
    static_cast<qv::sync::EventObject*>(record->Event)->SetLocked();
  }
}

uint32_t QvEvent::Lock() { return QV_RESULT_OK; }

uint32_t QvEvent::Unlock() { return QV_RESULT_OK; }

uint32_t QvEvent::Reset() {
  m_boundFile = nullptr;
  if (!m_handle) {
    return SetErrorInfo(qv::utils::kNoHandleText, QV_RESULT_CONSTRUCTOR_FAILED, __FILE__, __LINE__,
                        qv::utils::kNoHandleError);
  }
  EventOf(m_handle)->Reset();
  return QV_RESULT_OK;
}

uint32_t QvEvent::Signal() {
  // Unbound before the set, so a waiter woken by this signal does not go on to wait for a
  // completion.
  m_boundFile = nullptr;
  if (!m_handle) {
    return SetErrorInfo(qv::utils::kNoHandleText, QV_RESULT_CONSTRUCTOR_FAILED, __FILE__, __LINE__,
                        qv::utils::kNoHandleError);
  }
  EventOf(m_handle)->Set();
  return QV_RESULT_OK;
}

uint32_t QvEvent::Pulse() {
  m_boundFile = nullptr;
  if (!m_handle) {
    return SetErrorInfo(qv::utils::kNoHandleText, QV_RESULT_CONSTRUCTOR_FAILED, __FILE__, __LINE__,
                        qv::utils::kNoHandleError);
  }
  EventOf(m_handle)->Pulse();
  return QV_RESULT_OK;
}

uint32_t QvEvent::Enter() { return WaitUntilSignaled(); }

uint32_t QvEvent::Leave() { return Signal(); }

bool QvEvent::IsSignaled() {
  // A time of 0 makes this a poll, and the qualified call keeps to this class's wait even if a
  // derived class overrides it.
  if (QvEvent::WaitUntilSignaled(0) != QV_RESULT_OK) {
    return false;
  }
  // The wait took the signal of an automatic-reset event: give it back.
  EventOf(m_handle)->Set();
  return true;
}
