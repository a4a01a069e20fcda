/*
 * Builds the host's adapter list either from the operating system or from a script text in an
 * environment variable. Both routes first reduce their input to flat InterfaceAddress entries,
 * then let MergeInterfaceAddresses fold them into one adapter per name, and last fill in index and
 * hardware address by name. The system route sorts the result by interface index, while the
 * scripted route keeps the order of the text. Nothing is cached, so each read looks at the
 * variable and the host afresh.
 */
#include "HostAdapters.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>


namespace qv::platform {

namespace {

// ParseHex takes from one to this many bytes, so a scripted address need not have the six of
// Ethernet.
constexpr size_t kMostHardwareBytes = 8;

// Any failure, of the socket or of the ioctl, leaves the six zero bytes set at the start, so the
// result has six bytes either way.
std::vector<uint8_t> HardwareAddress(const std::string& name) {
  std::vector<uint8_t> bytes(6, 0);
  // The datagram socket is only a handle for the interface ioctl; nothing is sent through it.
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return bytes;
  ifreq request{};
  // The request starts zeroed and at most IFNAMSIZ - 1 characters are copied, so the name stays
  // terminated.
  std::strncpy(request.ifr_name, name.c_str(), IFNAMSIZ - 1);
  if (::ioctl(fd, SIOCGIFHWADDR, &request) == 0) {
    const auto* b = reinterpret_cast<const unsigned char*>(request.ifr_hwaddr.sa_data);
    bytes.assign(b, b + 6);
  }
  ::close(fd);
  return bytes;
}

// Keeps empty parts: "a;;b" gives "a", "" and "b", and an empty text gives one empty part. The
// result therefore has at least one element, which ParseEntry needs for fields[0].
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// Reads two-digit pairs with one separator between them: "00-1A" gives 0x00 and 0x1A. "001A" fails
// for want of a separator, "00-1" for an incomplete pair.
bool ParseHex(const std::string& text, std::vector<uint8_t>& bytes) {
  bytes.clear();
  size_t i = 0;
  while (i < text.size()) {
    if (i + 2 > text.size() || !std::isxdigit(static_cast<unsigned char>(text[i])) ||
        !std::isxdigit(static_cast<unsigned char>(text[i + 1])))
      return false;
    bytes.push_back(static_cast<uint8_t>(std::strtoul(text.substr(i, 2).c_str(), nullptr, 16)));
    i += 2;
    if (i < text.size()) {
      if (text[i] != '-' && text[i] != ':') return false;
      // A separator must be followed by another pair, so "00-" is refused here.
      if (++i == text.size()) return false;
    }
  }
  return !bytes.empty() && bytes.size() <= kMostHardwareBytes;
}

bool ParseDotted(const std::string& text, uint32_t& address) {
  in_addr parsed{};
  if (::inet_pton(AF_INET, text.c_str(), &parsed) != 1) return false;
  // inet_pton already delivers network byte order, the same order that the system walk copies from
  // sin_addr.
  address = parsed.s_addr;
  return true;
}

// One "name=MAC[,address/mask]..." entry; false when it cannot be read.
bool ParseEntry(const std::string& entry, std::vector<InterfaceAddress>& addresses,
                std::vector<std::pair<std::string, std::vector<uint8_t>>>& hardware) {
  // Entries already appended stay in both output lists when a later field fails; the caller then
  // drops the lists.
  size_t equals = entry.find('=');
  if (equals == std::string::npos || equals == 0) return false;
  const std::string name = entry.substr(0, equals);
  std::vector<std::string> fields = Split(entry.substr(equals + 1), ',');
  std::vector<uint8_t> mac;
  if (!ParseHex(fields[0], mac)) return false;
  hardware.emplace_back(name, mac);
  // A presence entry comes first so that a name with no address field still becomes an adapter.
  addresses.push_back({name, false, 0, 0});
  for (size_t f = 1; f < fields.size(); ++f) {
    size_t slash = fields[f].find('/');
    if (slash == std::string::npos) return false;
    InterfaceAddress a{name, true, 0, 0};
    if (!ParseDotted(fields[f].substr(0, slash), a.address) || !ParseDotted(fields[f].substr(slash + 1), a.mask))
      return false;
    addresses.push_back(a);
  }
  return true;
}

}  // namespace

// A linear search by name keeps the order of first appearance. For "eth0" present, "lo" with an
// address, then "eth0" with two addresses, the result is eth0 with the first of its two, then lo.
std::vector<HostAdapter> MergeInterfaceAddresses(const std::vector<InterfaceAddress>& entries) {
  std::vector<HostAdapter> adapters;
  std::vector<bool> addressed;
  for (const InterfaceAddress& entry : entries) {
    auto it = std::find_if(adapters.begin(), adapters.end(),
                           [&](const HostAdapter& a) { return a.name == entry.name; });
    if (it == adapters.end()) {
      adapters.push_back(HostAdapter{entry.name, 0, {}, 0, 0});
      addressed.push_back(false);
      // push_back may move the elements, so the iterator is taken anew.
      it = adapters.end() - 1;
    }
    const size_t at = static_cast<size_t>(it - adapters.begin());
    if (entry.ipv4 && !addressed[at]) {
      it->address = entry.address;
      it->mask = entry.mask;
      addressed[at] = true;
    }
  }
  return adapters;
}

// The output is filled only after every entry was read, so an errno result leaves it empty.
// Entries are judged from left to right: an unreadable one before "error=5" gives EINVAL, not 5.
int ParseHostAdapterScript(const std::string& script, std::vector<HostAdapter>& adapters) {
  adapters.clear();
  std::vector<InterfaceAddress> addresses;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> hardware;
  for (const std::string& entry : Split(script, ';')) {
    if (entry.empty()) continue;
    if (entry.rfind("error=", 0) == 0) {
      char* end = nullptr;
      const long number = std::strtol(entry.c_str() + 6, &end, 10);
      // The number must be decimal, fill the rest of the entry and lie from 1 to 4095; 0 is
      // refused because it would read as success.
      if (end == entry.c_str() + 6 || *end != '\0' || number <= 0 || number > 4095) return EINVAL;
      return static_cast<int>(number);
    }
    if (!ParseEntry(entry, addresses, hardware)) return EINVAL;
  }
  adapters = MergeInterfaceAddresses(addresses);
  for (HostAdapter& adapter : adapters) {
    adapter.index = ::if_nametoindex(adapter.name.c_str());
    for (const auto& [name, mac] : hardware)
      if (name == adapter.name) adapter.hardwareAddress = mac;  // the last one given
  }
  return 0;
}

void ScriptHostAdaptersForTest(const std::string& script) {
  if (script.empty()) {
    ::unsetenv(kHostAdapterScriptVariable);
  } else {
    ::setenv(kHostAdapterScriptVariable, script.c_str(), 1);
  }
}

int ReadHostAdapters(std::vector<HostAdapter>& adapters) {
  adapters.clear();
  // A variable that is set but empty counts as a script with no adapters, giving an empty list and
  // 0.
  if (const char* script = std::getenv(kHostAdapterScriptVariable)) return ParseHostAdapterScript(script, adapters);
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return errno != 0 ? errno : EIO;
  std::vector<InterfaceAddress> entries;
  for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    // getifaddrs may list an interface without an address, so the pointer is checked before its
    // family is read.
    if (a->ifa_name == nullptr || a->ifa_addr == nullptr) continue;
    const int family = a->ifa_addr->sa_family;
    if (family == AF_PACKET) {
      entries.push_back({a->ifa_name, false, 0, 0});
    } else if (family == AF_INET) {
      InterfaceAddress entry{a->ifa_name, true, reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr, 0};
      if (a->ifa_netmask != nullptr) entry.mask = reinterpret_cast<const sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr;
      entries.push_back(entry);
    }
  }
  ::freeifaddrs(list);
  adapters = MergeInterfaceAddresses(entries);
  for (HostAdapter& adapter : adapters) {
    adapter.index = ::if_nametoindex(adapter.name.c_str());
    adapter.hardwareAddress = HardwareAddress(adapter.name);
  }
  // Sorting comes after the indexes are filled in. Stability keeps the walk's order among equal
  // indexes, such as several names for which if_nametoindex gave 0.
  std::stable_sort(adapters.begin(), adapters.end(),
                   [](const HostAdapter& a, const HostAdapter& b) { return a.index < b.index; });
  return 0;
}

}  // namespace qv::platform
