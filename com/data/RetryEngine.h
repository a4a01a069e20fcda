#pragma once

#include <cstdint>

// What a data receiver needs to send resend requests: packet memory and a way
// out to the device. The owning data link implements it.
class RetryEngine {
 public:
  virtual ~RetryEngine() = default;
  // Memory for one packet of `size` bytes, or null when none can be had.
  virtual uint8_t* AllocatePacket(uint32_t size, uint32_t context) = 0;
  // Sends the packet on the data link and frees it. The link stamps its
  // resend request counter into bytes 2 and 3.
  virtual void SendPacket(uint8_t* packet, uint32_t size) = 0;
};
