/*
 * Lays out the data link driver's parameter records byte by byte in little-endian order,
 * independent of the host's byte order, alignment and structure padding. The builders write their
 * fields through the Store functions; the Load functions turn such bytes back into numbers.
 */
#include "DataLinkDriverRecords.h"

#include <cstring>

#include "DataReceiverSetting.h"

namespace qv::data {

void StoreLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void StoreLE64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t LoadLE32(const uint8_t* p) {
  // Each byte is widened before its shift, since p[3] << 24 on a plain int could reach the sign
  // bit.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint64_t LoadLE64(const uint8_t* p) {
  return static_cast<uint64_t>(LoadLE32(p)) | static_cast<uint64_t>(LoadLE32(p + 4)) << 32;
}

void BuildDataReceiveRecord(uint8_t* out, uint32_t channel, const void* record, const void* buffer, uint32_t size,
                            const DataReceiverSetting& setting) {
  std::memset(out, 0, DATA_RECEIVE_RECORD_SIZE);
  StoreLE32(out, channel);
  // Addresses take eight bytes whatever the pointer size, so the later offsets stay fixed.
  StoreLE64(out + 4, reinterpret_cast<uintptr_t>(record));
  StoreLE64(out + 12, reinterpret_cast<uintptr_t>(buffer));
  StoreLE32(out + 20, size);
  EncodeDataReceiverSetting(setting, out + 24);
}

void BuildFilterReceiveRecord(uint8_t* out, uint32_t channel, const void* record, const void* buffer, uint32_t size,
                              bool passBadImages) {
  std::memset(out, 0, FILTER_DATA_RECEIVE_RECORD_SIZE);
  StoreLE32(out, channel);
  StoreLE64(out + 4, reinterpret_cast<uintptr_t>(record));
  StoreLE64(out + 12, reinterpret_cast<uintptr_t>(buffer));
  StoreLE32(out + 20, size);
  StoreLE32(out + 24, passBadImages ? 1 : 0);
}

void BuildTimeoutRecord(uint8_t* out, int index, uint32_t ms) {
  // Index 1 with 200 ms puts 200 into bytes 4 to 7 and the unchanged mark into the other three
  // fields.
  for (int i = 0; i < 4; ++i) StoreLE32(out + 4 * i, i == index ? ms : UNCHANGED_TIMEOUT);
}

}  // namespace qv::data
