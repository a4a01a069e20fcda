#pragma once

// Discovery on the emulated interface: the device answers the module
// identity query on its own address (the core does that), and takes a BOOTP
// reply addressed to its MAC address as its new IP address. The device keeps
// listening on its loopback address; the new address only shows in the
// identity answers that follow.
//
// The BOOTP client port is 68 on a real network; tests, which cannot bind
// it, give another port on the device's address.
//
// A device fresh from the factory has no address yet: with
// `unassignedUntilBootp` it reports 0.0.0.0 until a BOOTP reply gives it one
// (it still listens on its loopback address).

#include <cstdint>
#include <memory>
#include <vector>

#include "EmuDevice.h"

namespace nvi {

class EmuDiscovery {
 public:
  // Installs the identity hook on `device` and opens the BOOTP port on the
  // device's address. The device must outlive this object's use, and the
  // object may be destroyed before the device.
  EmuDiscovery(EmuDevice& device, uint16_t bootpPort, bool unassignedUntilBootp = false);
  bool Start(std::string* error = nullptr);

  // The address the identity answer reports (network order bytes), and
  // whether a BOOTP reply changed it.
  bool Assigned() const;
  std::vector<uint8_t> ReportedAddress() const;
  // Every BOOTP datagram received (accepted or not), in order.
  std::vector<std::vector<uint8_t>> BootpDatagrams() const;
  bool WaitForBootp(size_t count, uint32_t timeoutMs) const;

  // Reads a BOOTP reply: true when it is a whole reply (op 2, Ethernet, hlen
  // 6, at least 300 bytes) whose chaddr is `mac`; `ip` gets yiaddr.
  static bool ReadBootpReply(const uint8_t* data, size_t size, const uint8_t mac[6], uint8_t ip[4]);

 private:
  struct State;
  EmuDevice& device_;
  uint16_t bootpPort_;
  bool unassignedUntilBootp_;
  std::shared_ptr<State> state_;
};

}  // namespace nvi
