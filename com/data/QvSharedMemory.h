/*
 * Gives read access to one image record and hands out its address to code that fills it. The
 * getters take no lock and read the record at the moment of the call, so two calls can see
 * different states of a running reception.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "DriverSharedMemory.h"
#include "QvBuffer.h"
#include "QvExport.h"

// Owns one per-image record on the heap, zeroed at construction.
class QV_EXPORT QvSharedMemory {
 public:
  QvSharedMemory();
  ~QvSharedMemory();
  // Two copies would delete the same record.
  QvSharedMemory(const QvSharedMemory&) = delete;
  QvSharedMemory& operator=(const QvSharedMemory&) = delete;

  DriverSharedMemory* GetSharedMemory() const { return m_record; }
  // Lets the object be passed where a record pointer is expected; ownership stays here, so the
  // receiver must not delete it.
  operator DriverSharedMemory*() const { return m_record; }
  // Zeroes all 128 bytes.
  void Reset();

  // QvMonitoredBuffer polls this from its own thread to notice progress.
  uint32_t GetSize() const { return LoadRecordSize(*m_record); }
  uint32_t GetImageID() const { return m_record->imageId; }
  uint32_t GetStatus() const { return m_record->status; }
  QvBuffer::ImageStatus GetImageStatus() const { return QvBuffer::ImageStatus{m_record->imageStatus}; }
  uint32_t GetTimestamp() const { return m_record->timestamp; }
  uint32_t GetExpectedResendCount() const { return m_record->expectedResendCount; }
  uint32_t GetIgnoredPacketCount() const { return m_record->ignoredPacketCount; }
  uint32_t GetLostPacketCount() const { return m_record->lostPacketCount; }
  uint32_t GetResendRequestCount() const { return m_record->resendRequestCount; }
  uint32_t GetStartPacketCount() const { return m_record->startPacketCount; }
  uint32_t GetUnexpectedResendCount() const { return m_record->unexpectedResendCount; }
  uint8_t GetSubChannelID() const { return m_record->subChannelId; }

  static void* operator new(std::size_t size);
  static void operator delete(void* pointer) noexcept;

 private:
  DriverSharedMemory* m_record;
};
