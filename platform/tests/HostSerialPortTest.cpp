// The host serial port on a pseudo-terminal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "HostSerialPort.h"
#include "HostSerialSpeed.h"
#include "testing/PtyPair.h"

using namespace qv::platform;

namespace {

using Pty = qv::platform::testing::PtyPair;

// COM numbers start at 1 and ttyS numbers at 0, so COM16 is ttyS15. A path given to SetDevicePath
// wins over the QV_COM3 variable, which wins over this default.
TEST(HostSerialPort, DevicePathOfComNumbers) {
  ::unsetenv("QV_COM3");
  EXPECT_EQ(HostSerialPort::DevicePath(1), "/dev/ttyS0");
  EXPECT_EQ(HostSerialPort::DevicePath(16), "/dev/ttyS15");
  ::setenv("QV_COM3", "/dev/pts/77", 1);
  EXPECT_EQ(HostSerialPort::DevicePath(3), "/dev/pts/77");
  HostSerialPort::SetDevicePath(3, "/tmp/other");
  EXPECT_EQ(HostSerialPort::DevicePath(3), "/tmp/other");
  // An empty path takes the override back. Override and variable both outlive this case, so both
  // are removed before the default is checked again.
  HostSerialPort::SetDevicePath(3, "");
  ::unsetenv("QV_COM3");
  EXPECT_EQ(HostSerialPort::DevicePath(3), "/dev/ttyS2");
}

TEST(HostSerialPort, SettingsTextsAndTheirOrderOfChecks) {
  // Parity letters are accepted in either case and reported as capitals. The refused rows include
  // 28800, which is well formed but not among the accepted speeds.
  struct Case {
    const char* text;
    bool ok;
    uint32_t baud;
    int dataBits;
    char parity;
    int stopBits;
  } cases[] = {
      {"8N1-9600", true, 9600, 8, 'N', 1},   {"7e2-115200", true, 115200, 7, 'E', 2},
      {"8o1-14400", true, 14400, 8, 'O', 1}, {"8N1-57600", true, 57600, 8, 'N', 1},
      {"8N1-28800", false, 0, 0, 0, 0},      {"8N1", false, 0, 0, 0, 0},
      {"8X1-9600", false, 0, 0, 0, 0},       {"6N1-9600", false, 0, 0, 0, 0},
      {"8N3-9600", false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    HostSerialSettings s;
    EXPECT_EQ(HostSerialPort::ParseSettings(c.text, s), c.ok) << c.text;
    // For a refused text only the return value is checked, not what is left in the settings.
    if (!c.ok) continue;
    EXPECT_EQ(s.baud, c.baud) << c.text;
    EXPECT_EQ(s.dataBits, c.dataBits) << c.text;
    EXPECT_EQ(s.parity, c.parity) << c.text;
    EXPECT_EQ(s.stopBits, c.stopBits) << c.text;
  }
}

TEST(HostSerialPort, RawModeSettingsReachTheTerminal) {
  Pty pty;
  HostSerialPort port;
  int error = 0;
  ASSERT_TRUE(port.Open(pty.path, error)) << error;
  HostSerialSettings s;
  ASSERT_TRUE(HostSerialPort::ParseSettings("7E2-14400", s));
  ASSERT_TRUE(port.Apply(s, error)) << error;
  // A pseudo-terminal keeps 8 data bits without parity whatever it is
  // told; the stop bits, input checking and raw mode show.
  termios t{};
  ASSERT_EQ(::tcgetattr(pty.slave, &t), 0);
  EXPECT_TRUE(t.c_cflag & CSTOPB);
  // Input checking is switched on by the even parity of 7E2, and the 8N1 defaults applied below
  // must switch it off again.
  EXPECT_TRUE(t.c_iflag & INPCK);
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_FALSE(t.c_oflag & OPOST);
  EXPECT_FALSE(t.c_iflag & (ICRNL | IXON));
  // With VMIN and VTIME both 0 a read returns at once, even when no byte is waiting.
  EXPECT_EQ(t.c_cc[VMIN], 0);
  EXPECT_EQ(t.c_cc[VTIME], 0);
  // Linux termios has no B constant for 14400, so the speed is read back as a number through
  // GetLineSpeed.
  EXPECT_EQ(GetLineSpeed(pty.slave), 14400u);
  // Default settings are 9600 baud without parity and with one stop bit. Applying them to the same
  // open port shows that bits set earlier are cleared.
  ASSERT_TRUE(port.Apply(HostSerialSettings{}, error));
  ASSERT_EQ(::tcgetattr(pty.slave, &t), 0);
  EXPECT_FALSE(t.c_cflag & CSTOPB);
  EXPECT_FALSE(t.c_iflag & INPCK);
  EXPECT_EQ(GetLineSpeed(pty.slave), 9600u);
}

// Works on a termios structure alone, so data bits and parity can be checked here although a
// pseudo-terminal doesn't keep them.
TEST(HostSerialPort, AttributesForDataBitsParityAndStopBits) {
  struct Case {
    const char* text;
    tcflag_t size;
    bool parity, odd, twoStops;
  } cases[] = {
      {"8N1-9600", CS8, false, false, false},
      {"7E1-9600", CS7, true, false, false},
      {"8O2-9600", CS8, true, true, true},
  };
  for (const Case& c : cases) {
    HostSerialSettings s;
    ASSERT_TRUE(HostSerialPort::ParseSettings(c.text, s));
    termios t{};
    // Starts with the flags set, so that the checks fail if MakeAttributes only adds bits. CSIZE
    // has the same value as CS8 on Linux, so 7E1 passes only when the size bits are cleared before
    // CS7 goes in.
    t.c_cflag = CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS;
    t.c_iflag = INPCK | IXON | ICRNL;
    t.c_lflag = ICANON | ECHO;
    HostSerialPort::MakeAttributes(s, t);
    EXPECT_EQ(t.c_cflag & CSIZE, c.size) << c.text;
    EXPECT_EQ((t.c_cflag & PARENB) != 0, c.parity) << c.text;
    EXPECT_EQ((t.c_cflag & PARODD) != 0, c.odd) << c.text;
    EXPECT_EQ((t.c_iflag & INPCK) != 0, c.parity) << c.text;
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStops) << c.text;
    EXPECT_FALSE(t.c_cflag & CRTSCTS);
    EXPECT_TRUE(t.c_cflag & (CLOCAL | CREAD));
    EXPECT_FALSE(t.c_iflag & (IXON | ICRNL));
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO));
  }
}

