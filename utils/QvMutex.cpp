/*
 * Implements the mutex on a shared MutexObject, unnamed or looked up by name. Enter waits through
 * QvSynchro and Leave undoes one entry; a failed constructor leaves the handle empty, which
 * Release reports.
 */
#include "QvMutex.h"

#include <cerrno>

#include "QvResultCode.h"
#include "SyncObject.h"
#include "SyncText.h"

QvMutex::QvMutex(bool initiallyOwned) { m_handle = qv::sync::MutexObject::Create(initiallyOwned); }

QvMutex::QvMutex(const std::string& name, bool initiallyOwned) {
  std::shared_ptr<qv::sync::SyncObject> object;
  if (name.empty()) {
    object = qv::sync::MutexObject::Create(initiallyOwned);
  } else {
    object = qv::sync::FindOrAddNamed(name, [&] { return qv::sync::MutexObject::Create(initiallyOwned); });
  }
  // Events and mutexes use the same name lookup, so the name may belong to an event; the cast is
  // then null.
  if (!std::dynamic_pointer_cast<qv::sync::MutexObject>(object)) {
    SetErrorInfo("Cannot create system event", QV_RESULT_CANNOT_CREATE_EVENT, __FILE__, __LINE__, EEXIST);
    return;
  }
  m_handle = object;
}

QvMutex::QvMutex(const std::string& name) {
  // An empty name fails here with ENOENT, while the constructor above makes an unnamed mutex from
  // it.
  std::shared_ptr<qv::sync::SyncObject> object = name.empty() ? nullptr : qv::sync::FindNamed(name);
  if (!std::dynamic_pointer_cast<qv::sync::MutexObject>(object)) {
    SetErrorInfo("Cannot create system event", QV_RESULT_CANNOT_CREATE_EVENT, __FILE__, __LINE__, ENOENT);
    return;
  }
  m_handle = object;
}

QvMutex::~QvMutex() = default;

uint32_t QvMutex::Release() {
  if (!m_handle) {
    return SetErrorInfo("Cannot create system event", QV_RESULT_CONSTRUCTOR_FAILED, __FILE__, __LINE__,
                        qv::utils::kNoHandleError);
  }
  // The static cast relies on the constructors storing nothing but a MutexObject.
  if (!static_cast<qv::sync::MutexObject*>(m_handle.get())->Release()) {
    return SetErrorInfo("Cannot release the mutex", QV_RESULT_CANNOT_SET_EVENT, __FILE__, __LINE__, EPERM);
  }
  return QV_RESULT_OK;
}

uint32_t QvMutex::Enter() { return WaitUntilSignaled(); }

uint32_t QvMutex::Leave() { return Release(); }
