#include "QvErrorInterface.h"

#include <cstdlib>
#include <new>

#include "QvErrorText.h"

QvErrorInterface::QvErrorInterface() = default;

QvErrorInterface::QvErrorInterface(const QvErrorInterface& other) : m_errorInfo(other.m_errorInfo) {}

QvErrorInterface& QvErrorInterface::operator=(const QvErrorInterface& other) {
  m_errorInfo = other.m_errorInfo;
  return *this;
}

QvErrorInterface::~QvErrorInterface() = default;

uint32_t QvErrorInterface::SetErrorInfo(const QvErrorInfo& info) const {
  if (&info != &m_errorInfo) {
    m_errorInfo = info;
  }
  return m_errorInfo.ResultCode;
}

uint32_t QvErrorInterface::SetErrorInfo(const QvErrorInterface& other) const { return SetErrorInfo(other.m_errorInfo); }

uint32_t QvErrorInterface::SetErrorInfo(const char* message, uint32_t code, const char* file, uint32_t line,
                                        uint32_t systemError) const {
  qv::utils::CopyErrorText(m_errorInfo.Message, message);
  qv::utils::CopyErrorText(m_errorInfo.SourceFile, file);
  m_errorInfo.ResultCode = code;
  m_errorInfo.SourceLine = line;
  m_errorInfo.SystemError = systemError;
  return code;
}

uint32_t QvErrorInterface::GetErrorInfo(QvErrorInfo* info) const {
  if (info) {
    *info = m_errorInfo;
  }
  return m_errorInfo.ResultCode;
}

uint32_t QvErrorInterface::ClearErrorInfo() const {
  uint32_t code = m_errorInfo.ResultCode;
  m_errorInfo = QvErrorInfo();
  return code;
}

void* QvErrorInterface::operator new(std::size_t size) {
  void* pointer = std::malloc(size ? size : 1);
  if (!pointer) {
    throw std::bad_alloc();
  }
  return pointer;
}

void* QvErrorInterface::operator new[](std::size_t size) { return operator new(size); }

void QvErrorInterface::operator delete(void* pointer) noexcept { std::free(pointer); }

void QvErrorInterface::operator delete[](void* pointer) noexcept { std::free(pointer); }
