// Register words of the serial-port settings texts, worked out by hand from
// the register layouts.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "QvErrorInfo.h"
#include "SerialPortSettings.h"

using namespace qv::com;

namespace {

std::string Failure(auto&& f) {
  try {
    f();
  } catch (const QvErrorInfo& e) {
    EXPECT_EQ(e.ResultCode, 18u);
    EXPECT_STREQ(e.SourceFile, "QvDevice");
    return e.Message;
  }
  return "(no failure)";
}

TEST(UartConfigWord, ParityAndSpeedReplaceOnlyTheirBits) {
  struct Case {
    const char* text;
    unsigned uart;
    uint32_t current;
    uint32_t expected;
  } cases[] = {
      // 8N1-9600 clears bits 0-1 and 5-7 and keeps all others.
      {"8N1-9600", 0, 0xFFFFFFFF, 0xFFFFFF1C},
      // UART 1: parity 01 in bits 16-17, speed 110 in bits 21-23.
      {"8E1-115200", 1, 0x00000000, 0x00C10000},
      {"8E1-115200", 1, 0xFFFFFFFF, 0xFFDDFFFF},
      // An unknown parity character keeps the parity as read (odd, 3).
      {"8X1-9600", 0, 0x000000E3, 0x00000003},
      {"8N1-28800", 0, 0x00000000, 0x00000060},
      {"8o1-57600", 0, 0x00000000, 0x000000A3},
      {"7e2-14400", 0, 0x00000000, 0x00000021},
      {"8O1-38400", 1, 0x000000FF, 0x008300FF},
  };
  for (const Case& c : cases) {
    UartSettings s = ParseUartSettings(c.text);
    EXPECT_EQ(UartConfigWord(c.current, c.uart, s), c.expected) << c.text;
  }
}

TEST(UartConfigWord, Refusals) {
  EXPECT_EQ(Failure([] { UartConfigWord(0, 0, ParseUartSettings("8N1-4800")); }), "Invalid serial port speed");
  EXPECT_EQ(Failure([] { ParseUartSettings("8N1"); }), "Invalid serial port configuration");
  EXPECT_EQ(Failure([] { ParseUartSettings("8N1-"); }), "Invalid serial port configuration");
  EXPECT_EQ(Failure([] { ParseUartSettings(nullptr); }), "Invalid serial port configuration");
}

TEST(UsrtConfigWord, WordsAndByteTimes) {
  struct Case {
    const char* text;
    uint32_t expected;
    double byteTime;
  } cases[] = {
      // Bits 0, 8, 9; 128 in bits 16-23 and 24-31 (bit 11 is added on the
      // first of the two writes: 0x80800B01, then 0x80800301).
      {"N1-2", 0x80800301, 0.06000000006},
      // Bit 2, 2 in bits 3-4, 7 in bits 5-7, bits 8-9, bit 10, 10 and 20.
      {"E2-256-10-20-1", 0x140A07F5, 15.36000001536},
      // Odd 3 in bits 3-4, divider 4 is code 1, marks 1 and 255.
      {"O1-4-1-255", 0xFF010339, 0.12000000012},
  };
  for (const Case& c : cases) {
    double byteTime = 0;
    EXPECT_EQ(UsrtConfigWord(c.text, byteTime), c.expected) << c.text;
    EXPECT_DOUBLE_EQ(byteTime, c.byteTime) << c.text;
  }
}

TEST(UsrtConfigWord, RefusalsInTheDevicesOrder) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"N1", "Invalid serial port configuration"},
      {"N1-3", "Invalid clock speed divider"},
      {"N1-2-0", "Invalid receive High Water Level Mark"},
      {"N1-2-256", "Invalid receive High Water Level Mark"},
      {"N1-2-1-0", "Invalid transmit High Water Level Mark"},
      // The marks are checked before the parity, the parity before the divider.
      {"X1-3-0", "Invalid receive High Water Level Mark"},
      {"X1-3", "Invalid parity"},
      {"N3-3", "Invalid clock speed divider"},
      {"N3-2", "Invalid stop bits"},
  };
  for (const Case& c : cases) {
    double byteTime = 0;
    EXPECT_EQ(Failure([&] { UsrtConfigWord(c.text, byteTime); }), c.message) << c.text;
  }
  // The byte time is taken before the stop bits are looked at.
  double byteTime = 0;
  Failure([&] { UsrtConfigWord("N3-8", byteTime); });
  EXPECT_DOUBLE_EQ(byteTime, 0.24000000024);
}

}  // namespace
