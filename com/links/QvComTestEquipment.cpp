/*
 * Passes each test seam on to the module that keeps its state: the host network source, the UDP
 * broadcast redirection and the driver back-end.
 */
#include "QvComTestEquipment.h"

#include <arpa/inet.h>

#include "LinkUDP.h"

void QvComTestEquipment::UseHostNetwork(std::shared_ptr<HostNetworkSource> network) {
  QvHostNetwork::SetSource(std::move(network));
}

void QvComTestEquipment::RedirectBroadcasts(const std::vector<std::string>& targets) {
  std::vector<uint32_t> addresses;
  // inet_addr gives network byte order; a text it cannot read becomes INADDR_NONE, the same bits
  // as 255.255.255.255.
  for (const std::string& t : targets) addresses.push_back(::inet_addr(t.c_str()));
  LinkUDP::SetBroadcastTargets(addresses);
}

void QvComTestEquipment::RedirectBroadcastPort(uint16_t port, uint16_t redirected) {
  LinkUDP::SetBroadcastPort(port, redirected);
}

void QvComTestEquipment::UseDriverBackend(std::shared_ptr<DriverBackend> backend) {
  SetDriverBackend(std::move(backend));
}

void QvComTestEquipment::Reset() {
  QvHostNetwork::SetSource(nullptr);
  LinkUDP::ResetBroadcastRedirect();
  SetDriverBackend(nullptr);
}
