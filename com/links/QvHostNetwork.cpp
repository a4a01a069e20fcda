/*
 * Finds hardware addresses by ARP and forgets learnt ones, either through an installed source or
 * through the Linux kernel. Without a source, resolving sends a datagram to make the kernel ask
 * and then polls the text of its ARP table, while flushing lists the neighbour entries over
 * netlink and deletes them one by one. The installed source is shared state behind a mutex. The
 * adapter list comes from LinkUDP, which is handed the same source.
 */
#include "QvHostNetwork.h"

#include <arpa/inet.h>
#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "LinkUDP.h"

namespace {

constexpr uint16_t kDiscardPort = 9;
constexpr unsigned kArpComplete = 0x2;  // ATF_COM
constexpr auto kArpPoll = std::chrono::milliseconds(20);

struct Globals {
  std::mutex mutex;
  std::shared_ptr<HostNetworkSource> source;
};

// A function-local static is built on first use and thread-safely, so the mutex exists even for a
// call made during static initialisation.
Globals& G() {
  static Globals globals;
  return globals;
}

// Returns its own shared_ptr, so the source outlives a call in progress even if SetSource replaces
// it, and the mutex is not held during a Resolve that may take its whole time-out.
std::shared_ptr<HostNetworkSource> Installed() {
  std::lock_guard<std::mutex> lock(G().mutex);
  return G().source;
}

void CopyId(const QvAdapterID& id, uint8_t mac[6]) {
  for (unsigned long i = 0; i < 6; ++i) mac[i] = id.GetIdentifier(i);
}

// Makes the kernel resolve the address: one empty datagram from the adapter.
void Provoke(const HostAdapterInfo& adapter, uint32_t address) {
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  // The port stays 0, so the kernel picks a free one; the address makes the datagram leave with
  // the adapter's own source address.
  sockaddr_in self{};
  self.sin_family = AF_INET;
  self.sin_addr.s_addr = adapter.address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&self), sizeof self);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(kDiscardPort);
  to.sin_addr.s_addr = address;
  ::sendto(fd, "", 0, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&to), sizeof to);
  ::close(fd);
}

std::string ReadArpTable() {
  std::ifstream in("/proc/net/arp");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool SystemResolve(const HostAdapterInfo& adapter, uint32_t address, uint32_t timeoutMs, uint8_t mac[6]) {
  for (const HostAdapterInfo& own : LinkUDP::ListAdapters()) {
    // The kernel keeps no ARP entry for the host's own addresses, so polling for one would only
    // run into the time-out. The test for 0 keeps an adapter without an address from answering for
    // 0.0.0.0.
    if (own.address == address && address != 0) {
      CopyId(own.id, mac);
      return true;
    }
  }
  Provoke(adapter, address);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // The table is read before the clock is checked, so a time-out of 0 still gets one look. With
    // 50 ms the reads fall at about 0, 20, 40 and 60 ms, the last one just past the deadline.
    if (QvHostNetwork::FindArpEntry(ReadArpTable(), address, adapter.name, mac)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kArpPoll);
  }
}

// One netlink request; for a dump, `entry` sees every neighbour message.
template <typename Entry>
bool NetlinkExchange(int fd, const void* request, size_t length, Entry entry) {
  // nl_pid stays 0, which addresses the kernel.
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  if (::sendto(fd, request, length, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) < 0) return false;
  std::vector<char> buffer(16384);
  // A dump may span several datagrams and ends with NLMSG_DONE. An acknowledgement arrives as
  // NLMSG_ERROR with error 0, so the same loop serves listing and deleting.
  for (;;) {
    const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
    if (n <= 0) return false;
    int remaining = static_cast<int>(n);
    for (auto* h = reinterpret_cast<nlmsghdr*>(buffer.data()); NLMSG_OK(h, remaining); h = NLMSG_NEXT(h, remaining)) {
      if (h->nlmsg_type == NLMSG_DONE) return true;
      if (h->nlmsg_type == NLMSG_ERROR) {
        const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(h));
        return error->error == 0;
      }
      entry(h);
    }
  }
}

