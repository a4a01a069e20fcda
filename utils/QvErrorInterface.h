#pragma once

// Base class of every object that reports errors. It keeps the object's last
// error; the record is mutable, so a const object can report. A failing public
// operation ends with `return SetErrorInfo(...)`, which stores and returns the
// code in one step. Objects are allocated on the C heap through the class's own
// operators, so one library may delete what another created. The record has a
// lock of its own: threads that share an object (the waiters of one event, the
// callers of one device) store and read whole records.

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "QvErrorInfo.h"
#include "QvExport.h"

class QV_EXPORT QvErrorInterface {
 public:
  QvErrorInterface();
  QvErrorInterface(const QvErrorInterface& other);
  QvErrorInterface& operator=(const QvErrorInterface& other);
  virtual ~QvErrorInterface();

  // Stores a copy of `info`; returns its result code.
  virtual uint32_t SetErrorInfo(const QvErrorInfo& info) const;
  // Stores a copy of `other`'s last error; returns its result code.
  virtual uint32_t SetErrorInfo(const QvErrorInterface& other) const;
  // Stores the five values (texts cut to 255 characters, a null message as
  // the empty text); returns `code`.
  virtual uint32_t SetErrorInfo(const char* message, uint32_t code, const char* file, uint32_t line,
                                uint32_t systemError) const;
  // Copies the stored record into `*info` (nothing for a null pointer);
  // returns the stored result code.
  virtual uint32_t GetErrorInfo(QvErrorInfo* info) const;
  // Returns the stored result code, then resets the record to zero.
  virtual uint32_t ClearErrorInfo() const;

  static void* operator new(std::size_t size);
  static void* operator new[](std::size_t size);
  static void operator delete(void* pointer) noexcept;
  static void operator delete[](void* pointer) noexcept;

 private:
  mutable std::mutex m_errorLock;
  mutable QvErrorInfo m_errorInfo;
};
