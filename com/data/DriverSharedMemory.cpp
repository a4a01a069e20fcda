/*
 * Clears image records and converts them to and from their 128-byte little-endian form. Encoding
 * and decoding mirror each other offset by offset, so a field moved in one must move in the other.
 */
#include "DriverSharedMemory.h"

#include "ByteOrder.h"

#include <cstring>

void ClearDriverSharedMemory(DriverSharedMemory& record) { std::memset(&record, 0, sizeof(record)); }

void EncodeDriverSharedMemory(const DriverSharedMemory& r, uint8_t* bytes) {
  // The fields below fill only bytes 0 to 44; this zeroes 45 to 127, so no old buffer content
  // crosses to the driver.
  std::memset(bytes, 0, DRIVER_SHARED_MEMORY_SIZE);
  PutLE32(bytes + 0, r.size);
  PutLE32(bytes + 4, r.imageId);
  PutLE32(bytes + 8, r.status);
  PutLE32(bytes + 12, r.imageStatus);
  PutLE32(bytes + 16, r.timestamp);
  PutLE32(bytes + 20, r.expectedResendCount);
  PutLE32(bytes + 24, r.ignoredPacketCount);
  PutLE32(bytes + 28, r.lostPacketCount);
  PutLE32(bytes + 32, r.resendRequestCount);
  PutLE32(bytes + 36, r.startPacketCount);
  PutLE32(bytes + 40, r.unexpectedResendCount);
  bytes[44] = r.subChannelId;
}

void DecodeDriverSharedMemory(const uint8_t* bytes, DriverSharedMemory& r) {
  // Bytes 45 to 127 are not read back, so the record's reserved part ends up zero whatever the
  // input holds there.
  ClearDriverSharedMemory(r);
  r.size = GetLE32(bytes + 0);
  r.imageId = GetLE32(bytes + 4);
  r.status = GetLE32(bytes + 8);
  r.imageStatus = GetLE32(bytes + 12);
  r.timestamp = GetLE32(bytes + 16);
  r.expectedResendCount = GetLE32(bytes + 20);
  r.ignoredPacketCount = GetLE32(bytes + 24);
  r.lostPacketCount = GetLE32(bytes + 28);
  r.resendRequestCount = GetLE32(bytes + 32);
  r.startPacketCount = GetLE32(bytes + 36);
  r.unexpectedResendCount = GetLE32(bytes + 40);
  r.subChannelId = bytes[44];
}
