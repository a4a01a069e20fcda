#pragma once

// Test equipment: the loopback address of an emulated peer that a test names
// is that one unless another run of the tests beside this one holds it, else
// a free one of a range. An address is held by an abstract socket name (which
// every program of the machine sees) until the program ends. The emulators'
// sockets share their ports (SO_REUSEADDR), so two runs on one address would
// not be told apart but would take each other's packets.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace TestLoopbackAddress {

// Holds `address` for this program; false when another program holds it.
inline bool Hold(const std::string& address) {
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const std::string id = "qv-test-loopback-" + address;
  sockaddr_un name{};
  name.sun_family = AF_UNIX;
  std::memcpy(name.sun_path + 1, id.data(), id.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + id.size());
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&name), length) == 0) return true;  // kept open
  ::close(fd);
  return false;
}

struct Choices {
  std::mutex lock;
  std::map<std::string, std::string> taken;  // by the name the test gave
};
inline Choices& TheChoices() {
  static Choices choices;
  return choices;
}

// The address a test that names `wanted` takes: `wanted` itself, held, unless
// another run holds it, else the first free one of `prefix` + first..last. The
// same for the same name throughout the program; an address already taken
// (the answer of an earlier call) is kept.
inline std::string Own(const std::string& wanted, const std::string& prefix = "127.0.0.", int first = 200,
                       int last = 249) {
  Choices& choices = TheChoices();
  std::lock_guard<std::mutex> hold(choices.lock);
  if (auto it = choices.taken.find(wanted); it != choices.taken.end()) return it->second;
  for (const auto& [name, address] : choices.taken) {
    if (address == wanted) return wanted;
  }
  std::string chosen = wanted;
  for (int n = first; !Hold(chosen); ++n) {
    if (n > last) {
      ADD_FAILURE() << "no loopback address of " << prefix << first << " to " << prefix << last << " is free";
      break;
    }
    chosen = prefix + std::to_string(n);
  }
  choices.taken[wanted] = chosen;
  return chosen;
}

// A port that a socket on every local address binds (no address of its own
// keeps two runs apart): `wanted` unless another run holds it, else the first
// free one of first..last.
inline int OwnPort(int wanted, int first, int last) {
  const std::string taken = Own("port " + std::to_string(wanted), "port ", first, last);
  return std::stoi(taken.substr(5));
}

// The four fields of an address as they stand in a datagram.
inline std::vector<uint8_t> Octets(const std::string& address) {
  std::vector<uint8_t> fields;
  size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    const size_t end = address.find('.', at);
    fields.push_back(static_cast<uint8_t>(std::stoi(address.substr(at, end - at))));
    at = end + 1;
  }
  return fields;
}

// The address taken for `wanted` (Own), or `wanted` when none was taken for
// it: what a test passes on where it names the emulator's address again.
inline std::string Chosen(const std::string& wanted) {
  Choices& choices = TheChoices();
  std::lock_guard<std::mutex> hold(choices.lock);
  auto it = choices.taken.find(wanted);
  return it == choices.taken.end() ? wanted : it->second;
}

}  // namespace TestLoopbackAddress
