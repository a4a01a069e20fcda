/*
 * Shifting bytes one at a time makes the layout independent of the processor's byte order and of
 * alignment, so a field may start at any offset. The buffer's length is not known here: the caller
 * must see that the whole field lies within it.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Little-endian fields of the head area's binary records, encoded and
// decoded byte by byte.

inline void PutU32(uint8_t* b, size_t at, uint32_t v) {
  // 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutI32(uint8_t* b, size_t at, int32_t v) { PutU32(b, at, static_cast<uint32_t>(v)); }
inline void PutI16(uint8_t* b, size_t at, int16_t v) {
  b[at] = static_cast<uint8_t>(static_cast<uint16_t>(v));
  b[at + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
}
inline void PutF64(uint8_t* b, size_t at, double v) {
  uint64_t bits = 0;
  // Copies the bit pattern; a cast would convert the number to an integer.
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 8; ++i) b[at + i] = static_cast<uint8_t>(bits >> (8 * i));
}
// Text bytes, padded with blanks to `length` (cut when longer).
inline void PutText(uint8_t* b, size_t at, size_t length, const std::string& bytes) {
  // "AB" with length 4 is stored as A, B and two blanks.
  for (size_t i = 0; i < length; ++i) b[at + i] = i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : ' ';
}

inline uint32_t GetU32(const uint8_t* b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
  return v;
}
inline int32_t GetI32(const uint8_t* b, size_t at) { return static_cast<int32_t>(GetU32(b, at)); }
inline int16_t GetI16(const uint8_t* b, size_t at) {
  // Going through uint16_t keeps the sign: bytes FF FF give -1.
  return static_cast<int16_t>(static_cast<uint16_t>(b[at] | (b[at + 1] << 8)));
}
inline double GetF64(const uint8_t* b, size_t at) {
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(b[at + i]) << (8 * i);
  double v = 0;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}
// Padding blanks and zero bytes stay in the result, which is exactly length bytes long.
inline std::string GetText(const uint8_t* b, size_t at, size_t length) {
  return std::string(reinterpret_cast<const char*>(b + at), length);
}
