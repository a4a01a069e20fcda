// The emulated interface's side of discovery: the identity answer on its own
// address, and a BOOTP reply to its MAC address that changes the address the
// later answers report. Every byte is written out by hand.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "EmuDevice.h"
#include "EmuDiscovery.h"
#include "testing/TestLoopbackAddress.h"

namespace {

// Each test passes this port to EmuDiscovery and sends its BOOTP datagrams there, so both sides
// must change together. Being above 1023, it can be bound without the privileges that the standard
// BOOTP port 68 normally needs.
constexpr uint16_t kBootpPort = 20268;

// The emulated device's own loopback address: the one named unless a run
// beside this one holds it (127.0.53.100-199 are used by no other test).
std::string Own(const char* address) { return TestLoopbackAddress::Own(address, "127.0.53.", 100, 199); }

// One socket carries both the identity queries and the BOOTP datagrams, and Receive does not tell
// which port a datagram came from. An unexpected answer to a BOOTP datagram would therefore be
// taken for the next identity answer and fail the comparison.
struct Host {
  Host() {
    fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // The zeroed structure leaves the port at 0, so the system picks a free one on 127.0.53.1.
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = inet_addr("127.0.53.1");
    ::bind(fd, reinterpret_cast<sockaddr*>(&self), sizeof self);
  }
  ~Host() { ::close(fd); }
  void Send(const std::string& address, uint16_t port, const std::vector<uint8_t>& bytes) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = inet_addr(address.c_str());
    ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  // A timeout, a poll error and a failed read all give an empty vector. Otherwise the buffer is
  // cut to the received size, so comparing vectors checks the length of the answer as well as its
  // bytes.
  std::vector<uint8_t> Receive(int timeoutMs = 2000) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return {};
    std::vector<uint8_t> b(2048);
    ssize_t n = ::recv(fd, b.data(), b.size(), 0);
    b.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return b;
  }
  int fd = -1;
};

// Command 9, flags 1, id 1, length 0, address 0, with the low byte of each field first. The answer
// repeats the id, so sending the same query twice gives answers that can be compared byte for
// byte.
const std::vector<uint8_t> kQuery = {0x09, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// Fills only the fields these tests need: operation 2 (reply), hardware type 1 with 6 address
// bytes, the transaction id at 4, the assigned address at 16 and the MAC at 28. The transaction id
// is the last four MAC bytes, C2 10 00 01 for 00:50:C2:10:00:01.
std::vector<uint8_t> Bootp(const uint8_t mac[6], const uint8_t ip[4]) {
  std::vector<uint8_t> b(300, 0);
  b[0] = 2;
  b[1] = 1;
  b[2] = 6;
  for (int i = 0; i < 4; ++i) b[4 + i] = mac[2 + i];
  for (int i = 0; i < 4; ++i) b[16 + i] = ip[i];
  for (int i = 0; i < 6; ++i) b[28 + i] = mac[i];
  return b;
}

}  // namespace

TEST(EmuDiscovery, AnswersOnItsAddressAndTakesABootpReplyForItsMac) {
  nvi::EmuOptions o;
  o.address = Own("127.0.53.2");
  o.interruptPort = false;
  o.identity.versionMajor = 1;
  o.identity.versionMinor = 4;
  o.identity.multicast[0] = 1;
  o.identity.multicast[1] = 2;
  nvi::EmuDevice device(o);
  std::string error;
  ASSERT_TRUE(device.Start(&error)) << error;
  nvi::EmuDiscovery discovery(device, kBootpPort);
  ASSERT_TRUE(discovery.Start(&error)) << error;
  Host host;

  host.Send(o.address, 20200, kQuery);
  // header: command 9, flags 0x40 (reset flag at power-up), id 1, length 20,
  // address 0; payload: device 1, module 4, sub 0, vendor 23, minor 4, major
  // 1, MAC, IP 127.0.53.2, multicast 1 2, channels-1 0, 0
  const std::vector<uint8_t> before = {0x09, 0x40, 0x01, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00,
                                       0x01, 0x04, 0x00, 0x17, 0x04, 0x01, 0x00, 0x50, 0xC2, 0x10,
                                       0x00, 0x01, 127,  0,    53,   2,    0x01, 0x02, 0x00, 0x00};
  std::vector<uint8_t> ownAnswer = before;
  const in_addr_t own = inet_addr(o.address.c_str());
  std::memcpy(ownAnswer.data() + 22, &own, 4);  // the address field: the address taken
  EXPECT_EQ(host.Receive(), ownAnswer);

  const uint8_t other[6] = {0x00, 0x50, 0xC2, 0x10, 0x00, 0x02};
  // The MAC of the default identity, which this test leaves unset; the other one differs only in
  // its last byte.
  const uint8_t mine[6] = {0x00, 0x50, 0xC2, 0x10, 0x00, 0x01};
  const uint8_t ip[4] = {192, 168, 1, 20};
  const uint8_t ip2[4] = {10, 9, 8, 7};
  std::vector<uint8_t> shortReply = Bootp(mine, ip2);
  // One byte less than the 300 that Bootp builds, with operation and MAC both matching, so only
  // the length can rule it out.
  shortReply.resize(299);
  std::vector<uint8_t> request = Bootp(mine, ip2);
  request[0] = 1;  // a request, not a reply
  host.Send(o.address, kBootpPort, Bootp(other, ip2));
  host.Send(o.address, kBootpPort, shortReply);
  host.Send(o.address, kBootpPort, request);
  // The count includes datagrams that are not taken. Waiting for all three keeps the next check
  // from passing merely because nothing was handled yet.
  ASSERT_TRUE(discovery.WaitForBootp(3, 2000));
  EXPECT_FALSE(discovery.Assigned());
  host.Send(o.address, kBootpPort, Bootp(mine, ip));
  ASSERT_TRUE(discovery.WaitForBootp(4, 2000));
  EXPECT_TRUE(discovery.Assigned());
  EXPECT_EQ(discovery.ReportedAddress(), std::vector<uint8_t>({192, 168, 1, 20}));

  // Still on its loopback address; the answer reports the new address.
  host.Send(o.address, 20200, kQuery);
  // Only the address field changes: the reset flag 0x40 stays, as the assignment does not clear
  // it.
  std::vector<uint8_t> after = ownAnswer;
  after[22] = 192, after[23] = 168, after[24] = 1, after[25] = 20;
  EXPECT_EQ(host.Receive(), after);
}

