#pragma once

// The emulated interface's own packet codec. It is written from the device's
// side of the wire and shares nothing with the host libraries, so that a
// fault in one of the two shows up as a disagreement in the tests.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nvi {

// Command values the device understands.
enum : uint8_t {
  kCmdReadRegisters = 4,
  kCmdWriteRegisters = 5,
  kCmdReadConfigs = 6,
  kCmdWriteConfigs = 7,
  kCmdModule = 9,
  kCmdInterrupt = 10,
  kCmdIntAnswer = 11,
  kCmdUsrtData = 13,
};

// Answer flag bits.
enum : uint8_t {
  kFlagError = 0x01,
  kFlagReset = 0x40,
};

// The device's ports.
constexpr uint16_t kCommandPort = 20200;
constexpr uint16_t kInterruptPort = 20201;
constexpr uint16_t kDataPortBase = 20202;

// The 10-byte header in front of every packet.
struct WireHeader {
  uint8_t command = 0;
  uint8_t flags = 0;
  uint16_t id = 0;
  uint16_t length = 0;
  uint32_t address = 0;
};
constexpr size_t kHeaderSize = 10;

uint16_t GetU16(const uint8_t* p);
uint32_t GetU32(const uint8_t* p);
void PutU16(uint8_t* p, uint16_t v);
void PutU32(uint8_t* p, uint32_t v);
void AppendU16(std::vector<uint8_t>& out, uint16_t v);
void AppendU32(std::vector<uint8_t>& out, uint32_t v);

// False when fewer than 10 bytes are given.
bool DecodeHeader(const uint8_t* data, size_t size, WireHeader& header);
// The header's 10 bytes followed by the payload; the length field is taken
// from the header as given (a fault may make it disagree with the payload).
std::vector<uint8_t> EncodePacket(const WireHeader& header, const uint8_t* payload = nullptr, size_t payloadSize = 0);

}  // namespace nvi
