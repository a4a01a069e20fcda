#pragma once

// A host-side socket of the emulator tests: sends hand-built requests to one
// device port and receives what comes back. The device is named by the
// address its test gave it (TestLoopbackAddress: the one it took in its
// place, when another run beside this one holds that).

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "testing/TestLoopbackAddress.h"

class TestPeer {
 public:
  using Bytes = std::vector<uint8_t>;

  TestPeer(const char* device, uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
    to_.sin_family = AF_INET;
    to_.sin_port = htons(port);
    ::inet_pton(AF_INET, TestLoopbackAddress::Chosen(device).c_str(), &to_.sin_addr);
  }
  ~TestPeer() { ::close(fd_); }
  TestPeer(const TestPeer&) = delete;
  TestPeer& operator=(const TestPeer&) = delete;

  void Send(const Bytes& b) { ::sendto(fd_, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&to_), sizeof to_); }
  // The next datagram, empty when none came within the time.
  Bytes Receive(int timeoutMs = 3000) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return {};
    Bytes b(2048);
    sockaddr_in from{};
    socklen_t len = sizeof from;
    ssize_t n = ::recvfrom(fd_, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
    lastFromPort_ = ntohs(from.sin_port);
    b.resize(n < 0 ? 0 : n);
    return b;
  }
  uint16_t lastFromPort_ = 0;  // the device port the last datagram came from

 private:
  int fd_ = -1;
  sockaddr_in to_{};
};
