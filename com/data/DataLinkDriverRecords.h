#pragma once

#include <cstdint>

#include "ByteOrder.h"

struct DataReceiverSetting;

// Records of the data requests to the interface driver. The record and buffer
// fields carry host addresses, which in this 64-bit build are 64 bits wide:
// the receive records are 296 and 28 bytes (channel, record address, buffer
// address, size, then the setting or the bad-image switch).
namespace qv::data {

constexpr uint32_t DATA_RECEIVE_RECORD_SIZE = 296;
constexpr uint32_t FILTER_DATA_RECEIVE_RECORD_SIZE = 28;
constexpr uint32_t TIMEOUT_RECORD_SIZE = 16;
constexpr uint32_t ABORT_RECORD_SIZE = 16;
constexpr uint32_t HIGHMEM_RECEIVE_RECORD_SIZE = 16;
constexpr uint32_t UNCHANGED_TIMEOUT = 0xFFFFFFFF;

void BuildDataReceiveRecord(uint8_t* out, uint32_t channel, const void* record, const void* buffer, uint32_t size,
                            const DataReceiverSetting& setting);
void BuildFilterReceiveRecord(uint8_t* out, uint32_t channel, const void* record, const void* buffer, uint32_t size,
                              bool passBadImages);
// The 16-byte time-out record with one value set (index 1 first-packet,
// 2 packet, 3 request) and the others left unchanged.
void BuildTimeoutRecord(uint8_t* out, int index, uint32_t ms);

}  // namespace qv::data
