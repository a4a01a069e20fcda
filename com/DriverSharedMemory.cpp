/*
 * Converts a status record to and from a fixed little-endian layout: eleven 32-bit words at
 * offsets 0 to 40, then a single byte at 44. The encoder and decoder must keep the same offsets.
 */
#include "DriverSharedMemory.h"

#include <cstring>

namespace {

void PutU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// Each byte is widened before its shift; a plain uint8_t would become a signed int, and a byte of
// 0x80 or more shifted by 24 would reach the sign bit.
uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

void ClearDriverSharedMemory(DriverSharedMemory& record) { std::memset(&record, 0, sizeof(record)); }

void EncodeDriverSharedMemory(const DriverSharedMemory& r, uint8_t* bytes) {
  // Clearing the whole buffer first keeps old contents out of the bytes that no field below
  // covers.
  std::memset(bytes, 0, DRIVER_SHARED_MEMORY_SIZE);
  PutU32(bytes + 0, r.size);
  PutU32(bytes + 4, r.imageId);
  PutU32(bytes + 8, r.status);
  PutU32(bytes + 12, r.imageStatus);
  PutU32(bytes + 16, r.timestamp);
  PutU32(bytes + 20, r.expectedResendCount);
  PutU32(bytes + 24, r.ignoredPacketCount);
  PutU32(bytes + 28, r.lostPacketCount);
  PutU32(bytes + 32, r.resendRequestCount);
  PutU32(bytes + 36, r.startPacketCount);
  PutU32(bytes + 40, r.unexpectedResendCount);
  bytes[44] = r.subChannelId;
}

void DecodeDriverSharedMemory(const uint8_t* bytes, DriverSharedMemory& r) {
  ClearDriverSharedMemory(r);
  r.size = GetU32(bytes + 0);
  r.imageId = GetU32(bytes + 4);
  r.status = GetU32(bytes + 8);
  r.imageStatus = GetU32(bytes + 12);
  r.timestamp = GetU32(bytes + 16);
  r.expectedResendCount = GetU32(bytes + 20);
  r.ignoredPacketCount = GetU32(bytes + 24);
  r.lostPacketCount = GetU32(bytes + 28);
  r.resendRequestCount = GetU32(bytes + 32);
  r.startPacketCount = GetU32(bytes + 36);
  r.unexpectedResendCount = GetU32(bytes + 40);
  r.subChannelId = bytes[44];
}
