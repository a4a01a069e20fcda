/*
 * Stores, copies and clears one error record per object under that object's own lock. A transfer
 * between two objects holds their locks one after the other, not together, so two objects copying
 * from each other cannot deadlock.
 */
#include "QvErrorInterface.h"

#include <cstdlib>
#include <new>

#include "QvErrorText.h"

QvErrorInterface::QvErrorInterface() = default;

QvErrorInterface::QvErrorInterface(const QvErrorInterface& other) { other.GetErrorInfo(&m_errorInfo); }

QvErrorInterface& QvErrorInterface::operator=(const QvErrorInterface& other) {
  if (&other != this) SetErrorInfo(other);
  return *this;
}

QvErrorInterface::~QvErrorInterface() = default;

uint32_t QvErrorInterface::SetErrorInfo(const QvErrorInfo& info) const {
  // The copy below reads info without the lock, so an object given its own record only returns the
  // code.
  if (&info == &m_errorInfo) {
    std::lock_guard<std::mutex> hold(m_errorLock);
    return m_errorInfo.ResultCode;
  }
  const QvErrorInfo copy = info;  // info may be another object's record
  std::lock_guard<std::mutex> hold(m_errorLock);
  m_errorInfo = copy;
  return m_errorInfo.ResultCode;
}

uint32_t QvErrorInterface::SetErrorInfo(const QvErrorInterface& other) const {
  if (&other == this) return GetErrorInfo(nullptr);
  QvErrorInfo copy;
  other.GetErrorInfo(&copy);
  return SetErrorInfo(copy);
}

uint32_t QvErrorInterface::SetErrorInfo(const char* message, uint32_t code, const char* file, uint32_t line,
                                        uint32_t systemError) const {
  // One hold covers all five fields, so a reader cannot get the message of one error with the code
  // of another.
  std::lock_guard<std::mutex> hold(m_errorLock);
  qv::utils::CopyErrorText(m_errorInfo.Message, message);
  qv::utils::CopyErrorText(m_errorInfo.SourceFile, file);
  m_errorInfo.ResultCode = code;
  m_errorInfo.SourceLine = line;
  m_errorInfo.SystemError = systemError;
  return code;
}

uint32_t QvErrorInterface::GetErrorInfo(QvErrorInfo* info) const {
  std::lock_guard<std::mutex> hold(m_errorLock);
  if (info) {
    *info = m_errorInfo;
  }
  return m_errorInfo.ResultCode;
}

uint32_t QvErrorInterface::ClearErrorInfo() const {
  std::lock_guard<std::mutex> hold(m_errorLock);
  // Read and reset happen under one hold, so an error stored by another thread is not wiped
  // unreported.
  uint32_t code = m_errorInfo.ResultCode;
  m_errorInfo = QvErrorInfo();
  return code;
}

void* QvErrorInterface::operator new(std::size_t size) {
  // malloc(0) may return null, which would pass for lack of memory; one byte avoids that.
  void* pointer = std::malloc(size ? size : 1);
  if (!pointer) {
    throw std::bad_alloc();
  }
  return pointer;
}

void* QvErrorInterface::operator new[](std::size_t size) { return operator new(size); }

void QvErrorInterface::operator delete(void* pointer) noexcept { std::free(pointer); }

void QvErrorInterface::operator delete[](void* pointer) noexcept { std::free(pointer); }
