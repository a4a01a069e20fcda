/*
 * Creates the record zeroed and frees it with the object; Reset clears it in place, so pointers to
 * it stay valid.
 */
#include "QvSharedMemory.h"

#include "DataHeap.h"

QvSharedMemory::QvSharedMemory() : m_record(new DriverSharedMemory{}) {}

QvSharedMemory::~QvSharedMemory() { delete m_record; }

void QvSharedMemory::Reset() { ClearDriverSharedMemory(*m_record); }

void* QvSharedMemory::operator new(std::size_t size) { return qv::data::HeapAllocate(size); }
void QvSharedMemory::operator delete(void* pointer) noexcept { qv::data::HeapFree(pointer); }
