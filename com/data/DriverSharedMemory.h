#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "QvExport.h"

// The per-image record that the host, the data receiver and the kernel driver
// fill in. In memory it is a plain record of fixed-width fields; where it
// crosses to a driver it is encoded as 128 little-endian bytes
// (EncodeDriverSharedMemory / DecodeDriverSharedMemory).
struct DriverSharedMemory {
  uint32_t size;                   // bytes received (without a gap while pending)
  uint32_t imageId;                // identifier of the image
  uint32_t status;                 // result code; QV_RESULT_OPERATION_PENDING while in progress
  uint32_t imageStatus;            // the device's status word of the image
  uint32_t timestamp;              // the device's time stamp of the image
  uint32_t expectedResendCount;    // requested packets that arrived again
  uint32_t ignoredPacketCount;     // packets of other images ignored by this reception
  uint32_t lostPacketCount;        // packets found missing
  uint32_t resendRequestCount;     // filled by the driver path only
  uint32_t startPacketCount;       // packets received while waiting for an image's first packet
  uint32_t unexpectedResendCount;  // old packets that were not asked for
  uint8_t subChannelId;            // sub-channel of the image
  uint8_t reserved[83];
};
static_assert(sizeof(DriverSharedMemory) == 128, "DriverSharedMemory is a 128-byte record");
static_assert(offsetof(DriverSharedMemory, subChannelId) == 44, "subchannel id at offset 44");

constexpr size_t DRIVER_SHARED_MEMORY_SIZE = 128;

// Zero-fills the record.
QV_EXPORT void ClearDriverSharedMemory(DriverSharedMemory& record);

// The record's wire form: 128 bytes, little-endian, reserved bytes zero.
QV_EXPORT void EncodeDriverSharedMemory(const DriverSharedMemory& record, uint8_t* bytes);
QV_EXPORT void DecodeDriverSharedMemory(const uint8_t* bytes, DriverSharedMemory& record);

// The size field is read by monitoring threads while a reception writes it.
inline void StoreRecordSize(DriverSharedMemory& record, uint32_t size) {
  std::atomic_ref<uint32_t>(record.size).store(size, std::memory_order_relaxed);
}
inline uint32_t LoadRecordSize(const DriverSharedMemory& record) {
  return std::atomic_ref<uint32_t>(const_cast<uint32_t&>(record.size)).load(std::memory_order_relaxed);
}
