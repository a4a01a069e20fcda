/*
 * Lays out the driver's request records at fixed byte offsets in little-endian order, so that
 * struct padding plays no part in the layout.
 */
#include "DataLinkDriverRecords.h"

#include <cstring>

#include "DataReceiverSetting.h"

namespace qv::data {

void BuildDataReceiveRecord(uint8_t* out, uint32_t channel, const void* record, const void* buffer, uint32_t size,
                            const DataReceiverSetting& setting) {
  std::memset(out, 0, DATA_RECEIVE_RECORD_SIZE);
  PutLE32(out, channel);
  PutLE64(out + 4, reinterpret_cast<uintptr_t>(record));
  PutLE64(out + 12, reinterpret_cast<uintptr_t>(buffer));
  PutLE32(out + 20, size);
  // The setting starts at byte 24, behind the channel, two addresses and size, which leaves 272 of
  // the 296 bytes.
  EncodeDataReceiverSetting(setting, out + 24);
}

void BuildFilterReceiveRecord(uint8_t* out, uint32_t channel, const void* record, const void* buffer, uint32_t size,
                              bool passBadImages) {
  std::memset(out, 0, FILTER_DATA_RECEIVE_RECORD_SIZE);
  PutLE32(out, channel);
  PutLE64(out + 4, reinterpret_cast<uintptr_t>(record));
  PutLE64(out + 12, reinterpret_cast<uintptr_t>(buffer));
  PutLE32(out + 20, size);
  PutLE32(out + 24, passBadImages ? 1 : 0);
}

void BuildTimeoutRecord(uint8_t* out, int index, uint32_t ms) {
  // Index 2 with 500 ms puts 500 at byte 8 and 0xFFFFFFFF in the other three words.
  for (int i = 0; i < 4; ++i) PutLE32(out + 4 * i, i == index ? ms : UNCHANGED_TIMEOUT);
}

}  // namespace qv::data
