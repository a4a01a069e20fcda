/*
 * Converts between the raw bytes of discovery datagrams, the decoded identity answer and the texts
 * kept in device entries. An answer is checked in full before it is decoded, and the text
 * functions then work on its fields. The two readers turn entry texts back into bytes, the form in
 * which BootpReply takes the MAC and IP addresses. The functions share no state.
 */
#include "DiscoveryRecords.h"

#include <cstdio>
#include <cstring>

#include "TextScan.h"

namespace discovery {

namespace {

constexpr uint8_t kCmdModule = 9;
constexpr size_t kHeaderSize = 10;

// Low byte first: the bytes 0x14 0x00 give 20. Working byte by byte avoids any demand on alignment
// or host byte order.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

std::array<uint8_t, kQuerySize> IdentityQuery() {
  // command, flags, id (LE), length (LE), address (LE)
  return {kCmdModule, 1, 1, 0, 0, 0, 0, 0, 0, 0};
}

bool ReadIdentityAnswer(const uint8_t* data, size_t size, IdentityAnswer& answer) {
  // This must come first, because the reads below reach up to byte 7 of the header.
  if (data == nullptr || size < kHeaderSize) return false;
  const uint16_t id = Le16(data + 2);
  const uint16_t length = Le16(data + 4);
  const uint16_t addressLow = Le16(data + 6);
  if (data[0] != kCmdModule || id != 1 || (length != 16 && length != 20) || addressLow != 0) return false;
  // The length field must not promise more than the datagram holds.
  if (size < kHeaderSize + length) return false;
  const uint8_t* p = data + kHeaderSize;
  // Starting from defaults keeps the multicast bytes at zero for a 16-byte payload, whatever the
  // caller's structure held before. The caller's answer is written only on success.
  IdentityAnswer a;
  a.deviceID = p[0];
  a.moduleID = p[1];
  a.subModuleID = p[2];
  a.vendorID = p[3];
  // The minor number comes before the major one in the payload.
  a.versionMinor = p[4];
  a.versionMajor = p[5];
  std::memcpy(a.mac, p + 6, 6);
  std::memcpy(a.ip, p + 12, 4);
  // Bytes 16 and 17 exist only in the 20-byte payload, so they may be read only behind this test.
  a.hasMulticast = length == 20;
  if (a.hasMulticast) {
    a.multicast[0] = p[16];
    a.multicast[1] = p[17];
  }
  answer = a;
  return true;
}

std::string MacText(const uint8_t mac[6]) {
  char text[32];
  std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  return text;
}

std::string IpText(const uint8_t ip[4]) {
  if ((ip[0] | ip[1] | ip[2] | ip[3]) == 0) return {};
  char text[32];
  std::snprintf(text, sizeof text, "[%u.%u.%u.%u]", ip[0], ip[1], ip[2], ip[3]);
  return text;
}

std::string MulticastText(const IdentityAnswer& a) {
  // The rule as the device family has always applied it.
  const bool capable = a.versionMajor > 1 || a.versionMinor > 3;
  // Version 1.3 gives no text and 1.4 does; a minor number above 3 is enough by itself, whatever
  // the major one is. A group whose two bytes are both 0 counts as none.
  if (!capable || !a.hasMulticast || (a.multicast[0] == 0 && a.multicast[1] == 0)) return {};
  char text[32];
  std::snprintf(text, sizeof text, "[224.64.%u.%u]", a.multicast[0], a.multicast[1]);
  return text;
}

bool ReadMacText(const std::string& text, uint8_t mac[6]) {
  uint32_t fields[6];
  // The second scan starts again from the beginning of the text, so a MAC address that mixes both
  // separators is refused.
  if (qvcom::ScanFields(text.c_str(), '-', 6, true, 2, fields) != 6 &&
      qvcom::ScanFields(text.c_str(), ':', 6, true, 2, fields) != 6)
    return false;
  for (int i = 0; i < 6; ++i) mac[i] = static_cast<uint8_t>(fields[i]);
  return true;
}

bool ReadIpText(const std::string& text, uint8_t ip[4]) {
  uint32_t fields[4];
  // The first character is skipped unseen, so the text must carry its opening bracket, as IpText
  // writes it. The test for an empty text keeps the pointer within the string.
  if (text.empty() || qvcom::ScanFields(text.c_str() + 1, '.', 4, false, 0, fields) != 4) return false;
  for (int i = 0; i < 4; ++i) ip[i] = static_cast<uint8_t>(fields[i]);
  return true;
}

std::array<uint8_t, kBootpSize> BootpReply(const uint8_t mac[6], const uint8_t ip[4], uint32_t serverAddress) {
  // All 300 bytes start at zero, so every field not set below is sent as zero.
  std::array<uint8_t, kBootpSize> b{};
  b[0] = 2;                                // op: reply
  b[1] = 1;                                // htype: Ethernet
  b[2] = 6;                                // hlen
  // For the MAC address 00-50-C2-10-00-21 the transaction id is C2 10 00 21.
  std::memcpy(&b[4], mac + 2, 4);          // xid
  std::memcpy(&b[16], ip, 4);              // yiaddr
  std::memcpy(&b[20], &serverAddress, 4);  // siaddr, already in network order
  std::memcpy(&b[28], mac, 6);             // chaddr
  return b;
}

}  // namespace discovery
