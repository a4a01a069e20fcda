/*
 * Converts between WireHeader and packet bytes with shifts, so neither the machine's byte order
 * nor alignment matters. Fields go lowest byte first: 0x1234 becomes 34 12. DecodeHeader and
 * EncodePacket must keep the same field order.
 */
#include "EmuWire.h"

namespace nvi {

uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The bytes are widened before shifting, since a promoted byte of 0x80 or more shifted by 24 would
// run into the sign bit of int.
uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void AppendU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void AppendU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

bool DecodeHeader(const uint8_t* data, size_t size, WireHeader& header) {
  // A short packet leaves header as the caller passed it.
  if (size < kHeaderSize) return false;
  header.command = data[0];
  header.flags = data[1];
  header.id = GetU16(data + 2);
  header.length = GetU16(data + 4);
  header.address = GetU32(data + 6);
  return true;
}

std::vector<uint8_t> EncodePacket(const WireHeader& header, const uint8_t* payload, size_t payloadSize) {
  std::vector<uint8_t> out;
  out.reserve(kHeaderSize + payloadSize);
  out.push_back(header.command);
  out.push_back(header.flags);
  AppendU16(out, header.id);
  AppendU16(out, header.length);
  AppendU32(out, header.address);
  if (payload != nullptr) out.insert(out.end(), payload, payload + payloadSize);
  return out;
}

}  // namespace nvi
