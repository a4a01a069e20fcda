#pragma once

// The records of device discovery and address assignment, encoded and read
// byte by byte: the module identity query, the identity answer as discovery
// reads it, and the 300-byte BOOTP reply that gives a device its IP address.
// No other part of the library is needed, so the parsers can be fuzzed alone.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace discovery {

constexpr size_t kQuerySize = 10;
constexpr size_t kBootpSize = 300;
constexpr size_t kAnswerBufferSize = 4168;
// A driver returns each answer as a whole Ethernet frame: the answer starts
// behind the Ethernet, IPv4 and UDP headers.
constexpr size_t kFrameHeaderSize = 42;
constexpr uint16_t kCommandPort = 20200;
constexpr uint16_t kBootpClientPort = 68;

// Command 9, flags 1, request id 1, length 0, address 0.
std::array<uint8_t, kQuerySize> IdentityQuery();

// What discovery takes from one identity answer.
struct IdentityAnswer {
  uint8_t deviceID = 0;
  uint8_t moduleID = 0;
  uint8_t subModuleID = 0;
  uint8_t vendorID = 0;
  uint8_t versionMinor = 0;
  uint8_t versionMajor = 0;
  uint8_t mac[6] = {};
  uint8_t ip[4] = {};
  bool hasMulticast = false;  // 20-byte answer
  uint8_t multicast[2] = {};
};

// Accepts an answer whose command byte is 9, request id 1, length field 16 or
// 20 and whose address field's low 16 bits are 0 (its flags are not looked
// at), and whose datagram holds the whole payload the length field names.
bool ReadIdentityAnswer(const uint8_t* data, size_t size, IdentityAnswer& answer);

// The entry texts of an answer.
std::string MacText(const uint8_t mac[6]);           // "00-50-C2-10-00-01"
std::string IpText(const uint8_t ip[4]);             // "[a.b.c.d]", empty for 0.0.0.0
std::string MulticastText(const IdentityAnswer& a);  // "[224.64.x.y]" or empty

// Reads a MAC text as six hexadecimal fields of one or two digits separated
// by "-", else by ":".
bool ReadMacText(const std::string& text, uint8_t mac[6]);
// Reads an IP text from its second character on as "%u.%u.%u.%u]" (low 8
// bits of each number).
bool ReadIpText(const std::string& text, uint8_t ip[4]);

// The BOOTP reply: op 2, htype 1, hlen 6, xid = MAC bytes 2 to 5, yiaddr =
// ip, siaddr = the host adapter's address (network order), chaddr = the MAC.
std::array<uint8_t, kBootpSize> BootpReply(const uint8_t mac[6], const uint8_t ip[4], uint32_t serverAddress);

}  // namespace discovery
