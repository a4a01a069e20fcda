#pragma once

#include <cstddef>
#include <cstdint>

#include "QvExport.h"
#include "QvResultEvent.h"
#include "QvSharedMemory.h"

// Caller-owned memory for one image with its completion event (automatic
// reset, not signalled) and its reception record. The memory is never freed
// by the buffer.
class QV_EXPORT QvSimpleBuffer {
 public:
  QvSimpleBuffer(uint8_t* buffer, uint32_t size, uint32_t id);
  virtual ~QvSimpleBuffer();
  QvSimpleBuffer(const QvSimpleBuffer&) = delete;
  QvSimpleBuffer& operator=(const QvSimpleBuffer&) = delete;

  virtual uint32_t GetID() const;
  virtual uint8_t* GetBuffer() const;
  virtual uint32_t GetBufferSize() const;
  virtual QvResultEvent& GetCompletionEvent();
  virtual QvSharedMemory& GetSharedMemory();

  static void* operator new(std::size_t size);
  static void operator delete(void* pointer) noexcept;

 protected:
  uint32_t m_id;
  uint8_t* m_buffer;
  uint32_t m_bufferSize;
  QvResultEvent m_completionEvent;
  QvSharedMemory m_sharedMemory;
};
