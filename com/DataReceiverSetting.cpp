/*
 * Builds receiver settings and converts them to and from a little-endian byte layout: four 32-bit
 * words, then MAX_COPY_STEPS pairs of opcode and count. Encoding and decoding use the same
 * offsets, so a change to one needs the same change in the other.
 */
#include "DataReceiverSetting.h"

#include <cstring>

namespace {

void PutU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

DataReceiverSetting DataReceiverSetting::Default(bool passBadImages) {
  DataReceiverSetting setting;
  std::memset(&setting, 0, sizeof(setting));
  setting.flags = DEFAULT_FLAGS | (passBadImages ? FLAG_PASS_BAD_IMAGES : 0);
  setting.retryListSize = DEFAULT_RETRY_LIST_SIZE;
  return setting;
}

// The buffer must hold 16 + 8 * MAX_COPY_STEPS bytes, because all step slots are written whatever
// copyStepCount says. For i = 1 the opcode goes to offset 24 and the count to 28.
void EncodeDataReceiverSetting(const DataReceiverSetting& s, uint8_t* bytes) {
  PutU32(bytes + 0, s.flags);
  PutU32(bytes + 4, s.reserved);
  PutU32(bytes + 8, s.retryListSize);
  PutU32(bytes + 12, s.copyStepCount);
  for (uint32_t i = 0; i < DataReceiverSetting::MAX_COPY_STEPS; ++i) {
    PutU32(bytes + 16 + 8 * i, s.copySteps[i].opcode);
    PutU32(bytes + 20 + 8 * i, s.copySteps[i].count);
  }
}

void DecodeDataReceiverSetting(const uint8_t* bytes, DataReceiverSetting& s) {
  s.flags = GetU32(bytes + 0);
  s.reserved = GetU32(bytes + 4);
  s.retryListSize = GetU32(bytes + 8);
  s.copyStepCount = GetU32(bytes + 12);
  for (uint32_t i = 0; i < DataReceiverSetting::MAX_COPY_STEPS; ++i) {
    s.copySteps[i].opcode = GetU32(bytes + 16 + 8 * i);
    s.copySteps[i].count = GetU32(bytes + 20 + 8 * i);
  }
}