bool SystemFlush(const HostAdapterInfo& adapter) {
  int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
  if (fd < 0) return false;
  struct {
    nlmsghdr header;
    ndmsg neighbour;
  } dump{};
  dump.header.nlmsg_len = sizeof dump;
  dump.header.nlmsg_type = RTM_GETNEIGH;
  dump.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  dump.neighbour.ndm_family = AF_INET;
  // Addresses are collected first and deleted after the dump has ended, because both use one
  // socket and an acknowledgement would otherwise mix with the remaining dump messages.
  std::vector<uint32_t> learnt;
  const bool listed = NetlinkExchange(fd, &dump, sizeof dump, [&](nlmsghdr* h) {
    if (h->nlmsg_type != RTM_NEWNEIGH) return;
    const auto* n = static_cast<const ndmsg*>(NLMSG_DATA(h));
    // The dump covers the neighbours of all interfaces, so the others are filtered out here.
    if (n->ndm_ifindex != static_cast<int>(adapter.interfaceIndex)) return;
    // Permanent and NOARP entries were not learnt by ARP and have to survive the flush.
    if (n->ndm_state & (NUD_PERMANENT | NUD_NOARP)) return;
    int length = static_cast<int>(RTM_PAYLOAD(h));
    // RTM_RTA and RTM_PAYLOAD are written for rtmsg; they fit here because ndmsg is also 12 bytes
    // long.
    for (const rtattr* a = RTM_RTA(n); RTA_OK(a, length); a = RTA_NEXT(a, length)) {
      if (a->rta_type == NDA_DST && RTA_PAYLOAD(a) == 4) {
        uint32_t address = 0;
        std::memcpy(&address, RTA_DATA(a), 4);
        learnt.push_back(address);
      }
    }
  });
  // An empty list counts as success; an incomplete listing still has its entries deleted but
  // reports false.
  bool flushed = listed;
  for (uint32_t address : learnt) {
    // The members follow each other without padding (16 + 12 + 4 + 4 = 36 bytes), so the struct is
    // the wire message and its sizeof the message length.
    struct {
      nlmsghdr header;
      ndmsg neighbour;
      rtattr destination;
      uint32_t address;
    } remove{};
    remove.header.nlmsg_len = sizeof remove;
    remove.header.nlmsg_type = RTM_DELNEIGH;
    // Without NLM_F_ACK the kernel would stay silent on success and NetlinkExchange would block in
    // recv.
    remove.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_ACK;
    remove.neighbour.ndm_family = AF_INET;
    remove.neighbour.ndm_ifindex = static_cast<int>(adapter.interfaceIndex);
    remove.destination.rta_type = NDA_DST;
    remove.destination.rta_len = RTA_LENGTH(4);
    remove.address = address;
    // Refused (no right): the rest would be refused too.
    if (!NetlinkExchange(fd, &remove, sizeof remove, [](nlmsghdr*) {})) {
      flushed = false;
      break;
    }
  }
  ::close(fd);
  return flushed;
}

}  // namespace

std::vector<HostAdapterInfo> QvHostNetwork::ListAdapters() { return LinkUDP::ListAdapters(); }

bool QvHostNetwork::Resolve(const HostAdapterInfo& adapter, uint32_t address, uint32_t timeoutMs, uint8_t mac[6]) {
  if (auto source = Installed()) return source->Resolve(adapter, address, timeoutMs, mac);
  return SystemResolve(adapter, address, timeoutMs, mac);
}

bool QvHostNetwork::Flush(const HostAdapterInfo& adapter) {
  if (auto source = Installed()) return source->Flush(adapter);
  return SystemFlush(adapter);
}

void QvHostNetwork::SetSource(std::shared_ptr<HostNetworkSource> source) {
  // LinkUDP gets its copy first, since the move below empties the parameter.
  LinkUDP::SetHostAdapterSource(source);
  std::lock_guard<std::mutex> lock(G().mutex);
  G().source = std::move(source);
}

bool QvHostNetwork::FindArpEntry(const std::string& table, uint32_t address, const std::string& device,
                                 uint8_t mac[6]) {
  std::istringstream lines(table);
  std::string line;
  std::getline(lines, line);  // the column heads
  while (std::getline(lines, line)) {
    char ip[64] = {}, hardware[64] = {}, name[64] = {};
    unsigned type = 0, flags = 0;
    // The columns are address, type, flags, hardware address, mask and device. The mask is skipped
    // by %*s and not counted, hence 5 conversions. The width 63 leaves room for the terminator.
    if (std::sscanf(line.c_str(), "%63s 0x%x 0x%x %63s %*s %63s", ip, &type, &flags, hardware, name) != 5) continue;
    in_addr parsed{};
    if (::inet_pton(AF_INET, ip, &parsed) != 1 || parsed.s_addr != address) continue;
    if (device != name || !(flags & kArpComplete)) continue;
    // Parsed into a local first, so mac is untouched unless the result is true.
    unsigned b[6];
    if (std::sscanf(hardware, "%2x:%2x:%2x:%2x:%2x:%2x", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]) != 6) continue;
    for (int i = 0; i < 6; ++i) mac[i] = static_cast<uint8_t>(b[i]);
    return true;
  }
  return false;
}
