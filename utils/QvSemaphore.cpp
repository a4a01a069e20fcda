/*
 * Creates or looks up the shared semaphore object that the inherited waits and Release work on.
 * The constructors check their arguments first and put an object into m_handle only when
 * everything fits. A refused construction stores its error and leaves m_handle null, so a later
 * wait or Release reports the missing handle.
 */
#include "QvSemaphore.h"

#include <cerrno>

#include "QvResultCode.h"
#include "SyncObject.h"
#include "SyncText.h"

namespace {

// The pair (0, 1) passes, while (2, 1) and (0, 0) are refused.
bool ValidCounts(uint32_t initialCount, uint32_t maximumCount) {
  return maximumCount >= 1 && maximumCount <= 0x7FFFFFFF && initialCount <= maximumCount;
}

}  // namespace

QvSemaphore::QvSemaphore(uint32_t initialCount, uint32_t maximumCount) {
  if (!ValidCounts(initialCount, maximumCount)) {
    SetErrorInfo("Cannot create system semaphore", QV_RESULT_CANNOT_CREATE_EVENT, __FILE__, __LINE__, EINVAL);
    return;
  }
  m_handle = std::make_shared<qv::sync::SemaphoreObject>(initialCount, maximumCount);
}

QvSemaphore::QvSemaphore(const std::string& name, uint32_t initialCount, uint32_t maximumCount) {
  if (!ValidCounts(initialCount, maximumCount)) {
    SetErrorInfo("Cannot create system semaphore", QV_RESULT_CANNOT_CREATE_EVENT, __FILE__, __LINE__, EINVAL);
    return;
  }
  std::shared_ptr<qv::sync::SyncObject> object;
  if (name.empty()) {
    object = std::make_shared<qv::sync::SemaphoreObject>(initialCount, maximumCount);
  } else {
    object = qv::sync::FindOrAddNamed(
        name, [&] { return std::make_shared<qv::sync::SemaphoreObject>(initialCount, maximumCount); });
  }
  // The name may already belong to another kind of object; the cast then gives null.
  if (!std::dynamic_pointer_cast<qv::sync::SemaphoreObject>(object)) {
    SetErrorInfo("Cannot create system semaphore", QV_RESULT_CANNOT_CREATE_EVENT, __FILE__, __LINE__, EEXIST);
    return;
  }
  m_handle = object;
}

QvSemaphore::QvSemaphore(const std::string& name) {
  // An empty name fails here in the same way as an unknown one.
  std::shared_ptr<qv::sync::SyncObject> object = name.empty() ? nullptr : qv::sync::FindNamed(name);
  if (!std::dynamic_pointer_cast<qv::sync::SemaphoreObject>(object)) {
    SetErrorInfo("Cannot create system semaphore", QV_RESULT_CANNOT_CREATE_EVENT, __FILE__, __LINE__, ENOENT);
    return;
  }
  m_handle = object;
}

QvSemaphore::~QvSemaphore() = default;

uint32_t QvSemaphore::Release(uint32_t count) {
  if (!m_handle) {
    return SetErrorInfo(qv::utils::kNoHandleText, QV_RESULT_CONSTRUCTOR_FAILED, __FILE__, __LINE__,
                        qv::utils::kNoHandleError);
  }
  // The cast holds because the constructors store nothing but a SemaphoreObject in m_handle.
  if (!static_cast<qv::sync::SemaphoreObject*>(m_handle.get())->Release(count)) {
    // With count 4 of a maximum of 5, releasing 2 ends in EOVERFLOW and releasing 0 in EINVAL.
    return SetErrorInfo("Cannot release the semaphore", QV_RESULT_CANNOT_SET_EVENT, __FILE__, __LINE__,
                        count == 0 ? EINVAL : EOVERFLOW);
  }
  return QV_RESULT_OK;
}
