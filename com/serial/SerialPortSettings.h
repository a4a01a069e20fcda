#pragma once

// The settings texts of the device's serial ports and the register words
// they give. The UART text is "%c%c%c-%d" (data bits, parity, stop bits,
// baud rate, e.g. "8N1-9600"); the USRT text "%c%c-%d-%d-%d-%d" (parity,
// stop bits, clock divider, receive and transmit high-water marks,
// double-time flag, e.g. "N1-2"). Failures throw QvErrorInfo with the
// device's texts and codes.

#include <cstdint>

namespace qv::com {

inline constexpr uint32_t REG_UART_CONFIG = 0x48;
inline constexpr uint32_t REG_UART_DATA_0 = 0x4C;
inline constexpr uint32_t REG_UART_DATA_1 = 0x50;
inline constexpr uint32_t REG_I2C = 0x5C;
inline constexpr uint32_t REG_PORT_BYTE = 0x68;
inline constexpr uint32_t REG_USRT_CONFIG = 0x98;
inline constexpr uint32_t REG_USRT_STATUS = 0xA8;

// Receive-word bits of the UART data registers.
inline constexpr uint32_t UART_BYTE_PRESENT = 1u << 16;
inline constexpr uint32_t UART_FRAMING_ERROR = 1u << 18;
inline constexpr uint32_t UART_PARITY_ERROR = 1u << 19;
inline constexpr uint32_t UART_OVERRUN = 1u << 20;
inline constexpr uint32_t UART_CAN_TRANSMIT = 1u << 23;

// The byte time of the USRT per clock divider step, in milliseconds.
inline constexpr double USRT_BASE_BYTE_TIME = 0.03000000003;

struct UartSettings {
  char dataBits = 0;  // read, not used
  char parity = 0;
  char stopBits = 0;  // read, not used
  int32_t baud = 0;
};

// Reads a UART text; fewer than four fields (or no text): "Invalid serial
// port configuration" (18).
UartSettings ParseUartSettings(const char* text);

// The value of REG_UART_CONFIG for UART `uart` (0 or 1), given the value read
// from the device: parity and speed of that UART replaced, all other bits as
// read. A parity character other than E, N or O (any case) keeps the parity
// as read; a baud rate not in the list fails with "Invalid serial port speed"
// (18).
uint32_t UartConfigWord(uint32_t current, unsigned uart, const UartSettings& settings);

// Forms the REG_USRT_CONFIG value (bit 11 clear) from a USRT text, checking
// in the device's order. The byte time is stored into `byteTime` when the
// checks have come that far (before the stop bits are checked).
uint32_t UsrtConfigWord(const char* text, double& byteTime);

}  // namespace qv::com
