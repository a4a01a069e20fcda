// The kernel's ARP table as the address probe reads it: hand-written texts
// in the layout of /proc/net/arp. Nothing here touches the host's network.

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "QvHostNetwork.h"

namespace {

using Mac = std::array<uint8_t, 6>;

const char* const kTable =
    "IP address       HW type     Flags       HW address            Mask     Device\n"
    "192.168.2.7      0x1         0x2         00:50:c2:10:00:07     *        eth0\n"
    "192.168.2.8      0x1         0x0         00:00:00:00:00:00     *        eth0\n"
    "192.168.2.9      0x1         0x2         00:50:c2:10:00:09     *        eth1\n"
    "192.168.2.10     0x1         0x6         02:AB:CD:EF:01:FE     *        eth0\n"
    "192.168.2.11     0x1         0x2         incomplete            *        eth0\n"
    "192.168.2.1      0x1         0x2\n";

TEST(ArpTable, OnlyACompleteEntryOfTheAddressOnTheInterfaceAnswers) {
  struct Case {
    const char* address;
    const char* device;
    bool found;
    Mac mac;
  } cases[] = {
      {"192.168.2.7", "eth0", true, {0x00, 0x50, 0xC2, 0x10, 0x00, 0x07}},
      {"192.168.2.8", "eth0", false, {}},  // not complete
      {"192.168.2.9", "eth0", false, {}},  // learnt on another interface
      {"192.168.2.9", "eth1", true, {0x00, 0x50, 0xC2, 0x10, 0x00, 0x09}},
      {"192.168.2.10", "eth0", true, {0x02, 0xAB, 0xCD, 0xEF, 0x01, 0xFE}},  // complete and permanent
      {"192.168.2.11", "eth0", false, {}},  // no hardware address
      {"192.168.2.1", "eth0", false, {}},   // a cut line
      {"192.168.2.70", "eth0", false, {}},  // no entry; .7 is no prefix of it
      {"192.168.2.7", "eth", false, {}},
  };
  for (const Case& c : cases) {
    in_addr address{};
    ASSERT_EQ(::inet_pton(AF_INET, c.address, &address), 1);
    Mac mac{};
    EXPECT_EQ(QvHostNetwork::FindArpEntry(kTable, address.s_addr, c.device, mac.data()), c.found)
        << c.address << " on " << c.device;
    if (c.found) EXPECT_EQ(mac, c.mac) << c.address;
  }
  // The first line holds the column heads, whatever it says.
  in_addr first{};
  ::inet_pton(AF_INET, "192.168.2.7", &first);
  Mac mac{};
  EXPECT_FALSE(QvHostNetwork::FindArpEntry(std::string(kTable).substr(std::string(kTable).find('\n') + 1),
                                           first.s_addr, "eth0", mac.data()));
}

}  // namespace
