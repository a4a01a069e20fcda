/*
 * Runs LinkUDP against real UDP sockets on loopback addresses, so no device or outside network is
 * needed. A RawPeer plays the far end, while FixedAdapters and the socket option observer stand in
 * for the host's adapter table and its multicast calls. The tests cover time-outs, truncation,
 * closing, peer filtering, adapter lookup, multicast and redirected broadcast. The hooks they
 * install are static settings of LinkUDP, so the fixture takes them back after each test. Two
 * tests run a reception on a second thread and disturb it from the first.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "LinkUDP.h"
#include "QvErrorInfo.h"
#include "QvResultCode.h"
#include "testing/TestLoopbackAddress.h"

namespace {

// A plain socket bound to a loopback address of the test.
struct RawPeer {
  // Port 0 lets the kernel choose a free port; getsockname then reads the choice back into `self`,
  // which is where Port() finds it. The check is an EXPECT because the fatal ASSERT macros cannot
  // be used in a constructor.
  explicit RawPeer(const char* address, uint16_t port = 0) {
    fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = inet_addr(address);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof self;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &len);
  }
  ~RawPeer() { ::close(fd); }
  // Takes the port in host order. An empty vector goes out as a datagram of length zero, which UDP
  // delivers like any other.
  void SendTo(uint16_t port, const std::vector<uint8_t>& b, const char* to = "127.0.10.20") {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = inet_addr(to);
    ::sendto(fd, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  uint16_t Port() const { return ntohs(self.sin_port); }
  int fd;
  sockaddr_in self{};
};

// Answers each query with a copy of the same list, so that lookups do not depend on the adapters
// of the machine running the test.
class FixedAdapters : public HostAdapterSource {
 public:
  explicit FixedAdapters(std::vector<HostAdapterInfo> list) : list_(std::move(list)) {}
  std::vector<HostAdapterInfo> ListAdapters() override { return list_; }

 private:
  std::vector<HostAdapterInfo> list_;
};

// Address and mask stay in network byte order, as inet_addr returns them; comparisons in the tests
// use the same form.
HostAdapterInfo Adapter(QvAdapterID id, const char* address, const char* mask, uint32_t index) {
  HostAdapterInfo a;
  a.id = id;
  a.address = inet_addr(address);
  a.mask = inet_addr(mask);
  a.interfaceIndex = index;
  return a;
}

// TearDown also runs after a fatal assertion has left the test body early, which a reset at the
// end of the body would not. The observer must go too, since it may refer to local variables of
// the finished test.
struct LinkUDPTest : ::testing::Test {
  void TearDown() override {
    LinkUDP::SetHostAdapterSource(nullptr);
    LinkUDP::ResetBroadcastRedirect();
    LinkUDP::SetSocketOptionObserver(nullptr);
  }
};

TEST_F(LinkUDPTest, TimeoutIsSplitIntoSecondsAndMicroseconds) {
  long s = -1, us = -1;
  LinkUDP::SplitTimeout(1500, s, us);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(us, 500000);
  // The outputs still hold 1 and 500000 here, so this also shows that zeros are really written.
  LinkUDP::SplitTimeout(0, s, us);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(us, 0);
  // The largest 32-bit count: 4294967 whole seconds leave 295 ms, that is 295000 microseconds.
  // Multiplying the whole count by 1000 in 32 bits would overflow.
  LinkUDP::SplitTimeout(4294967295u, s, us);
  EXPECT_EQ(s, 4294967);
  EXPECT_EQ(us, 295000);
}

TEST_F(LinkUDPTest, LongDatagramIsCutToTheBufferAndAnEmptyOneClosesTheSocket) {
  RawPeer device("127.0.10.20");
  LinkUDP link(false, true);
  link.Connect(QvAdapterID(), "[127.0.10.20]", device.Port(), 8192, 0);
  std::vector<uint8_t> big(100);
  // Each byte holds its own index, so the comparison below would notice shifted data as well as
  // wrong data.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i);
  device.SendTo(link.GetLocalPort(), big, "127.0.0.1");
  device.SendTo(link.GetLocalPort(), {0xEE}, "127.0.0.1");
  uint8_t buffer[42] = {};
  // Of the 100 bytes, 42 fit. The other 58 go with their datagram, so the next call must start at
  // the second one.
  EXPECT_EQ(link.Receive(buffer, sizeof buffer, 1000), 42);
  EXPECT_EQ(0, std::memcmp(buffer, big.data(), 42));
  EXPECT_EQ(link.Receive(buffer, sizeof buffer, 1000), 1);  // the rest of the first is lost
  EXPECT_EQ(buffer[0], 0xEE);
  EXPECT_EQ(link.Receive(buffer, sizeof buffer, 0), 0);  // polls once

  // Receive returns 0 for a time-out, so a datagram of length zero cannot be reported by its
  // count; it ends in the exception checked below.
  device.SendTo(link.GetLocalPort(), {}, "127.0.0.1");
  try {
    link.Receive(buffer, sizeof buffer, 1000);
    FAIL() << "no throw";
  } catch (const QvErrorInfo& e) {
    EXPECT_STREQ(e.Message, "Socket closed");
    EXPECT_EQ(e.ResultCode, QV_RESULT_ABORTED);
    EXPECT_STREQ(e.SourceFile, "LinkUDP");
  }
}

// Runs f and returns the message of the QvErrorInfo it throws ("" if none).
template <typename F>
std::string Thrown(F f) {
  // Other exception types pass through and fail the calling test.
  try {
    f();
  } catch (const QvErrorInfo& e) {
    return e.Message;
  }
  return "";
}

TEST_F(LinkUDPTest, ASignalDuringTheWaitDoesNotEndTheReceptionEarly) {
  struct sigaction quiet {
  }, old{};
  // The handler does nothing but has to exist: the default action of SIGUSR1 would end the
  // process.
  quiet.sa_handler = [](int) {};
  sigemptyset(&quiet.sa_mask);
  ASSERT_EQ(::sigaction(SIGUSR1, &quiet, &old), 0);  // no SA_RESTART: the wait sees EINTR
  RawPeer device("127.0.16.20");
  LinkUDP link(false, true);
  link.Connect(QvAdapterID(), "[127.0.16.20]", device.Port(), 8192, 0);
  // Carries the receiver's pthread id out of the new thread, because the future returned by
  // std::async offers no handle to signal.
  std::promise<pthread_t> started;
  auto received = std::async(std::launch::async, [&] {
    started.set_value(::pthread_self());
    uint8_t buffer[8];
    return link.Receive(buffer, sizeof buffer, 2000);
  });
  const pthread_t receiver = started.get_future().get();
  // Twenty signals 5 ms apart take about 100 ms, well inside the 2000 ms wait. The datagram
  // follows only after the last one, so a reception that gave up on a signal would return without
  // the 3 bytes.
  for (int i = 0; i < 20; ++i) {
    ::pthread_kill(receiver, SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  device.SendTo(link.GetLocalPort(), {1, 2, 3}, "127.0.0.1");
  EXPECT_EQ(received.get(), 3);
  ::sigaction(SIGUSR1, &old, nullptr);
}

// Waits until the thread `tid` (0 until it is known) sleeps in the kernel.
bool BlockedSoon(const std::atomic<pid_t>& tid) {
  // The deadline keeps a thread that never blocks from hanging the test run; the caller gets false
  // after 10 seconds.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    if (const pid_t t = tid.load()) {
      std::string stat;
      // If the file cannot be opened, `stat` stays empty and the next round tries again.
      if (FILE* f = std::fopen(("/proc/self/task/" + std::to_string(t) + "/stat").c_str(), "r")) {
        char buffer[512] = {};
        stat.assign(buffer, std::fread(buffer, 1, sizeof buffer - 1, f));
        std::fclose(f);
      }
      // The state follows the command name in parentheses.
      const size_t close = stat.rfind(')');
      // The search runs from the end because the name may itself contain a parenthesis: in "12 (a)
      // b) S 1" the last one is followed by a space and then the state, hence the offset of 2.
      if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S') return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST_F(LinkUDPTest, CloseEndsAWaitingReceptionAndLaterSendsFail) {
  RawPeer device("127.0.16.21");
  LinkUDP link(false, true);
  link.Connect(QvAdapterID(), "[127.0.16.21]", device.Port(), 8192, 0);
  std::atomic<bool> closed{false};
  std::atomic<int> sentAfterClose{0};
  std::thread sender([&] {
    const uint8_t byte = 7;
    for (int i = 0; i < 2000; ++i) {
      // Read before the send: only a send that began after Close returned may count. Reading it
      // afterwards would also count one that succeeded just before the close.
      const bool wasClosed = closed.load();
      try {
        link.Send(&byte, 1);
        if (wasClosed) ++sentAfterClose;
      } catch (const QvErrorInfo&) {
      }
    }
  });
  std::atomic<pid_t> waiter{0};
  auto waiting = std::async(std::launch::async, [&] {
    uint8_t buffer[8];
    waiter = ::gettid();
    return Thrown([&] {
      // A time-out returns 0 and the loop waits again, so only an exception ends this thread.
      for (;;) link.Receive(buffer, sizeof buffer, 3000);  // the sender's bytes do not come back
    });
  });
  // Closed only once the reception really waits: on a loaded machine the
  // waiting thread may not even have started after a fixed pause.
  ASSERT_TRUE(BlockedSoon(waiter));
  link.Close();
  // Set after Close has returned, so a sender that sees true is certain to be sending on a closed
  // link.
  closed = true;
  // The waiting reception ends as closed, not with an error on a socket
  // number that is no longer ours.
  EXPECT_EQ(waiting.get(), "Socket closed");
  // The counter is final only once the sender has ended.
  sender.join();
  EXPECT_EQ(sentAfterClose, 0);
  const uint8_t byte = 1;
  EXPECT_EQ(Thrown([&] { link.Send(&byte, 1); }), "Socket error");
}

TEST_F(LinkUDPTest, ConnectedLinkSendsToItsPeerAndIgnoresOthers) {
  RawPeer device("127.0.10.20");
  RawPeer stranger("127.0.10.21");
  LinkUDP link(false, true);
  link.Connect(QvAdapterID(), "[127.0.10.20]", device.Port(), 8192, 0);
  const uint8_t hello[3] = {1, 2, 3};
  EXPECT_EQ(link.Send(hello, 3), 3);
  uint8_t got[8];
  // Blocks until the datagram is there, so no pause is needed after the send.
  EXPECT_EQ(::recv(device.fd, got, sizeof got, 0), 3);
  stranger.SendTo(link.GetLocalPort(), {9}, "127.0.0.1");
  uint8_t buffer[8];
  EXPECT_EQ(link.Receive(buffer, sizeof buffer, 100), 0);
}

TEST_F(LinkUDPTest, UnknownAdapterIsRefusedBeforeASocketIsMade) {
  LinkUDP::SetHostAdapterSource(std::make_shared<FixedAdapters>(
      std::vector<HostAdapterInfo>{Adapter(QvAdapterID(0, 0, 0, 0, 0, 0), "127.0.0.1", "255.0.0.0", 1)}));
  LinkUDP link(false, true);
  // The first round tries Bind, the second Connect; both must refuse the identity in the same way.
  for (int connect = 0; connect < 2; ++connect) {
    try {
      if (connect)
        link.Connect(QvAdapterID(1, 2, 3, 4, 5, 6), "[127.0.10.20]", 20200, 8192, 0);
      else
        link.Bind(QvAdapterID(1, 2, 3, 4, 5, 6), 8192, 0);
      FAIL() << "no throw";
    } catch (const QvErrorInfo& e) {
      EXPECT_STREQ(e.Message, "Cannot get host address");
      EXPECT_EQ(e.ResultCode, QV_RESULT_NETWORK_ERROR);
      // Zero because the refusal comes from the adapter lookup and not from a failed system call.
      EXPECT_EQ(e.SystemError, 0u);
    }
    EXPECT_FALSE(link.IsOpen());
  }
  // The any-adapter identity binds every local address; a known adapter its own.
  link.Bind(QvAdapterID(), 8192, 0);
  EXPECT_EQ(link.LocalAddress().sin_addr.s_addr, htonl(INADDR_ANY));
  // Six zero bytes are a different identity from the default-constructed one: this matches the
  // table's entry, while the default means any adapter. The link is bound again without a Close in
  // between.
  link.Bind(QvAdapterID(0, 0, 0, 0, 0, 0), 8192, 0);
  EXPECT_EQ(link.LocalAddress().sin_addr.s_addr, inet_addr("127.0.0.1"));
}

TEST_F(LinkUDPTest, AdapterTableLookups) {
  const QvAdapterID a(0, 0x50, 0xC2, 1, 2, 3), b(0, 0x50, 0xC2, 1, 2, 4);
  // Identity `a` stands at positions 0 and 2 with different addresses, to show which entry a
  // lookup by identity takes.
  LinkUDP::SetHostAdapterSource(std::make_shared<FixedAdapters>(std::vector<HostAdapterInfo>{
      Adapter(a, "192.168.2.1", "255.255.255.0", 2), Adapter(b, "10.0.0.1", "255.0.0.0", 3),
      Adapter(a, "172.16.0.1", "255.255.0.0", 4)}));
  QvAdapterID id;
  EXPECT_TRUE(LinkUDP::GetAdapter(1, id));
  EXPECT_EQ(id, b);
  // Positions count from zero, so 3 is just past the three entries.
  EXPECT_FALSE(LinkUDP::GetAdapter(3, id));
  uint32_t address = 0, mask = 0;
  EXPECT_TRUE(LinkUDP::GetAdapterAddress(a, address));  // the later of two equal identities
  EXPECT_EQ(address, inet_addr("172.16.0.1"));
  EXPECT_TRUE(LinkUDP::GetAdapterMask(a, mask));
  EXPECT_EQ(mask, inet_addr("255.255.0.0"));
  EXPECT_FALSE(LinkUDP::GetAdapterAddress(QvAdapterID(), address));

  LinkUDP::SetHostAdapterSource(std::make_shared<FixedAdapters>(std::vector<HostAdapterInfo>{}));
  EXPECT_FALSE(LinkUDP::GetAdapter(0, id));
}

TEST_F(LinkUDPTest, SystemTableListsLoopback) {
  // No adapter source is set in this test, so the list describes the host itself.
  std::vector<HostAdapterInfo> list = LinkUDP::ListAdapters();
  bool found = false;
  for (const HostAdapterInfo& a : list) {
    if (a.name == "lo") {
      found = true;
      EXPECT_EQ(a.id, QvAdapterID(0, 0, 0, 0, 0, 0));
      EXPECT_EQ(a.address, inet_addr("127.0.0.1"));
      EXPECT_EQ(a.mask, inet_addr("255.0.0.0"));
    }
  }
  EXPECT_TRUE(found);
  // Strictly rising indexes also mean that no interface is listed twice. Starting at 1 lets a list
  // of one entry pass.
  for (size_t i = 1; i < list.size(); ++i) EXPECT_LT(list[i - 1].interfaceIndex, list[i].interfaceIndex);
}

TEST_F(LinkUDPTest, MulticastBindsTheAnyAddressAndJoinsOnTheAdapter) {
  const QvAdapterID nic(0, 0x50, 0xC2, 1, 2, 3);
  LinkUDP::SetHostAdapterSource(
      std::make_shared<FixedAdapters>(std::vector<HostAdapterInfo>{Adapter(nic, "127.0.10.22", "255.0.0.0", 1)}));
  struct Option {
    int name;
    ip_mreq request;
  };
  // Declared outside the link's scope because the link's destructor still reports an option
  // through the observer, which appends here.
  std::vector<Option> options;
  LinkUDP::SetSocketOptionObserver([&](int level, int name, const void* value, socklen_t length) {
    EXPECT_EQ(level, IPPROTO_IP);
    EXPECT_EQ(length, sizeof(ip_mreq));
    Option o{name, {}};
    // Copies the request, as the pointer need not stay valid after the call.
    std::memcpy(&o.request, value, sizeof o.request);
    options.push_back(o);
    return true;  // recorded only: no group traffic in tests
  });
  {
    LinkUDP link(false, true);
    link.SetMulticast("[239.1.2.1]", true);
    // The local port every local address binds: 257 unless a run beside this
    // one holds it.
    const int port = TestLoopbackAddress::OwnPort(257, 258, 299);
    link.Connect(nic, "[127.0.10.20]", 20201, 8192, static_cast<uint16_t>(port));
    // On Linux a socket bound to a unicast address does not receive group datagrams. The adapter's
    // own address therefore shows up in the join request below and not in the bind.
    EXPECT_EQ(link.LocalAddress().sin_addr.s_addr, htonl(INADDR_ANY));
    EXPECT_EQ(link.GetLocalPort(), port);
    ASSERT_EQ(options.size(), 1u);
    EXPECT_EQ(options[0].name, IP_ADD_MEMBERSHIP);
    EXPECT_EQ(options[0].request.imr_multiaddr.s_addr, inet_addr("239.1.2.1"));
    EXPECT_EQ(options[0].request.imr_interface.s_addr, inet_addr("127.0.10.22"));
  }
  // Leaving the scope destroyed the link, and that must drop the membership it had joined.
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(options[1].name, IP_DROP_MEMBERSHIP);
}

TEST_F(LinkUDPTest, BroadcastGoesToTheRedirectedTarget) {
  RawPeer target("127.0.10.23");
  LinkUDP::SetBroadcastTarget(inet_addr("127.0.10.23"));
  LinkUDP::SetBroadcastPort(68, target.Port());
  LinkUDP link(true, false);
  link.Connect(QvAdapterID(), "[255.255.255.255]", 68, 128, 0);
  const uint8_t bytes[2] = {0xB0, 0x07};
  EXPECT_EQ(link.SendTo(bytes, 2, "[255.255.255.255]", 68), 2);
  uint8_t got[4] = {};
  EXPECT_EQ(::recv(target.fd, got, sizeof got, 0), 2);
  EXPECT_EQ(got[0], 0xB0);
}

}  // namespace
