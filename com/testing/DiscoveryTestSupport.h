/*
 * Lets tests run the network code without real adapters or devices. UseAdapters and
 * RedirectBroadcasts replace process-wide settings of LinkUDP, so a test calls them before the
 * code under test looks for adapters or sends a broadcast. ScriptedPeer then plays the far end:
 * its own thread receives each datagram, records it with its sender and sends back whatever the
 * answer function returns. The test thread reads those records through locked copies and usually
 * waits for them with WaitFor.
 */
#pragma once

// Helpers of the discovery and socket tests: a fixed host adapter table on
// loopback, a software root in a temporary folder, and a scripted peer that
// answers whatever arrives on one loopback address and port.

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LinkUDP.h"

namespace testsupport {

class FixedAdapters : public HostAdapterSource {
 public:
  explicit FixedAdapters(std::vector<HostAdapterInfo> list) : list_(std::move(list)) {}
  std::vector<HostAdapterInfo> ListAdapters() override { return list_; }

 private:
  std::vector<HostAdapterInfo> list_;
};

// An adapter on the loopback interface with its own address.
inline HostAdapterInfo LoopbackAdapter(const QvAdapterID& id, const char* address) {
  HostAdapterInfo a;
  a.id = id;
  a.address = inet_addr(address);
  a.mask = inet_addr("255.0.0.0");
  a.interfaceIndex = if_nametoindex("lo");
  a.name = "lo";
  return a;
}

inline void UseAdapters(std::vector<HostAdapterInfo> list) {
  LinkUDP::SetHostAdapterSource(std::make_shared<FixedAdapters>(std::move(list)));
}

// Each entry is a dotted IPv4 address, converted to network byte order by inet_addr before it is
// handed over.
inline void RedirectBroadcasts(const std::vector<const char*>& targets) {
  std::vector<uint32_t> list;
  for (const char* t : targets) list.push_back(inet_addr(t));
  LinkUDP::SetBroadcastTargets(list);
}

// A UDP socket on address:port; answers each datagram through `answer`.
class ScriptedPeer {
 public:
  using Answer = std::function<std::vector<std::vector<uint8_t>>(const std::vector<uint8_t>& request)>;

  ScriptedPeer(const char* address, uint16_t port, Answer answer) : answer_(std::move(answer)) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_port = htons(port);
    self.sin_addr.s_addr = inet_addr(address);
    // A failed bind, for instance on a port already taken, does not throw. The test has to look at
    // Bound().
    bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&self), sizeof self) == 0;
    // Port 0 lets the system choose, so the real port is read back from the socket.
    socklen_t length = sizeof self;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&self), &length);
    port_ = ntohs(self.sin_port);
    // Started last, when the socket and the fields that Loop uses are ready.
    thread_ = std::thread([this] { Loop(); });
  }
  ~ScriptedPeer() {
    // Loop sees the flag after at most one 20 ms poll. The join must come before the close, or the
    // thread could still use the descriptor.
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  bool Bound() const { return bound_; }
  uint16_t Port() const { return port_; }
  // Returns a copy, because the thread may append to the list as soon as the lock is released.
  std::vector<std::vector<uint8_t>> Received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  std::vector<sockaddr_in> Senders() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return senders_;
  }
  bool WaitFor(size_t count, int timeoutMs) const {
    for (int waited = 0; waited < timeoutMs; waited += 5) {
      if (Received().size() >= count) return true;
      ::usleep(5000);
    }
    // One last look, for a datagram that came during the final sleep. With a timeout of 0 this is
    // the only look.
    return Received().size() >= count;
  }
  void SendTo(const sockaddr_in& to, const std::vector<uint8_t>& bytes) {
    ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }

 private:
  void Loop() {
    // Larger than any UDP datagram, which is below 65536 bytes, so nothing is cut off.
    std::vector<uint8_t> buffer(70000);
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      sockaddr_in from{};
      socklen_t length = sizeof from;
      ssize_t n = ::recvfrom(fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
      if (n < 0) continue;
      std::vector<uint8_t> request(buffer.begin(), buffer.begin() + n);
      {
        // Recorded before the answer goes out, so a test that has seen the answer also finds the
        // request. The lock is dropped before the answer function runs, so that function may call
        // Received().
        std::lock_guard<std::mutex> lock(mutex_);
        received_.push_back(request);
        senders_.push_back(from);
      }
      if (answer_)
        for (const auto& a : answer_(request)) SendTo(from, a);
    }
  }

  Answer answer_;
  int fd_ = -1;
  bool bound_ = false;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<std::vector<uint8_t>> received_;
  std::vector<sockaddr_in> senders_;
  std::thread thread_;
};

}  // namespace testsupport
