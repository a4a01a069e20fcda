/*
 * Checks how interface addresses are merged into adapters, how the host's own list is read, and
 * how a script text takes the host's place. The merge case feeds MergeInterfaceAddresses directly
 * and doesn't depend on the machine, while the others go through ReadHostAdapters, which returns 0
 * or an errno value and fills the caller's vector. Scripts are process-wide state, so they are set
 * through a guard object that ends with its scope.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <net/if.h>

#include <algorithm>
#include <cerrno>

#include "HostAdapters.h"

using namespace qv::platform;

namespace {

// The result is in network byte order. A malformed text gives 0xFFFFFFFF, the same value as
// 255.255.255.255.
uint32_t Dotted(const char* text) { return ::inet_addr(text); }

// The script variable set while the case runs.
struct Scripted {
  explicit Scripted(const std::string& script) { ScriptHostAdaptersForTest(script); }
  // Runs on the early return of a failed ASSERT too, so the script doesn't leak into the next
  // case.
  ~Scripted() { ScriptHostAdaptersForTest(""); }
};

}  // namespace

TEST(HostAdapters, EachAdapterKeepsItsFirstIpv4AddressAndOneWithoutHasNone) {
  const std::vector<InterfaceAddress> entries = {
      {"eth0", false, 0, 0},
      {"eth0", true, Dotted("192.168.1.10"), Dotted("255.255.255.0")},
      {"lo", false, 0, 0},
      {"lo", true, Dotted("127.0.0.1"), Dotted("255.0.0.0")},
      {"eth0", true, Dotted("10.0.0.7"), Dotted("255.0.0.0")},
      {"wlan0", false, 0, 0},
      {"tun0", true, Dotted("10.8.0.1"), Dotted("255.255.255.255")},
  };
  std::vector<HostAdapter> adapters = MergeInterfaceAddresses(entries);
  ASSERT_EQ(adapters.size(), 4u);
  EXPECT_EQ(adapters[0].name, "eth0");
  EXPECT_EQ(adapters[0].address, Dotted("192.168.1.10"));
  EXPECT_EQ(adapters[0].mask, Dotted("255.255.255.0"));
  EXPECT_EQ(adapters[1].name, "lo");
  EXPECT_EQ(adapters[1].address, Dotted("127.0.0.1"));
  EXPECT_EQ(adapters[2].name, "wlan0");
  EXPECT_EQ(adapters[2].address, 0u);
  EXPECT_EQ(adapters[2].mask, 0u);
  EXPECT_EQ(adapters[3].name, "tun0") << "an interface with an IPv4 address only is an adapter too";
}

TEST(HostAdapters, TheHostsOwnWalkListsLoopbackWithAZeroHardwareAddressInIndexOrder) {
  std::vector<HostAdapter> adapters;
  ASSERT_EQ(ReadHostAdapters(adapters), 0);
  auto lo = std::find_if(adapters.begin(), adapters.end(), [](const HostAdapter& a) { return a.name == "lo"; });
  ASSERT_NE(lo, adapters.end());
  EXPECT_EQ(lo->index, ::if_nametoindex("lo"));
  // Loopback reports six zero bytes, not an empty address.
  EXPECT_EQ(lo->hardwareAddress, std::vector<uint8_t>(6, 0));
  EXPECT_EQ(lo->address, Dotted("127.0.0.1"));
  EXPECT_EQ(lo->mask, Dotted("255.0.0.0"));
  for (size_t i = 1; i < adapters.size(); ++i) EXPECT_LE(adapters[i - 1].index, adapters[i].index);
}

TEST(HostAdapters, AScriptStandsForTheHostInItsOwnOrder) {
  // Adapters are separated by semicolons, and hardware bytes by dashes or colons. The second
  // address of lo is there to be ignored, as in the merge.
  Scripted script(
      "lo=02-00-00-00-00-01,127.0.0.1/255.255.255.0,127.0.0.2/255.0.0.0;"
      "qvnone9=00:1b:21:3A:4f:5c");
  std::vector<HostAdapter> adapters;
  ASSERT_EQ(ReadHostAdapters(adapters), 0);
  ASSERT_EQ(adapters.size(), 2u);
  EXPECT_EQ(adapters[0].name, "lo");
  EXPECT_EQ(adapters[0].index, ::if_nametoindex("lo")) << "a scripted lo sends through loopback";
  EXPECT_EQ(adapters[0].hardwareAddress, (std::vector<uint8_t>{0x02, 0, 0, 0, 0, 0x01}));
  EXPECT_EQ(adapters[0].address, Dotted("127.0.0.1"));
  EXPECT_EQ(adapters[0].mask, Dotted("255.255.255.0"));
  EXPECT_EQ(adapters[1].index, 0u) << "no such interface";
  EXPECT_EQ(adapters[1].hardwareAddress, (std::vector<uint8_t>{0x00, 0x1b, 0x21, 0x3a, 0x4f, 0x5c}));
  EXPECT_EQ(adapters[1].address, 0u);
}

TEST(HostAdapters, AScriptCanMakeTheWalkFailAndAnUnreadableOneFailsWithEinval) {
  std::vector<HostAdapter> adapters;
  {
    Scripted script("error=12");
    EXPECT_EQ(ReadHostAdapters(adapters), 12);
    EXPECT_TRUE(adapters.empty());
  }
  // In turn: no equals sign, no bytes, a bad hex digit, a trailing dash, an address without mask,
  // a short address, no name, an error that is no number, and nine hardware bytes.
  for (const char* bad : {"lo", "lo=", "lo=0g-00", "lo=00-", "lo=00-11,127.0.0.1", "lo=00,1.2.3/255.0.0.0",
                          "=00-11", "error=x", "lo=00-11-22-33-44-55-66-77-88"}) {
    Scripted script(bad);
    EXPECT_EQ(ReadHostAdapters(adapters), EINVAL) << bad;
    EXPECT_TRUE(adapters.empty()) << bad;
  }
}
