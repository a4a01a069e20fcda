/*
 * Ties a caller's memory to an id, a completion event and a reception record. The event and the
 * record are handed out by reference and live only as long as the buffer.
 */
#include "QvSimpleBuffer.h"

#include "DataHeap.h"

QvSimpleBuffer::QvSimpleBuffer(uint8_t* buffer, uint32_t size, uint32_t id)
    : m_id(id), m_buffer(buffer), m_bufferSize(size), m_completionEvent(false, false) {}

QvSimpleBuffer::~QvSimpleBuffer() = default;

uint32_t QvSimpleBuffer::GetID() const { return m_id; }
uint8_t* QvSimpleBuffer::GetBuffer() const { return m_buffer; }
uint32_t QvSimpleBuffer::GetBufferSize() const { return m_bufferSize; }
QvResultEvent& QvSimpleBuffer::GetCompletionEvent() { return m_completionEvent; }
QvSharedMemory& QvSimpleBuffer::GetSharedMemory() { return m_sharedMemory; }

// This covers the object only, not the image memory.
void* QvSimpleBuffer::operator new(std::size_t size) { return qv::data::HeapAllocate(size); }
void QvSimpleBuffer::operator delete(void* pointer) noexcept { qv::data::HeapFree(pointer); }
