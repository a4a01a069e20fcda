/*
 * Converts address and MAC text between the shown form and the form sent to a device, checks
 * address fields and derives proposals from the host's own address, keeping no state between
 * calls.
 */
#include "SetIPRules.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace {

std::string Dotted(const uint8_t b[4]) {
  return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." + std::to_string(b[3]);
}

}  // namespace

std::string SetIPRules::Proposal(bool found, uint32_t adapterAddress) {
  uint8_t b[4] = {192, 168, 1, 254};
  if (found) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&adapterAddress);
    std::copy(bytes, bytes + 3, b);
  }
  return "[" + Dotted(b) + "]";
}

std::string SetIPRules::StripBrackets(const std::string& text) {
  const size_t first = text.find_first_not_of('[');
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(']');
  // "[]" gives first 1 and last 0, hence the test; for "]" last is npos and the length npos - 0 +
  // 1 wraps to 0, which is empty as well.
  return last < first ? std::string() : text.substr(first, last - first + 1);
}

bool SetIPRules::FieldsAllowed(const std::array<int, 4>& f) {
  const auto within = [](int v, int low) { return v >= low && v <= 254; };
  return within(f[0], 1) && within(f[1], 0) && within(f[2], 0) && within(f[3], 1);
}

std::string SetIPRules::MacForSetIP(std::string mac) {
  std::replace(mac.begin(), mac.end(), '.', '-');
  return mac;
}

std::string SetIPRules::Bracketed(const std::string& text) { return "[" + text + "]"; }

std::string SetIPRules::LocalHostProposal() {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) return {};
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* result = nullptr;
  if (::getaddrinfo(host, nullptr, &hints, &result) != 0 || result == nullptr) return {};
  uint8_t b[4];
  const auto* address = reinterpret_cast<const sockaddr_in*>(result->ai_addr);
  // Copied out before the list that owns the address is freed.
  std::copy_n(reinterpret_cast<const uint8_t*>(&address->sin_addr.s_addr), 4, b);
  ::freeaddrinfo(result);
  b[3] = 1;
  return Dotted(b);
}
