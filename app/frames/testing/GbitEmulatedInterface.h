#pragma once

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "EmuCameraModel.h"
#include "EmuCameraUart.h"
#include "GbitTestPeers.h"
#include "QvComTestEquipment.h"

// What the tests that reach an emulated camera through the grabber library
// itself share: the emulated interface at `address` (or, when another run
// beside this one holds that, at an address of its own; its MAC ending in
// `macLast`) started, a camera of `model` on the steady clock behind its
// UART 0 and on its data channel, and the interface's broadcasts redirected
// to it. Returns the interface's MAC text ("00-50-C2-10-00-xx"); a failed
// start fails the calling test (call through ASSERT_NO_FATAL_FAILURE).
// Test thread only.
namespace GbitEmulatedInterface {

// Holds the address for this program (an abstract socket name, which every
// program of the machine sees, kept until the program ends); false when
// another program holds it.
inline bool Hold(const std::string& address) {
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const std::string id = "qv-test-loopback-" + address;
  sockaddr_un name{};
  name.sun_family = AF_UNIX;
  std::memcpy(name.sun_path + 1, id.data(), id.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + id.size());
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&name), length) == 0) return true;
  ::close(fd);
  return false;
}

// The address the interface that a test names `wanted` takes: that one
// unless another run of the tests beside this one holds it, else a free one
// of 127.0.0.200 to 127.0.0.249 (within the scripted adapter's 127.0.0.0/24,
// used by no test), the same for the same name throughout the program. The emulator's sockets share their ports (SO_REUSEADDR), so two
// runs on one address would not be told apart but would take each other's
// packets.
inline std::string OwnAddress(const std::string& wanted) {
  static std::map<std::string, std::string> taken;  // test thread only
  if (auto it = taken.find(wanted); it != taken.end()) return it->second;
  std::string chosen = wanted;
  for (int n = 200; !Hold(chosen); ++n) {
    if (n > 249) {
      ADD_FAILURE() << "no loopback address of 127.0.0.200 to 127.0.0.249 is free";
      break;
    }
    chosen = "127.0.0." + std::to_string(n);
  }
  taken[wanted] = chosen;
  return chosen;
}

inline std::string Start(const char* wanted, uint8_t macLast, const std::string& model,
                         std::unique_ptr<gbittest::EmulatedCamera>& emulated, std::shared_ptr<nvi::EmuCamera>& camera) {
  const std::string own = OwnAddress(wanted);
  const char* address = own.c_str();
  nvi::EmuOptions options;
  options.address = address;
  options.identity.mac[5] = macLast;
  char mac[18];
  std::snprintf(mac, sizeof mac, "00-50-C2-10-00-%02X", macLast);
  emulated = std::make_unique<gbittest::EmulatedCamera>(options);
  EXPECT_TRUE(emulated->Start());
  camera = std::make_shared<nvi::EmuCamera>(*nvi::EmuCameraModel::Find(model),
                                            std::make_shared<nvi::EmuCameraClock>(nvi::EmuCameraClock::Kind::STEADY));
  nvi::EmuCameraUart::Attach(*emulated->serial, camera, emulated->channel.get());
  QvComTestEquipment::RedirectBroadcasts({address});
  QvComTestEquipment::RedirectBroadcastPort(68, gbittest::kBootpPort);
  return mac;
}

}  // namespace GbitEmulatedInterface