TEST(EmuDiscovery, ShortIdentityAnswerAfterAssignment) {
  nvi::EmuOptions o;
  o.address = Own("127.0.53.3");
  o.interruptPort = false;
  o.identity.shortAnswer = true;
  nvi::EmuDevice device(o);
  std::string error;
  ASSERT_TRUE(device.Start(&error)) << error;
  // With the flag cleared, the second answer byte is 0x00 instead of 0x40.
  device.SetResetFlag(false);
  nvi::EmuDiscovery discovery(device, kBootpPort);
  ASSERT_TRUE(discovery.Start(&error)) << error;
  Host host;
  const uint8_t ip[4] = {172, 16, 0, 9};
  host.Send(o.address, kBootpPort, Bootp(o.identity.mac, ip));
  // The reply and the query go to different ports, so their sending order alone does not ensure
  // that the address is taken before the query is answered.
  ASSERT_TRUE(discovery.WaitForBootp(1, 2000));
  host.Send(o.address, 20200, kQuery);
  // The length is 0x10, so 26 bytes in all: the payload ends after the address, without the
  // multicast and channel bytes.
  const std::vector<uint8_t> expected = {0x09, 0x00, 0x01, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x04, 0x00,
                                         0x17, 0x00, 0x03, 0x00, 0x50, 0xC2, 0x10, 0x00, 0x01, 172,  16,   0,    9};
  EXPECT_EQ(host.Receive(), expected);
}

TEST(EmuDiscovery, ADeviceWithoutAnAddressReportsNoneUntilBootp) {
  nvi::EmuOptions o;
  o.address = Own("127.0.53.4");
  o.interruptPort = false;
  nvi::EmuDevice device(o);
  std::string error;
  ASSERT_TRUE(device.Start(&error)) << error;
  device.SetResetFlag(false);
  nvi::EmuDiscovery discovery(device, kBootpPort, true);
  ASSERT_TRUE(discovery.Start(&error)) << error;
  EXPECT_EQ(discovery.ReportedAddress(), std::vector<uint8_t>({0, 0, 0, 0}));
  Host host;
  host.Send(o.address, 20200, kQuery);
  // device 1, module 4, sub 0, vendor 23, minor 0, major 3, MAC, IP 0.0.0.0,
  // no multicast group, channels-1 0, 0
  std::vector<uint8_t> expected = {0x09, 0x00, 0x01, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00,
                                   0x01, 0x04, 0x00, 0x17, 0x00, 0x03, 0x00, 0x50, 0xC2, 0x10,
                                   0x00, 0x01, 0,    0,    0,    0,    0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(host.Receive(), expected);
  const uint8_t ip[4] = {127, 0, 53, 254};
  host.Send(o.address, kBootpPort, Bootp(o.identity.mac, ip));
  ASSERT_TRUE(discovery.WaitForBootp(1, 2000));
  host.Send(o.address, 20200, kQuery);
  expected[22] = 127, expected[23] = 0, expected[24] = 53, expected[25] = 254;
  EXPECT_EQ(host.Receive(), expected);
}