TEST(HostSerialPort, BytesBothWaysAndReadsThatReturnAtOnce) {
  Pty pty;
  HostSerialPort port;
  int error = 0;
  ASSERT_TRUE(port.Open(pty.path, error));
  ASSERT_TRUE(port.Apply(HostSerialSettings{}, error));
  char buffer[128];
  // An open port with nothing waiting gives 0; -1 is kept for failures such as a closed port.
  EXPECT_EQ(port.Read(buffer, sizeof buffer), 0);
  // Raw: a carriage return and a 0x00 pass unchanged.
  const char out[] = {'A', '\r', '\n', 0x00, char(0xFF)};
  EXPECT_EQ(port.Write(out, sizeof out), 5);
  EXPECT_TRUE(port.Flush());
  EXPECT_EQ(pty.ReadMaster(5), std::string(out, 5));
  ASSERT_EQ(::write(pty.master, "xy\r", 3), 3);
  long n = 0;
  // Bytes written to the master may take a moment to reach the port and reads don't wait, so this
  // polls up to 200 times with 1 ms pauses.
  for (int i = 0; i < 200 && n == 0; ++i) {
    n = port.Read(buffer, sizeof buffer);
    if (n == 0) usleep(1000);
  }
  // A failed read has n = -1, which as a string length would be huge; 0 makes it an ordinary
  // mismatch.
  EXPECT_EQ(std::string(buffer, n > 0 ? n : 0), "xy\r");
}

TEST(HostSerialPort, OpenIsExclusiveUntilClosed) {
  Pty pty;
  HostSerialPort first, second;
  int error = 0;
  ASSERT_TRUE(first.Open(pty.path, error));
  EXPECT_FALSE(second.Open(pty.path, error));
  EXPECT_NE(error, 0);
  first.Close();
  EXPECT_FALSE(first.IsOpen());
  char b[4];
  EXPECT_EQ(first.Read(b, 4), -1);
  EXPECT_EQ(first.Write(b, 4), -1);
  // Closing the first port gives up its exclusive hold, so the same path can be opened again.
  EXPECT_TRUE(second.Open(pty.path, error));
  EXPECT_FALSE(HostSerialPort().Open("/nonexistent/tty", error));
  EXPECT_EQ(error, ENOENT);
}

}  // namespace
