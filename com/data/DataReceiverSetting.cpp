/*
 * Builds the default reception setting and converts a setting to and from its fixed little-endian
 * layout; both directions must keep the same offsets.
 */
#include "DataReceiverSetting.h"

#include "ByteOrder.h"

#include <cstring>

DataReceiverSetting DataReceiverSetting::Default(bool passBadImages) {
  DataReceiverSetting setting;
  // Leaves copyStepCount at 0, so the payload is copied unchanged, and gives reserved and the
  // unused steps defined values.
  std::memset(&setting, 0, sizeof(setting));
  setting.flags = DEFAULT_FLAGS | (passBadImages ? FLAG_PASS_BAD_IMAGES : 0);
  setting.retryListSize = DEFAULT_RETRY_LIST_SIZE;
  return setting;
}

void EncodeDataReceiverSetting(const DataReceiverSetting& s, uint8_t* bytes) {
  PutLE32(bytes + 0, s.flags);
  PutLE32(bytes + 4, s.reserved);
  PutLE32(bytes + 8, s.retryListSize);
  PutLE32(bytes + 12, s.copyStepCount);
  // Every step slot is written whatever copyStepCount says, so bytes needs room for all 272: the
  // last step (i = 31) starts at 264.
  for (uint32_t i = 0; i < DataReceiverSetting::MAX_COPY_STEPS; ++i) {
    PutLE32(bytes + 16 + 8 * i, s.copySteps[i].opcode);
    PutLE32(bytes + 20 + 8 * i, s.copySteps[i].count);
  }
}

void DecodeDataReceiverSetting(const uint8_t* bytes, DataReceiverSetting& s) {
  s.flags = GetLE32(bytes + 0);
  s.reserved = GetLE32(bytes + 4);
  s.retryListSize = GetLE32(bytes + 8);
  s.copyStepCount = GetLE32(bytes + 12);
  for (uint32_t i = 0; i < DataReceiverSetting::MAX_COPY_STEPS; ++i) {
    s.copySteps[i].opcode = GetLE32(bytes + 16 + 8 * i);
    s.copySteps[i].count = GetLE32(bytes + 20 + 8 * i);
  }
}
