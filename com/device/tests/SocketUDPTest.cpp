// The exported UDP socket class: its state table, the UDP mode against a
// scripted peer on loopback, and the driver mode against the fake driver.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "DiscoveryTestSupport.h"
#include "FakeDriver.h"
#include "LinkDrv.h"
#include "QvConfig.h"
#include "QvErrorInfo.h"
#include "QvResultCode.h"
#include "QvSocketUDP.h"

using testsupport::LoopbackAdapter;
using testsupport::ScriptedPeer;
using testsupport::UseAdapters;

namespace {

const QvAdapterID kAdapter(0x02, 0x00, 0x00, 0x00, 0x52, 0x01);

QvSocketUDP::Address Peer(const char* address, uint16_t port) {
  QvSocketUDP::Address a{};
  in_addr in{};
  inet_pton(AF_INET, address, &in);
  std::memcpy(a.address, &in.s_addr, 4);
  a.port = port;
  return a;
}

struct SocketTest : ::testing::Test {
  void SetUp() override { UseAdapters({LoopbackAdapter(kAdapter, "127.0.52.1")}); }
  // Both hooks are global. Clearing them here works even after a failed ASSERT, so the tests need
  // no cleanup of their own.
  void TearDown() override {
    LinkUDP::SetHostAdapterSource(nullptr);
    SetDriverBackend(nullptr);
  }
  // The stored error of the last failure: its text and code.
  std::string Error(const QvErrorInterface& object, uint32_t* code = nullptr) {
    QvErrorInfo info;
    const uint32_t c = object.GetErrorInfo(&info);
    if (code) *code = c;
    return info.Message;
  }
};

}  // namespace

