// The comm control on a pseudo-terminal.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "CommControl.h"
#include "HostSerialSpeed.h"
#include "testing/PtyPair.h"

using namespace qv::platform;

namespace {

// A COM port whose device is a pseudo-terminal.
struct PtyPort : qv::platform::testing::PtyPair {
  // The base class points the COM number at the slave until the port is destroyed, so the control
  // under test opens the pseudo-terminal by number.
  explicit PtyPort(int16_t com) : PtyPair(static_cast<unsigned>(com)) {}
};

// Input until `count` characters came or a second passed.
std::string InputOf(CommControl& comm, size_t count) {
  std::string in;
  // The bytes may arrive in pieces, so they are gathered over up to 1000 rounds with a
  // millisecond's sleep between them. On a timeout the shorter text is returned and the caller's
  // comparison fails.
  for (int i = 0; i < 1000 && in.size() < count; ++i) {
    in += comm.Input();
    if (in.size() < count) ::usleep(1000);
  }
  return in;
}

TEST(CommControl, OpensTheComPortWithItsSettingsAndCarriesTextBothWays) {
  PtyPort pty(7);
  CommControl comm;
  ASSERT_TRUE(comm.SetCommPort(7));
  ASSERT_TRUE(comm.SetSettings("19200,N,8,1"));
  ASSERT_TRUE(comm.SetPortOpen(true));
  EXPECT_TRUE(comm.PortOpen());
  termios t{};
  // Line settings belong to the terminal and not to a descriptor, so the test's own slave
  // descriptor shows what the control set through its own.
  ASSERT_EQ(::tcgetattr(pty.slave, &t), 0);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
  EXPECT_EQ(GetLineSpeed(pty.slave), 19200u);

  ASSERT_TRUE(comm.SetOutput(":v"));
  EXPECT_EQ(pty.ReadMaster(2), ":v");
  // The far end has sent nothing yet; an empty input is an empty text and no failure.
  EXPECT_EQ(comm.Input(), "");
  pty.WriteMaster("abc\r");
  EXPECT_EQ(InputOf(comm, 4), "abc\r");
  EXPECT_EQ(comm.Input(), "");  // reading took it

  // From here one Input call takes at most two characters. InputOf stops after "wx", and the next
  // call finds "yz" still waiting.
  comm.SetInputLen(2);
  pty.WriteMaster("wxyz");
  EXPECT_EQ(InputOf(comm, 2), "wx");
  EXPECT_EQ(comm.Input(), "yz");
  ASSERT_TRUE(comm.SetPortOpen(false));
  EXPECT_FALSE(comm.PortOpen());
}

// Checks each refusal twice: by the error number it leaves, and by the state that must have
// survived it.
TEST(CommControl, RefusalsLeaveTheControlAsItWasWithTheControlsErrors) {
  PtyPort pty(8);
  CommControl comm;
  struct Case {
    const char* settings;
    bool ok;
  } cases[] = {{"19200,N,8,1", true}, {"9600,e,7,2", true},  {"19200,X,8,1", false}, {"19200,N,9,1", false},
               {"19200,N,8", false},  {"fast,N,8,1", false}, {"19200,N,8,3", false}};
  // The two accepted settings come first, so the five refused ones have "9600,e,7,2" to leave in
  // place.
  for (const auto& c : cases) {
    EXPECT_EQ(comm.SetSettings(c.settings), c.ok) << c.settings;
    if (!c.ok) {
      EXPECT_EQ(comm.LastError().number, CommControl::ERR_INVALID_PROPERTY_VALUE);
    }
  }
  // The text comes back as it was given, with the small 'e'.
  EXPECT_EQ(comm.Settings(), "9600,e,7,2");
  // Settings were accepted without a port, but output needs an open one.
  EXPECT_FALSE(comm.SetOutput("x"));
  EXPECT_EQ(comm.LastError().number, CommControl::ERR_PORT_NOT_OPEN);

  ASSERT_TRUE(comm.SetCommPort(8));
  ASSERT_TRUE(comm.SetPortOpen(true));
  EXPECT_FALSE(comm.SetPortOpen(true));
  EXPECT_EQ(comm.LastError().number, CommControl::ERR_PORT_ALREADY_OPEN);
  // The number cannot change while the port is open; the control keeps port 8 and stays open.
  EXPECT_FALSE(comm.SetCommPort(2));
  EXPECT_EQ(comm.CommPort(), 8);
  EXPECT_TRUE(comm.PortOpen());
}

TEST(CommControl, AMissingPortCannotBeOpenedAndSaysWhy) {
  // The number is pointed at a device that does not exist, so the open fails in the same way on
  // any host.
  HostSerialPort::SetDevicePath(9, "/nonexistent/ttyQV9");
  CommControl comm;
  ASSERT_TRUE(comm.SetCommPort(9));
  EXPECT_FALSE(comm.SetPortOpen(true));
  EXPECT_FALSE(comm.PortOpen());
  EXPECT_EQ(comm.LastError().number, CommControl::ERR_INVALID_PORT);
  // The description is the device path followed by the system's text for the error.
  EXPECT_EQ(comm.LastError().description, "/nonexistent/ttyQV9: No such file or directory");
  EXPECT_EQ(comm.Input(), "");
  // The path setting is static and outlives the control; without this, port 9 would stay
  // redirected for later tests.
  HostSerialPort::SetDevicePath(9, "");
}

}  // namespace
