#pragma once

// Test equipment: the host network that the plug-in gives the device
// library while the program runs against an emulated interface on a
// loopback address. On loopback nothing answers ARP: the kernel delivers an
// address of this machine without asking. A device on Ethernet answers the
// probe of its own address with its MAC; here the emulated interface's MAC,
// as the end-to-end script started the emulator with it, stands for that
// answer. The adapters are those the host's walk gave when it was made (the
// scripted loopback adapter), and they answer for their own addresses; no
// other host is on this network, so every other probe finds nobody at once.
// Nothing is learnt, so there is nothing to forget. Any thread.

#include <cstdint>
#include <vector>

#include "QvAdapterID.h"
#include "QvHostNetwork.h"

namespace tachyra::testing {

class EmulatedNetwork : public HostNetworkSource {
 public:
  // The emulated interface at `address` (network order) with `mac`.
  EmulatedNetwork(std::vector<HostAdapterInfo> adapters, uint32_t address, const QvAdapterID& mac);

  std::vector<HostAdapterInfo> ListAdapters() override;
  bool Resolve(const HostAdapterInfo& adapter, uint32_t address, uint32_t timeoutMs, uint8_t mac[6]) override;
  bool Flush(const HostAdapterInfo& adapter) override;

 private:
  const std::vector<HostAdapterInfo> m_adapters;
  const uint32_t m_device;
  const QvAdapterID m_deviceMac;
};

}  // namespace tachyra::testing
