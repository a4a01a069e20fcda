/*
 * Answers adapter listings and address probes from values fixed at construction, so no packet is
 * sent and no timeout is waited for.
 */
#include "EmulatedNetwork.h"

#include <utility>

namespace tachyra::testing {

namespace {

void CopyId(const QvAdapterID& id, uint8_t mac[6]) {
  for (unsigned long i = 0; i < 6; ++i) mac[i] = id.GetIdentifier(i);
}

}  // namespace

EmulatedNetwork::EmulatedNetwork(std::vector<HostAdapterInfo> adapters, uint32_t address, const QvAdapterID& mac)
    : m_adapters(std::move(adapters)), m_device(address), m_deviceMac(mac) {}

std::vector<HostAdapterInfo> EmulatedNetwork::ListAdapters() { return m_adapters; }

bool EmulatedNetwork::Resolve(const HostAdapterInfo&, uint32_t address, uint32_t, uint8_t mac[6]) {
  if (address == 0) return false;
  // The device is compared before the adapters, so its MAC wins should both hold the same address.
  if (address == m_device) {
    CopyId(m_deviceMac, mac);
    return true;
  }
  for (const HostAdapterInfo& own : m_adapters) {
    if (own.address == address) {
      CopyId(own.id, mac);
      return true;
    }
  }
  // As with address 0, mac stays unwritten.
  return false;
}

bool EmulatedNetwork::Flush(const HostAdapterInfo&) { return true; }

}  // namespace tachyra::testing