// Walks one socket through its states in order: uninitialised, initialised, bound, connected, and
// back after a close. In each state the calls that do not fit give -1 and store a text naming the
// missing or unwanted state.
TEST_F(SocketTest, StateTableRefusals) {
  QvSocketUDP s;
  char buffer[16] = {};
  const QvSocketUDP::Address peer = Peer("127.0.52.2", 4000);
  uint32_t code = 0;

  EXPECT_EQ(s.Bind(0), -1);
  EXPECT_EQ(Error(s, &code), "The socket must be initialized");
  EXPECT_EQ(code, QV_RESULT_STATE_ERROR);
  EXPECT_EQ(s.RecvFrom(buffer, 16, 0, nullptr), -1);
  EXPECT_EQ(Error(s), "The socket must be initialized");
  EXPECT_EQ(s.Send(buffer, 16, 0), -1);
  EXPECT_EQ(s.Connect(&peer), -1);
  EXPECT_EQ(Error(s), "The socket must be initialized");

  // The default adapter identity leaves the socket uninitialised.
  EXPECT_EQ(s.Initialize(QvConfig::MODE_UDP, QvAdapterID()), QV_RESULT_OK);
  EXPECT_EQ(s.Bind(0), -1);
  EXPECT_EQ(Error(s), "The socket must be initialized");
  // Mode 2 and unknown modes are refused and leave it uninitialised.
  EXPECT_EQ(s.Initialize(QvConfig::MODE_TCP, kAdapter), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Error(s), "Invalid access mode");
  EXPECT_EQ(s.Initialize(static_cast<QvConfig::AccessMode>(9), kAdapter), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(s.Bind(0), -1);

  // The refused attempts above do no lasting harm: a valid mode and adapter still initialise the
  // same object.
  ASSERT_EQ(s.Initialize(QvConfig::MODE_UDP, kAdapter), QV_RESULT_OK);
  EXPECT_EQ(s.Initialize(QvConfig::MODE_UDP, kAdapter), QV_RESULT_STATE_ERROR);
  EXPECT_EQ(Error(s), "The socket must not be initialized");
  QvSocketUDP other;
  // Takes the settings from another initialised socket. The target must itself be uninitialised,
  // so the second try is refused.
  ASSERT_EQ(other.Initialize(s), QV_RESULT_OK);
  EXPECT_EQ(other.Initialize(s), QV_RESULT_STATE_ERROR);

  EXPECT_EQ(s.Connect(&peer), -1);
  EXPECT_EQ(Error(s), "The socket must be bound");
  EXPECT_EQ(s.Recv(buffer, 16, 0), -1);
  EXPECT_EQ(Error(s), "The socket must be bound");
  EXPECT_EQ(s.SendTo(buffer, 16, 0, &peer), -1);
  EXPECT_EQ(Error(s), "The socket must be bound");

  ASSERT_EQ(s.Bind(0), 0);
  EXPECT_EQ(s.Bind(0), -1);
  EXPECT_EQ(Error(s), "The socket must not be bound");
  // Recv needs a connected peer, not just a bound socket; RecvFrom is the call for a socket
  // without one.
  EXPECT_EQ(s.Recv(buffer, 16, 0), -1);
  EXPECT_EQ(Error(s), "The socket must be connected");

  // Nothing needs to listen at the peer address, since connecting a UDP socket exchanges no
  // packets.
  ASSERT_EQ(s.Connect(&peer), 0);
  EXPECT_EQ(s.Connect(&peer), -1);
  EXPECT_EQ(Error(s), "The socket must not be connected");
  // Once a peer is set, SendTo is refused even for that same peer.
  EXPECT_EQ(s.SendTo(buffer, 16, 0, &peer), -1);
  EXPECT_EQ(Error(s), "The socket must not be connected");

  EXPECT_EQ(s.CloseSocket(), 0);
  // The refusal asks for a bound socket, not an initialised one: closing drops the peer and the
  // port but keeps the initialisation, so Bind can follow directly.
  EXPECT_EQ(s.Connect(&peer), -1);
  EXPECT_EQ(Error(s), "The socket must be bound");
}

TEST_F(SocketTest, InitializeFromAConfigurationAndAnEntry) {
  QvSocketUDP s;
  QvConfig none;
  EXPECT_NE(s.Initialize(none), QV_RESULT_OK);  // no selected entry: the configuration's error
  uint32_t code = 0;
  Error(s, &code);
  QvErrorInfo info;
  // The socket's stored error code must equal the one stored in the configuration, so the cause is
  // passed on and not replaced.
  EXPECT_EQ(code, none.GetErrorInfo(&info));
  EXPECT_EQ(s.Bind(0), -1);

  // The mode and the adapter identity are the two fields the test fills in, and they are enough to
  // initialise.
  QvDeviceFinder::DeviceEntry entry;
  entry.accessMode = QvConfig::MODE_UDP;
  entry.adapterID = kAdapter;
  ASSERT_EQ(s.Initialize(entry), QV_RESULT_OK);
  EXPECT_EQ(s.Bind(0), 0);
}

TEST_F(SocketTest, BindToPortZeroThenConnectGetsASystemPort) {
  std::vector<uint8_t> echo;
  // Answers with the request reversed, so "abc" must come back as "cba" and cannot be mistaken for
  // the sent data.
  ScriptedPeer peer("127.0.52.2", 0, [](const std::vector<uint8_t>& request) {
    std::vector<uint8_t> answer(request.rbegin(), request.rend());
    return std::vector<std::vector<uint8_t>>{answer};
  });
  ASSERT_TRUE(peer.Bound());
  QvSocketUDP s;
  ASSERT_EQ(s.Initialize(QvConfig::MODE_UDP, kAdapter), QV_RESULT_OK);
  ASSERT_EQ(s.Bind(0), 0);
  const QvSocketUDP::Address to = Peer("127.0.52.2", peer.Port());
  ASSERT_EQ(s.Connect(&to), 0);
  ASSERT_EQ(s.Send("abc", 3, 0), 3);
  ASSERT_TRUE(peer.WaitFor(1, 2000));
  const sockaddr_in from = peer.Senders()[0];
  // The source address is the one SetUp gave to the adapter, so the identity decides where the
  // socket sends from.
  EXPECT_EQ(from.sin_addr.s_addr, inet_addr("127.0.52.1"));
  EXPECT_NE(ntohs(from.sin_port), 0);
  EXPECT_NE(ntohs(from.sin_port), 0xFFFF);
  char buffer[16] = {};
  ASSERT_EQ(s.Recv(buffer, sizeof buffer, 0), 3);
  EXPECT_EQ(std::string(buffer, 3), "cba");
  // The same system port again after a close and a bind to it.
  const uint16_t port = ntohs(from.sin_port);
  s.CloseSocket();
  // Works because the close has released the port. One still in use would show up at the Connect
  // below, not here, as PortHeldElsewhereFailsToConnect shows.
  ASSERT_EQ(s.Bind(port), 0);
  ASSERT_EQ(s.Connect(&to), 0);
  ASSERT_EQ(s.Send("xy", 2, 0), 2);
  // The peer's count goes on from the first datagram, so this second one is at index 1.
  ASSERT_TRUE(peer.WaitFor(2, 2000));
  EXPECT_EQ(ntohs(peer.Senders()[1].sin_port), port);
}

TEST_F(SocketTest, SendToAndRecvFromWithoutAPeer) {
  ScriptedPeer peer("127.0.52.3", 0,
                    [](const std::vector<uint8_t>& request) { return std::vector<std::vector<uint8_t>>{request}; });
  ASSERT_TRUE(peer.Bound());
  QvSocketUDP s;
  // Filter mode passes datagrams over loopback here with no driver backend set.
  ASSERT_EQ(s.Initialize(QvConfig::MODE_FILTER, kAdapter), QV_RESULT_OK);
  ASSERT_EQ(s.Bind(0), 0);
  const QvSocketUDP::Address to = Peer("127.0.52.3", peer.Port());
  ASSERT_EQ(s.SendTo("hello", 5, 0, &to), 5);
  char buffer[16] = {};
  QvSocketUDP::Address from{};
  // No Connect has been made: the socket takes the echo and reports the peer's address and port as
  // the sender.
  ASSERT_EQ(s.RecvFrom(buffer, sizeof buffer, 0, &from), 5);
  EXPECT_EQ(std::string(buffer, 5), "hello");
  EXPECT_EQ(std::memcmp(from.address, to.address, 4), 0);
  EXPECT_EQ(from.port, peer.Port());
}

TEST_F(SocketTest, RecvGivesZeroAfterOneSecond) {
  // Without a script the peer has no answer to give, and the test sends it nothing either.
  ScriptedPeer silent("127.0.52.4", 0, nullptr);
  QvSocketUDP s;
  ASSERT_EQ(s.Initialize(QvConfig::MODE_UDP, kAdapter), QV_RESULT_OK);
  ASSERT_EQ(s.Bind(0), 0);
  const QvSocketUDP::Address to = Peer("127.0.52.4", silent.Port());
  ASSERT_EQ(s.Connect(&to), 0);
  char buffer[16];
  const auto start = std::chrono::steady_clock::now();
  // A timeout is 0 and not -1, so callers can tell silence from an error.
  EXPECT_EQ(s.Recv(buffer, sizeof buffer, 0), 0);
  const auto waited =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  // A little under the full second leaves room for timer rounding. There is no upper limit, so a
  // loaded machine does not fail the test.
  EXPECT_GE(waited, 950);
}

TEST_F(SocketTest, PortHeldElsewhereFailsToConnect) {
  ScriptedPeer holder("127.0.52.1", 0, nullptr);  // holds a port on the adapter's address
  QvSocketUDP s;
  ASSERT_EQ(s.Initialize(QvConfig::MODE_UDP, kAdapter), QV_RESULT_OK);
  // Binding to a port in use still reports success; the conflict appears at Connect as a network
  // error, and the socket then stays unconnected.
  ASSERT_EQ(s.Bind(holder.Port()), 0);
  const QvSocketUDP::Address to = Peer("127.0.52.5", 4000);
  EXPECT_EQ(s.Connect(&to), -1);
  uint32_t code = 0;
  Error(s, &code);
  EXPECT_EQ(code, QV_RESULT_NETWORK_ERROR);
  EXPECT_EQ(s.Send("x", 1, 0), -1);  // still not connected
}

// ---- driver mode ----

namespace {

// Shared by the test and the driver's handler: the test queues datagrams for the handler to hand
// out, and the handler notes the bind requests for the test.
struct DriverSockets {
  std::deque<std::vector<uint8_t>> incoming;  // whole driver datagrams
  std::vector<std::vector<uint8_t>> bindRecords;
};

std::shared_ptr<FakeDriver> SocketDriver(std::shared_ptr<DriverSockets> state) {
  auto driver = std::make_shared<FakeDriver>();
  // The handler holds its own reference to the state, so the state lives at least as long as the
  // handler.
  driver->SetHandler([state](const FakeDriverRequest& r, uint8_t* out, uint32_t& returned, bool&) -> uint32_t {
    switch (r.code) {
      case IOCTL_SOCKET_BIND:
        state->bindRecords.push_back(r.input);
        // Low byte first: 0x39, 0x30 is 0x3039, or 12345. Bytes 2 and 3 of the request are
        // returned as they came.
        out[0] = 0x39;  // the driver chose port 12345
        out[1] = 0x30;
        out[2] = r.input[2];
        out[3] = r.input[3];
        returned = 4;
        return 0;
      case IOCTL_SOCKET_RECV: {
        // An empty queue looks like a driver on which nothing arrived in time.
        if (state->incoming.empty()) return DRIVER_STATUS_TIMEOUT;
        const auto d = state->incoming.front();
        state->incoming.pop_front();
        // Never writes past the buffer of the request; a longer datagram is cut.
        const size_t n = std::min<size_t>(d.size(), r.outputLength);
        std::copy(d.begin(), d.begin() + n, out);
        returned = static_cast<uint32_t>(n);
        return 0;
      }
      case IOCTL_SOCKET_SEND:
        return 0;
      default:
        return 0xE8010005;
    }
  });
  driver->AddInstance(false, kAdapter, inet_addr("10.0.0.1"));
  return driver;
}

}  // namespace

TEST_F(SocketTest, DriverModeDatagrams) {
  auto state = std::make_shared<DriverSockets>();
  auto driver = SocketDriver(state);
  // The backend must be in place before Initialize, which fails in driver mode when no instance
  // has the adapter's identity.
  SetDriverBackend(driver);
  QvSocketUDP s;
  ASSERT_EQ(s.Initialize(QvConfig::MODE_DRV, kAdapter), QV_RESULT_OK);
  ASSERT_EQ(s.Bind(0), 0);
  // In driver mode the bind request reaches the driver during Bind itself.
  ASSERT_EQ(state->bindRecords.size(), 1u);
  EXPECT_EQ(state->bindRecords[0], std::vector<uint8_t>({0x00, 0x00, 0x00, 0x00}));  // the driver chooses

  const QvSocketUDP::Address peer = Peer("10.0.0.7", 0x1234);
  ASSERT_EQ(s.Connect(&peer), 0);
  // The result counts the caller's data alone: 2, although 18 bytes go to the driver.
  ASSERT_EQ(s.Send("AB", 2, 0), 2);
  const auto sent = driver->Requests(IOCTL_SOCKET_SEND);
  ASSERT_EQ(sent.size(), 1u);
  // peer address, peer port LE, local port LE (12345 = 0x3039), 8 reserved, data
  const std::vector<uint8_t> header = {10, 0, 0, 7, 0x34, 0x12, 0x39, 0x30};
  // 16 bytes of header and 2 of data.
  ASSERT_EQ(sent[0].input.size(), 18u);
  EXPECT_EQ(std::vector<uint8_t>(sent[0].input.begin(), sent[0].input.begin() + 8), header);
  EXPECT_EQ(sent[0].input[16], 'A');
  EXPECT_EQ(sent[0].input[17], 'B');

  // Recv drops datagrams of other peers until the connected one's arrives.
  state->incoming = {
      {10, 0, 0, 8, 0x34, 0x12, 0x39, 0x30, 0, 0, 0, 0, 0, 0, 0, 0, 'n', 'o'},  // another address
      {10, 0, 0, 7, 0x35, 0x12, 0x39, 0x30, 0, 0, 0, 0, 0, 0, 0, 0, 'n', 'o'},  // another port
      {10, 0, 0, 7, 0x34, 0x12, 0x39, 0x30, 9, 9, 9, 9, 9, 9, 9, 9, 'o', 'k', '!'},
  };
  char buffer[16] = {};
  // The first two datagrams differ in the last address byte and in the port, 0x1235 against
  // 0x1234. The third matches and gives 19 - 16 = 3 bytes; its reserved bytes of 9 play no part.
  ASSERT_EQ(s.Recv(buffer, sizeof buffer, 0), 3);
  EXPECT_EQ(std::string(buffer, 3), "ok!");
  const auto receives = driver->Requests(IOCTL_SOCKET_RECV);
  // One request per datagram, so dropping a foreign one means asking the driver again within the
  // same Recv.
  ASSERT_EQ(receives.size(), 3u);
  EXPECT_EQ(receives[0].input, std::vector<uint8_t>({0x39, 0x30}));  // the local port
  // The request makes room for the header in front of the caller's 16 bytes, 32 in all.
  EXPECT_EQ(receives[0].outputLength, sizeof buffer + 16);

  // RecvFrom takes the first datagram and names its sender.
  state->incoming = {{10, 0, 0, 8, 0x00, 0x50, 0x39, 0x30, 0, 0, 0, 0, 0, 0, 0, 0, 'z'}};
  s.CloseSocket();
  ASSERT_EQ(s.Bind(7000), 0);
  // 7000 is 0x1B58, sent low byte first. The third byte is 1 for a port asked for by number and 0
  // when the driver is to choose.
  EXPECT_EQ(state->bindRecords[1], std::vector<uint8_t>({0x58, 0x1B, 0x01, 0x00}));  // 7000, asked for
  QvSocketUDP::Address from{};
  ASSERT_EQ(s.RecvFrom(buffer, sizeof buffer, 0, &from), 1);
  EXPECT_EQ(from.address[3], 8);
  // The port bytes 0x00, 0x50 are read low byte first.
  EXPECT_EQ(from.port, 0x5000);

  const QvSocketUDP::Address to = Peer("10.0.0.9", 80);
  ASSERT_EQ(s.SendTo("q", 1, 0, &to), 1);
  const auto last = driver->Requests(IOCTL_SOCKET_SEND).back();
  // The local port in the header is 0x3039, although 7000 was asked for: the socket uses the port
  // the driver answered with, not the requested one.
  EXPECT_EQ(std::vector<uint8_t>(last.input.begin(), last.input.begin() + 8),
            std::vector<uint8_t>({10, 0, 0, 9, 80, 0, 0x39, 0x30}));
}

TEST_F(SocketTest, DriverModeFramesWithoutAWholeHeaderAndOverlongCounts) {
  // The driver answers a reception with a frame of 0 or 15 bytes, or claims
  // more bytes than the buffer it was given holds.
  struct Script {
    // The claimed count is kept apart from the bytes so that a script can claim more than it
    // delivers.
    std::deque<std::pair<std::vector<uint8_t>, uint32_t>> frames;  // bytes, count claimed
  };
  auto script = std::make_shared<Script>();
  auto driver = std::make_shared<FakeDriver>();
  driver->SetHandler([script](const FakeDriverRequest& r, uint8_t* out, uint32_t& returned, bool&) -> uint32_t {
    if (r.code == IOCTL_SOCKET_BIND) {
      // Echoes the bind request, so the socket keeps the requested port 7001, which is 0x1B59 and
      // appears as 0x59, 0x1B in the header below.
      std::copy(r.input.begin(), r.input.end(), out);
      returned = 4;
      return 0;
    }
    if (r.code != IOCTL_SOCKET_RECV || script->frames.empty()) return DRIVER_STATUS_TIMEOUT;
    const auto [bytes, claimed] = script->frames.front();
    script->frames.pop_front();
    // The copy respects the buffer even when the claimed count does not, so the overlong case
    // tests the socket's arithmetic without damaging memory.
    std::copy(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), r.outputLength), out);
    returned = claimed;
    return 0;
  });
  driver->AddInstance(false, kAdapter, inet_addr("10.0.0.1"));
  SetDriverBackend(driver);
  QvSocketUDP s;
  ASSERT_EQ(s.Initialize(QvConfig::MODE_DRV, kAdapter), QV_RESULT_OK);
  ASSERT_EQ(s.Bind(7001), 0);
  const QvSocketUDP::Address peer = Peer("10.0.0.7", 0x1234);
  ASSERT_EQ(s.Connect(&peer), 0);
  const std::vector<uint8_t> header = {10, 0, 0, 7, 0x34, 0x12, 0x59, 0x1B, 0, 0, 0, 0, 0, 0, 0, 0};
  char buffer[4] = {};
  // Shorter than the 16-byte header: nothing came, for both receptions.
  for (uint32_t size : {0u, 15u}) {
    script->frames = {{std::vector<uint8_t>(header.begin(), header.begin() + size), size}};
    EXPECT_EQ(s.Recv(buffer, sizeof buffer, 0), 0) << size;
    // Queued again because the Recv above has used up the frame.
    script->frames = {{std::vector<uint8_t>(header.begin(), header.begin() + size), size}};
    QvSocketUDP::Address from{};
    EXPECT_EQ(s.RecvFrom(buffer, sizeof buffer, 0, &from), 0) << size;
  }
  // A count beyond the buffer (4 + 16 bytes) is cut to it.
  std::vector<uint8_t> frame = header;
  for (char c : std::string("abcdefgh")) frame.push_back(static_cast<uint8_t>(c));
  // The frame has 24 bytes and claims 1000. The socket's buffer holds 4 + 16 = 20, so the count is
  // cut to 20, and 20 - 16 leaves the 4 bytes "abcd".
  script->frames = {{frame, 1000}};
  EXPECT_EQ(s.Recv(buffer, sizeof buffer, 0), 4);
  EXPECT_EQ(std::string(buffer, 4), "abcd");
}

TEST_F(SocketTest, DriverModeWithoutAnInstance) {
  // A backend is present but has no instances, so the adapter identity cannot be found.
  SetDriverBackend(std::make_shared<FakeDriver>());
  QvSocketUDP s;
  EXPECT_NE(s.Initialize(QvConfig::MODE_DRV, kAdapter), QV_RESULT_OK);
  EXPECT_EQ(s.Bind(0), -1);  // left uninitialised
  EXPECT_EQ(Error(s), "The socket must be initialized");
}
