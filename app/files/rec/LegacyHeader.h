#pragma once

#include <cstdint>

#include "rec/RawHeader.h"

// The binary header that files of older versions carry at byte 4722 of the
// head area (record 4 of length 1574): little-endian, no padding, texts in
// Windows-1252 padded with blanks, then 17 sequence entries of 66 bytes (the
// last one unused). It is read, never written.
namespace LegacyHeader {

constexpr size_t SIZE = 1574;
constexpr int RECORD = 4;  // of length SIZE: bytes 4722 .. 6295
constexpr uint64_t OFFSET = (RECORD - 1) * SIZE;
constexpr size_t SEQUENCE_ENTRY_SIZE = 66;
constexpr size_t SEQUENCE_TABLE_OFFSET = 452;

// Every field of the record, and its sequence entries 0 to 15.
RawHeader Decode(const uint8_t* bytes);

}  // namespace LegacyHeader
