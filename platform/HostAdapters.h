#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv::platform {

// One network adapter of the host: its interface name and index, its
// hardware address (six bytes for Ethernet, all zero for "lo") and its first
// IPv4 address and mask in network byte order (0 when it has none).
struct HostAdapter {
  std::string name;
  uint32_t index = 0;
  std::vector<uint8_t> hardwareAddress;
  uint32_t address = 0;
  uint32_t mask = 0;
};

// One address of an interface as the system lists it: an IPv4 address with
// its mask, or only the interface's presence (a link-layer entry).
struct InterfaceAddress {
  std::string name;
  bool ipv4 = false;
  uint32_t address = 0;
  uint32_t mask = 0;
};

// The host's adapters, the one walk that the device library and the
// application's adapter selection share: every interface that has a
// link-layer or an IPv4 entry, in interface-index order, its hardware
// address by SIOCGIFHWADDR, only its first IPv4 address taken. 0, or the
// errno of a failing getifaddrs (the list is then empty). Any thread.
int ReadHostAdapters(std::vector<HostAdapter>& adapters);

// The adapters the entries name, in the order their names first appear:
// the first IPv4 entry of each gives its address and mask. Index and
// hardware address are left to the caller.
std::vector<HostAdapter> MergeInterfaceAddresses(const std::vector<InterfaceAddress>& entries);

// ==== test equipment ====
// The environment variable QV_TEST_HOST_ADAPTERS, when set, stands for the
// host's adapters in every copy of this walk of the process (each library
// that links it) and in the programs a test starts. Its text is a list of
// adapters separated by ";", each "name=MAC" followed by ",address/mask"
// for each IPv4 address (dotted; MAC as hexadecimal byte pairs joined by
// "-" or ":"), in the order the walk reports them; the index is that of the
// host's interface of that name (0 when there is none), so that a scripted
// adapter named "lo" sends through loopback. "error=N" makes the walk fail
// with errno N. A text that cannot be read gives errno EINVAL. Inert while
// the variable is unset.
inline constexpr const char* kHostAdapterScriptVariable = "QV_TEST_HOST_ADAPTERS";
// Sets (or, with an empty text, clears) the variable for the process.
void ScriptHostAdaptersForTest(const std::string& script);
// The adapters of a script text; 0 or the errno the script gives.
int ParseHostAdapterScript(const std::string& script, std::vector<HostAdapter>& adapters);
// ==== end test equipment ====

}  // namespace qv::platform
