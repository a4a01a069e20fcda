/*
 * Turns MAC and IPv4 texts into numbers and back and compares them, keeping no state between
 * calls. IPv4 numbers are in host order, so a parsed address can go straight into the subnet test
 * or the formatter. MAC equality uses its own lenient reader, the validity check sscanf and
 * QvAdapterID.
 */
#include "KgrabAddress.h"

#include <arpa/inet.h>

#include <cctype>
#include <cstdio>

#include "QvAdapterID.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Six numbers, each a run of hexadecimal digits ended by any one character;
// numbers that are not there read as 0.
void ReadSixNumbers(const std::string& text, uint8_t bytes[6]) {
  size_t at = 0;
  for (int field = 0; field < 6; ++field) {
    unsigned value = 0;
    while (at < text.size() && HexValue(text[at]) >= 0) value = value * 16 + static_cast<unsigned>(HexValue(text[at++]));
    // Only the low byte stays, so "150" gives 0x50.
    bytes[field] = static_cast<uint8_t>(value);
    // Skips exactly one character, so "00--50" reads as 0, 0, 0x50.
    if (at < text.size()) ++at;
  }
}

}  // namespace

bool KgrabIsValidMac(const std::string& text) {
  // Zeroed because sscanf stops at the first mismatch and leaves the later fields unset.
  unsigned fields[6] = {};
  std::sscanf(text.c_str(), "%x-%x-%x-%x-%x-%x", &fields[0], &fields[1], &fields[2], &fields[3], &fields[4],
              &fields[5]);
  const QvAdapterID id(text);
  for (unsigned long i = 0; i < 6; ++i)
    if (static_cast<uint8_t>(fields[i]) != id.GetIdentifier(i)) return false;
  return true;
}

int KgrabMacEqual(const std::string& a, const std::string& b) {
  uint8_t x[6], y[6];
  ReadSixNumbers(a, x);
  ReadSixNumbers(b, y);
  for (int i = 0; i < 6; ++i)
    if (x[i] != y[i]) return 1;
  return 0;
}

bool KgrabParseAddress(const std::string& text, uint32_t& address) {
  in_addr parsed{};
  // On failure the caller's address keeps its old value.
  if (::inet_pton(AF_INET, text.c_str(), &parsed) != 1) return false;
  address = ntohl(parsed.s_addr);
  return true;
}

std::string KgrabAddressText(uint32_t hostOrder) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", hostOrder >> 24, (hostOrder >> 16) & 0xFF, (hostOrder >> 8) & 0xFF,
                hostOrder & 0xFF);
  return text;
}

bool KgrabSameSubnet(uint32_t address, uint32_t other, uint32_t mask) { return (address & mask) == (other & mask); }

std::string KgrabWithoutBrackets(const std::string& text) {
  return text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();
}
