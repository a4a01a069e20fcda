#pragma once

// Abstract base of every object that owns one waitable handle: events, mutexes,
// semaphores and threads. Waits on one object store their outcome in the object
// (a successful wait clears the record); the static waits on a list of objects
// store nothing and return QvSynchro::OBJECT_0 + index for the object that
// ended the wait (OBJECT_0 for a wait for all), ABANDONNED_0 + index when
// that object is a mutex whose owning thread ended, or 30 on time-out.
// A time-out of 0xFFFFFFFF waits for ever.

#include <cstdint>
#include <memory>
#include <vector>

#include "QvErrorInterface.h"
#include "QvExport.h"

namespace qv::sync {
class SyncObject;
}

class QV_EXPORT QvSynchro : public QvErrorInterface {
 public:
  static constexpr uint32_t OBJECT_0 = 1040;
  static constexpr uint32_t ABANDONNED_0 = 2040;

  // A list of objects to wait on at once, in insertion order. Duplicates are
  // allowed; the list does not own the objects.
  class QV_EXPORT Vector {
   public:
    Vector();
    ~Vector();
    void AddSynchro(QvSynchro& object);
    // Removes the first entry that is `object`; nothing when it is not listed.
    void RemoveSynchro(QvSynchro& object);

   private:
    friend class QvSynchro;
    std::vector<QvSynchro*> m_objects;
  };

  QvSynchro(const QvSynchro&) = delete;
  QvSynchro& operator=(const QvSynchro&) = delete;
  virtual ~QvSynchro() = 0;

  virtual uint32_t WaitUntilSignaled(uint32_t milliseconds);
  virtual uint32_t WaitUntilSignaled();

  // Results: OBJECT_0 + i, ABANDONNED_0 + i, 30 on time-out; 29 when the wait
  // cannot be made (an empty list, an object without handle, or one object
  // listed twice in a wait for all).
  static uint32_t WaitUntilSignaled(const Vector& objects, bool waitAll);
  static uint32_t WaitUntilSignaled(const Vector& objects, uint32_t milliseconds, bool waitAll);

 protected:
  QvSynchro();

  // The wait on the handle with its stored outcome, shared by both forms.
  uint32_t WaitOnHandle(uint32_t milliseconds);

  // The waitable object; null until a derived constructor creates one.
  std::shared_ptr<qv::sync::SyncObject> m_handle;
};
