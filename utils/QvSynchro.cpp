/*
 * Turns waits on one object or on a list into calls of SyncObject::Wait and translates the outcome
 * into result codes. The member waits share WaitOnHandle, which also keeps the object's error
 * record current. The static waits collect the handles of a list and report through the return
 * value alone.
 */
#include "QvSynchro.h"

#include <algorithm>

#include "QvResultCode.h"
#include "SyncObject.h"
#include "SyncText.h"

QvSynchro::Vector::Vector() = default;

QvSynchro::Vector::~Vector() = default;

void QvSynchro::Vector::AddSynchro(QvSynchro& object) { m_objects.push_back(&object); }

void QvSynchro::Vector::RemoveSynchro(QvSynchro& object) {
  // Entries are compared by address; of an object added twice, one entry remains.
  auto found = std::find(m_objects.begin(), m_objects.end(), &object);
  if (found != m_objects.end()) {
    m_objects.erase(found);
  }
}

QvSynchro::QvSynchro() = default;

QvSynchro::~QvSynchro() = default;

uint32_t QvSynchro::WaitUntilSignaled(uint32_t milliseconds) { return WaitOnHandle(milliseconds); }

uint32_t QvSynchro::WaitUntilSignaled() { return WaitOnHandle(qv::sync::kInfinite); }

uint32_t QvSynchro::WaitOnHandle(uint32_t milliseconds) {
  // The local copy keeps the waitable object alive during the wait, even if m_handle is reset
  // meanwhile.
  std::shared_ptr<qv::sync::SyncObject> handle = m_handle;
  if (!handle) {
    return SetErrorInfo(qv::utils::kNoHandleText, QV_RESULT_CONSTRUCTOR_FAILED, __FILE__, __LINE__,
                        qv::utils::kNoHandleError);
  }
  qv::sync::WaitResult result = qv::sync::SyncObject::Wait({handle}, false, milliseconds);
  switch (result.kind) {
    case qv::sync::WaitResult::kAbandoned:
      return SetErrorInfo("Wait returned because the object was abandonned", QV_RESULT_THREAD_ERROR, __FILE__, __LINE__,
                          0);
    case qv::sync::WaitResult::kTimeout:
      return SetErrorInfo("Wait returned because of a time-out", QV_RESULT_TIMEOUT, __FILE__, __LINE__, 0);
    default:
      // An empty record replaces the error of an earlier wait.
      SetErrorInfo(QvErrorInfo());
      return QV_RESULT_OK;
  }
}

uint32_t QvSynchro::WaitUntilSignaled(const Vector& objects, bool waitAll) {
  return WaitUntilSignaled(objects, qv::sync::kInfinite, waitAll);
}

uint32_t QvSynchro::WaitUntilSignaled(const Vector& objects, uint32_t milliseconds, bool waitAll) {
  std::vector<std::shared_ptr<qv::sync::SyncObject>> handles;
  handles.reserve(objects.m_objects.size());
  for (QvSynchro* object : objects.m_objects) {
    // A null handle is passed on as it is, so that the wait as a whole fails instead of skipping
    // the entry.
    handles.push_back(object->m_handle);
  }
  qv::sync::WaitResult result = qv::sync::SyncObject::Wait(handles, waitAll, milliseconds);
  switch (result.kind) {
    case qv::sync::WaitResult::kSignaled:
      // The third object in the list has index 2 and gives 1042, or 2042 when it was abandoned.
      return OBJECT_0 + result.index;
    case qv::sync::WaitResult::kAbandoned:
      return ABANDONNED_0 + result.index;
    case qv::sync::WaitResult::kTimeout:
      return QV_RESULT_TIMEOUT;
    default:
      return QV_RESULT_THREAD_ERROR;
  }
}
