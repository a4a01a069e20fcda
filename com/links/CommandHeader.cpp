/*
 * Packs the header into exactly 10 bytes (1 + 1 + 2 + 2 + 4), which a plain struct copy would not,
 * because of alignment padding before the address.
 */
#include "CommandHeader.h"

void EncodeCommandHeader(const CommandHeader& header, uint8_t* bytes) {
  bytes[0] = header.command;
  bytes[1] = header.flags;
  PutLE16(bytes + 2, header.requestId);
  PutLE16(bytes + 4, header.length);
  PutLE32(bytes + 6, header.address);
}

CommandHeader DecodeCommandHeader(const uint8_t* bytes) {
  CommandHeader h;
  h.command = bytes[0];
  h.flags = bytes[1];
  h.requestId = GetLE16(bytes + 2);
  h.length = GetLE16(bytes + 4);
  h.address = GetLE32(bytes + 6);
  return h;
}
