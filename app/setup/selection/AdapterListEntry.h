#pragma once

#include <string>

// One host network adapter as the selection dialogs list it: the
// description (the interface's name), the hardware address as upper-case
// hexadecimal byte pairs joined by "-", and its first IPv4 address and mask
// as dotted texts ("0.0.0.0" when it has none).
struct AdapterListEntry {
  std::string Description;
  std::string MAC;
  std::string IPAddress;
  std::string IPMask;
};
