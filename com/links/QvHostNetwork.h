#pragma once

// The host's network as the choice of a camera's address sees it: the table
// of host adapters (the one discovery and the UDP links use) and ARP, that
// is who answers for an address on an adapter's network, and forgetting
// what the host has learnt there. One source serves both; a test installs a
// fake through QvComTestEquipment, and until then the host's own network is
// used. Stateless apart from the installed source; any thread may call.
//
// Linux stand-ins:
// - Resolve sends one empty UDP datagram from the adapter's address to the
//   address (the discard port), which makes the kernel ask by ARP, then
//   looks for a complete entry of the address on the adapter's interface in
//   /proc/net/arp until the time is up. The host's own addresses answer
//   with the hardware address of their adapter.
// - Flush deletes the interface's learnt neighbour entries through netlink
//   (RTM_DELNEIGH); without the right to (CAP_NET_ADMIN) nothing is deleted.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QvAdapterID.h"
#include "QvExport.h"

// One host network adapter; address and mask in network byte order.
struct HostAdapterInfo {
  QvAdapterID id;
  uint32_t address = 0;
  uint32_t mask = 0;
  uint32_t interfaceIndex = 0;
  std::string name;
};

// Where the adapter table comes from.
class HostAdapterSource {
 public:
  virtual ~HostAdapterSource() = default;
  virtual std::vector<HostAdapterInfo> ListAdapters() = 0;
};

// The whole host network: the adapter table and ARP.
class HostNetworkSource : public HostAdapterSource {
 public:
  // True when a host answered for `address` (network order) on the
  // adapter's network within timeoutMs; `mac` then holds its hardware
  // address.
  virtual bool Resolve(const HostAdapterInfo& adapter, uint32_t address, uint32_t timeoutMs, uint8_t mac[6]) = 0;
  // Deletes what the host learnt by ARP on the adapter's interface; false
  // when it could not.
  virtual bool Flush(const HostAdapterInfo& adapter) = 0;
};

class QV_EXPORT QvHostNetwork {
 public:
  static std::vector<HostAdapterInfo> ListAdapters();
  static bool Resolve(const HostAdapterInfo& adapter, uint32_t address, uint32_t timeoutMs, uint8_t mac[6]);
  static bool Flush(const HostAdapterInfo& adapter);

  // Null puts the host's own network back (QvComTestEquipment calls it).
  static void SetSource(std::shared_ptr<HostNetworkSource> source);

  // The hardware address of a complete entry for `address` (network order)
  // on the interface `device`, in the text of /proc/net/arp.
  static bool FindArpEntry(const std::string& table, uint32_t address, const std::string& device, uint8_t mac[6]);
};
