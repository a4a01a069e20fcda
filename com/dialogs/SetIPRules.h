#pragma once

// The rules of "Set IP Address", free of widgets: the address proposed for a
// device without one, the text the address control is given, the check of
// the four fields, and the texts handed to QvDeviceFinder::SetIP.

#include <array>
#include <cstdint>
#include <string>

class SetIPRules {
 public:
  // "[a.b.c.254]" from the first three numbers of the host adapter's own
  // address (network order), or "[192.168.1.254]" when it was not found.
  static std::string Proposal(bool found, uint32_t adapterAddress);
  // The address text without its leading "[" and trailing "]" characters.
  static std::string StripBrackets(const std::string& text);
  // The first and the fourth field 1 to 254, the second and third 0 to 254.
  static bool FieldsAllowed(const std::array<int, 4>& fields);
  // The MAC text with every "." turned into "-".
  static std::string MacForSetIP(std::string mac);
  // "[" + text + "]".
  static std::string Bracketed(const std::string& text);
  // The local host's first IPv4 address with its last number 1 ("a.b.c.1");
  // empty when the host's name does not resolve.
  static std::string LocalHostProposal();
};
