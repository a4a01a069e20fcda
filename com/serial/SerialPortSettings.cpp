/*
 * Turns settings texts into configuration register words. A UART takes two steps, parsing the text
 * and then merging parity and speed into the word read from the device; the USRT word is checked
 * and built whole in one call. Checks that fail throw through Fail, so the first one decides the
 * message.
 */
#include "SerialPortSettings.h"

#include <cstdio>

#include "QvErrorInfo.h"
#include "QvResultCode.h"

namespace qv::com {

namespace {

// The line is a parameter because __LINE__ has to expand at the failing check, not here.
[[noreturn]] void Fail(const char* message, uint32_t code, uint32_t line) {
  throw QvErrorInfo(message, code, "QvDevice", line, 0);
}

}  // namespace

UartSettings ParseUartSettings(const char* text) {
  UartSettings s;
  // %c does not skip blanks: " 8N1-9600" yields only three fields and is refused.
  if (text == nullptr || std::sscanf(text, "%c%c%c-%d", &s.dataBits, &s.parity, &s.stopBits, &s.baud) < 4)
    Fail("Invalid serial port configuration", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  return s;
}

// Example: UART 1 with 'E' and 19200 on a current word of 0 gives 1 << 16 | 2 << 21, that is
// 0x410000.
uint32_t UartConfigWord(uint32_t current, unsigned uart, const UartSettings& settings) {
  const unsigned parityShift = uart == 0 ? 0 : 16;
  const unsigned speedShift = uart == 0 ? 5 : 21;
  uint32_t value = current;
  int parity = -1;
  switch (settings.parity) {
    case 'E':
    case 'e':
      parity = 1;
      break;
    case 'N':
    case 'n':
      parity = 0;
      break;
    case 'O':
    case 'o':
      parity = 3;
      break;
    default:
      break;
  }
  if (parity >= 0) value = (value & ~(3u << parityShift)) | (static_cast<uint32_t>(parity) << parityShift);
  uint32_t speed = 0;
  switch (settings.baud) {
    case 9600:
      speed = 0;
      break;
    case 14400:
      speed = 1;
      break;
    case 19200:
      speed = 2;
      break;
    case 28800:
      speed = 3;
      break;
    case 38400:
      speed = 4;
      break;
    case 57600:
      speed = 5;
      break;
    case 115200:
      speed = 6;
      break;
    default:
      Fail("Invalid serial port speed", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  return (value & ~(7u << speedShift)) | (speed << speedShift);
}

uint32_t UsrtConfigWord(const char* text, double& byteTime) {
  char parity = 0, stopBits = 0;
  // These values stand when the text ends early: "N1-2" has three fields, which leaves both marks
  // at 128.
  int divider = 0, receiveMark = 128, transmitMark = 128, doubleTime = 0;
  if (text == nullptr ||
      std::sscanf(text, "%c%c-%d-%d-%d-%d", &parity, &stopBits, &divider, &receiveMark, &transmitMark, &doubleTime) < 3)
    Fail("Invalid serial port configuration", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  if (receiveMark < 1 || receiveMark > 255)
    Fail("Invalid receive High Water Level Mark", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  if (transmitMark < 1 || transmitMark > 255)
    Fail("Invalid transmit High Water Level Mark", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  uint32_t parityCode = 0;
  switch (parity) {
    case 'E':
    case 'e':
      parityCode = 2;
      break;
    case 'N':
    case 'n':
      parityCode = 0;
      break;
    case 'O':
    case 'o':
      parityCode = 3;
      break;
    default:
      Fail("Invalid parity", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  // Accepts powers of two from 2 to 256. A divider of 8 equals 2 << 2 and gets code 2; 8 as a code
  // means no match.
  uint32_t dividerCode = 0;
  while (dividerCode < 8 && (2 << dividerCode) != divider) ++dividerCode;
  if (dividerCode == 8) Fail("Invalid clock speed divider", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  // "N1-2" gives about 0.06 ms, and twice that with the double-time flag.
  byteTime = divider * USRT_BASE_BYTE_TIME * (doubleTime != 0 ? 2 : 1);
  uint32_t stopCode = 0;
  if (stopBits == '1')
    stopCode = 0;
  else if (stopBits == '2')
    stopCode = 1;
  else
    Fail("Invalid stop bits", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  // "N1-2" gives 0x80800301. The marks are cast first because 128 << 24 does not fit a signed int.
  return 1u | stopCode << 2 | parityCode << 3 | dividerCode << 5 | 3u << 8 | (doubleTime != 0 ? 1u : 0u) << 10 |
         static_cast<uint32_t>(receiveMark) << 16 | static_cast<uint32_t>(transmitMark) << 24;
}

}  // namespace qv::com
