/*
 * Lets an emulated device take its reported IP address from a BOOTP reply. A command hook takes
 * over the identity query, and an extra port on the device listens for replies; the two work on
 * different threads and meet in a shared, mutex-guarded state. A reply that carries the device's
 * MAC address stores the new address there, and the next identity answer reports it.
 */
#include "EmuDiscovery.h"

#include <arpa/inet.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace nvi {

namespace {

constexpr size_t kBootpSize = 300;

}  // namespace

// Held through a shared pointer by this object and by the hook and handler that Start registers.
// The device has no way to remove a hook, so the state must be able to outlive the EmuDiscovery
// object.
struct EmuDiscovery::State {
  mutable std::mutex mutex;
  mutable std::condition_variable cv;
  bool assigned = false;
  uint8_t ip[4] = {};
  std::vector<std::vector<uint8_t>> datagrams;
};

EmuDiscovery::EmuDiscovery(EmuDevice& device, uint16_t bootpPort, bool unassignedUntilBootp)
    : device_(device),
      bootpPort_(bootpPort),
      unassignedUntilBootp_(unassignedUntilBootp),
      state_(std::make_shared<State>()) {
  in_addr own = device.Address();
  if (!device.Options().identity.address.empty()) ::inet_pton(AF_INET, device.Options().identity.address.c_str(), &own);
  if (!unassignedUntilBootp) std::memcpy(state_->ip, &own.s_addr, 4);
}

// Accepts a BOOTP reply (2) for Ethernet (1) with 6-byte hardware addresses whose client address
// at offset 28 equals mac, and copies the assigned address from offset 16. The size check comes
// first and keeps these fixed offsets within the data. On false, ip is left unwritten.
bool EmuDiscovery::ReadBootpReply(const uint8_t* data, size_t size, const uint8_t mac[6], uint8_t ip[4]) {
  if (data == nullptr || size < kBootpSize) return false;
  if (data[0] != 2 || data[1] != 1 || data[2] != 6) return false;
  if (std::memcmp(data + 28, mac, 6) != 0) return false;
  std::memcpy(ip, data + 16, 4);
  return true;
}

bool EmuDiscovery::Start(std::string* error) {
  std::shared_ptr<State> state = state_;
  const EmuIdentity identity = device_.Options().identity;
  EmuDevice* device = &device_;
  // The identity answer with the reported address; the core's answer is used
  // as long as no address was assigned (unless the device has none yet).
  const bool unassigned = unassignedUntilBootp_;
  device_.OnCommand([state, device, unassigned](EmuPort& port, const Datagram& d, const WireHeader& request) {
    if (request.command != kCmdModule || request.address != kModuleIdentity) return false;
    uint8_t ip[4];
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      // Returning false passes the query on to the device's own identity answer. That happens just
      // when no address was assigned and the device is not meant to start without one.
      if (!state->assigned && !unassigned) return false;
      std::memcpy(ip, state->ip, 4);
    }
    const EmuIdentity& id = device->Options().identity;
    std::vector<uint8_t> payload = {id.deviceId, id.moduleId,     id.subModuleId,
                                    id.vendorId, id.versionMinor, id.versionMajor};
    payload.insert(payload.end(), id.mac, id.mac + 6);
    payload.insert(payload.end(), ip, ip + 4);
    if (!id.shortAnswer) {
      payload.push_back(id.multicast[0]);
      payload.push_back(id.multicast[1]);
      payload.push_back(static_cast<uint8_t>(id.channelCount - 1));
      payload.push_back(0);
    }
    WireHeader answer = request;
    answer.flags = device->ResetFlag() ? kFlagReset : 0;
    answer.length = static_cast<uint16_t>(payload.size());
    // Sent straight through the port, so the fault counters in SendAnswer are neither applied nor
    // counted down for this answer.
    port.SendTo(d.from, EncodePacket(answer, payload.data(), payload.size()));
    return true;
  });
  EmuPort* port = device_.AddPort(
      bootpPort_,
      [state, identity](EmuPort&, const Datagram& d) {
        uint8_t ip[4];
        const bool mine = ReadBootpReply(d.bytes.data(), d.bytes.size(), identity.mac, ip);
        {
          std::lock_guard<std::mutex> lock(state->mutex);
          // Datagrams for other devices are kept as well, so WaitForBootp counts them too. A later
          // matching reply replaces an address assigned before.
          state->datagrams.push_back(d.bytes);
          if (mine) {
            std::memcpy(state->ip, ip, 4);
            state->assigned = true;
          }
        }
        state->cv.notify_all();
      },
      error);
  return port != nullptr;
}

bool EmuDiscovery::Assigned() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->assigned;
}

std::vector<uint8_t> EmuDiscovery::ReportedAddress() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return std::vector<uint8_t>(state_->ip, state_->ip + 4);
}

std::vector<std::vector<uint8_t>> EmuDiscovery::BootpDatagrams() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->datagrams;
}

// Counts from the creation of this object, as the list is not cleared. Returns false if the
// timeout passes first.
bool EmuDiscovery::WaitForBootp(size_t count, uint32_t timeoutMs) const {
  std::unique_lock<std::mutex> lock(state_->mutex);
  return state_->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return state_->datagrams.size() >= count; });
}

}  // namespace nvi
