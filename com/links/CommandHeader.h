#pragma once

#include "ByteOrder.h"

// The 10-byte header of every packet between the host and the network video
// interface (commands, answers, interrupts, module packets), the command
// values, the request flags and the device's register map. Every multi-byte
// field is little-endian; the header is encoded and decoded field by field.

#include <cstddef>
#include <cstdint>

struct CommandHeader {
  uint8_t command = 0;
  uint8_t flags = 0;
  uint16_t requestId = 0;
  uint16_t length = 0;
  uint32_t address = 0;
};

constexpr size_t COMMAND_HEADER_SIZE = 10;
// Largest answer: the header and 32 payload bytes; largest write payload.
constexpr size_t MAX_ANSWER_SIZE = 42;
constexpr size_t MAX_READ_PAYLOAD = 32;
constexpr size_t MAX_WRITE_PAYLOAD = 256;

void EncodeCommandHeader(const CommandHeader& header, uint8_t* bytes);
CommandHeader DecodeCommandHeader(const uint8_t* bytes);

// Command values.
constexpr uint8_t CMD_READ_REGISTERS = 4;
constexpr uint8_t CMD_WRITE_REGISTERS = 5;
constexpr uint8_t CMD_READ_CONFIGS = 6;
constexpr uint8_t CMD_WRITE_CONFIGS = 7;
constexpr uint8_t CMD_MODULE = 9;
constexpr uint8_t CMD_INTERRUPT = 10;
constexpr uint8_t CMD_INT_ANSWER = 11;
constexpr uint8_t CMD_USRT_DATA = 13;

// Request flags of the register and configuration operations.
constexpr uint32_t REQ_FLAG_NO_ANSWER = 0x40000000;
constexpr uint32_t REQ_FLAG_EXPECT_RESET = 0x10000000;
constexpr uint32_t REQ_FLAG_BROADCAST = 0x08000000;

// Module command sub-commands (the address field).
constexpr uint32_t MODULE_IDENTITY = 0x0000;
constexpr uint32_t MODULE_ACQUISITION_CONTROL = 0x001C;
constexpr uint32_t MODULE_RESET = 0x2004;

// Registers.
constexpr uint32_t REG_DEVICE_ID = 0x00;
constexpr uint32_t REG_CONTROL = 0x04;
constexpr uint32_t REG_PACKET_SIZE = 0x08;
constexpr uint32_t REG_INTERRUPT_MASK = 0x38;
constexpr uint32_t REG_INTERRUPT_ACK = 0x3C;
constexpr uint32_t REG_I2C = 0x5C;
constexpr uint32_t REG_PORT_BYTE = 0x68;
constexpr uint32_t REG_USRT_STATUS = 0xA8;
constexpr uint32_t REG_CONNECT_INFO = 0xF0;

// Configuration words.
constexpr uint16_t CFG_RESET = 0;
constexpr uint16_t CFG_INTER_PACKET_DELAY = 4;
constexpr uint16_t CFG_MULTICAST_PORT = 6;

// The device's ports.
constexpr uint16_t DEVICE_COMMAND_PORT = 20200;
constexpr uint16_t DEVICE_INTERRUPT_PORT = 20201;
constexpr uint16_t DEVICE_DATA_PORT = 20202;

// The multicast base port of a group address (network order bytes a.b.c.d):
// c + 256 × d. Data channel n listens on base + n, the interrupt link on
// base − 1.
inline uint16_t MulticastBasePort(const uint8_t group[4]) { return static_cast<uint16_t>(group[2] + 256u * group[3]); }
