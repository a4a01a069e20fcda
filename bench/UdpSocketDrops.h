#pragma once

// The kernel's count of datagrams dropped by this host's IPv4 UDP sockets
// (the last field of /proc/net/udp), summed over the sockets `pick` takes,
// so that a benchmark can tell a lost image from a socket buffer that ran
// over. Addresses are in network byte order (as in_addr::s_addr), ports in
// host order.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

template <typename Pick>
uint64_t UdpSocketDrops(Pick pick) {
  FILE* f = std::fopen("/proc/net/udp", "r");
  if (!f) return 0;
  char line[512];
  uint64_t drops = 0;
  while (std::fgets(line, sizeof line, f)) {
    unsigned localAddress = 0, localPort = 0, remoteAddress = 0, remotePort = 0;
    if (std::sscanf(line, " %*u: %8x:%4x %8x:%4x", &localAddress, &localPort, &remoteAddress, &remotePort) != 4 ||
        !pick(static_cast<uint32_t>(localAddress), static_cast<uint16_t>(localPort),
              static_cast<uint32_t>(remoteAddress), static_cast<uint16_t>(remotePort)))
      continue;
    // The line ends in blanks after its last field.
    size_t end = std::strlen(line);
    while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\n')) line[--end] = '\0';
    if (const char* last = std::strrchr(line, ' ')) drops += std::strtoull(last + 1, nullptr, 10);
  }
  std::fclose(f);
  return drops;
}
