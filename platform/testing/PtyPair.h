#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <string>

#include "HostSerialPort.h"

namespace qv::platform::testing {

// Test equipment: a pseudo-terminal pair standing in for a COM port. The
// slave is the port's device; the test plays the far end on the master.
// With a COM number the port's device path names the slave while it lives.
struct PtyPair {
  explicit PtyPair(unsigned comPort = 0) : com(comPort) {
    char name[256] = {};
    EXPECT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    path = name;
    if (com != 0) HostSerialPort::SetDevicePath(com, path);
  }
  ~PtyPair() {
    if (com != 0) HostSerialPort::SetDevicePath(com, "");
    ::close(slave);
    ::close(master);
  }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  // What the far end receives: until `count` bytes came or a read waited
  // `timeoutMs` in vain.
  std::string ReadMaster(size_t count, int timeoutMs = 1000) {
    std::string out;
    while (out.size() < count) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, timeoutMs) <= 0) break;
      char b[256];
      ssize_t n = ::read(master, b, sizeof b);
      if (n <= 0) break;
      out.append(b, static_cast<size_t>(n));
    }
    return out;
  }
  void WriteMaster(const std::string& text) {
    EXPECT_EQ(::write(master, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }

  unsigned com;
  int master = -1, slave = -1;
  std::string path;
};

}  // namespace qv::platform::testing
