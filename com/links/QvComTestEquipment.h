#pragma once

// Test equipment: the seams through which a test points the device library
// at emulated peers on loopback, for programs that use the library as a
// shared library. None of them is ever set by the library itself: until a
// test sets one, each stays inert, and the library uses the host's own
// adapters and ARP, the broadcast address and the (absent) kernel drivers.
// Set them before the code under test runs, and Reset afterwards.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DriverBackend.h"
#include "QvExport.h"
#include "QvHostNetwork.h"

class QV_EXPORT QvComTestEquipment {
 public:
  // The host adapters and ARP (null: the host's own).
  static void UseHostNetwork(std::shared_ptr<HostNetworkSource> network);
  // Datagrams meant for 255.255.255.255 go to each of these dotted
  // addresses in turn (empty: the broadcast address again).
  static void RedirectBroadcasts(const std::vector<std::string>& targets);
  // Broadcasts to `port` go to `redirected` (the BOOTP port 68, which tests
  // cannot bind).
  static void RedirectBroadcastPort(uint16_t port, uint16_t redirected);
  // The kernel driver back-end (null: the production one, which finds none).
  static void UseDriverBackend(std::shared_ptr<DriverBackend> backend);
  // Every seam back to the host's own.
  static void Reset();
};
