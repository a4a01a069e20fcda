// Identity answers as discovery reads them and BOOTP replies as the emulated
// interface reads them: outside input from any host on the network.

#include <cstddef>
#include <cstdint>
#include <string>

#include "DiscoveryRecords.h"
#include "EmuDiscovery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  discovery::IdentityAnswer answer;
  if (discovery::ReadIdentityAnswer(data, size, answer)) {
    std::string texts =
        discovery::MacText(answer.mac) + discovery::IpText(answer.ip) + discovery::MulticastText(answer);
    if (texts.size() < 17) __builtin_trap();  // the MAC text alone has 17 characters
  }
  // The same bytes as address texts.
  const std::string text(reinterpret_cast<const char*>(data), size);
  uint8_t mac[6], ip[4];
  discovery::ReadMacText(text, mac);
  discovery::ReadIpText(text, ip);
  const uint8_t own[6] = {0x00, 0x50, 0xC2, 0x10, 0x00, 0x01};
  nvi::EmuDiscovery::ReadBootpReply(data, size, own, ip);
  return 0;
}
