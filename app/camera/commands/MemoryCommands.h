#pragma once

#include <cstdint>
#include <string>

// The command texts of the camera memory: address, base and control words,
// information texts and status queries.
enum MemoryCommandKind : int16_t {
  MEMCMD_SET_ADDRESS = 0,  // ":R1" + hex8(value); kept as CamVers.lngLastAddress
  MEMCMD_SET_BASE = 1,     // ":R2" + hex2(selector + value div 2^24) + hex6(value)
  MEMCMD_SET_CONTROL = 2,  // ":R3" + hex8(value Or trailer control Or control mode)
  MEMCMD_WRITE_INFO = 3,   // ":i" + last hex digit of the index + text
  MEMCMD_READ_INFO = 4,    // ":I" + last hex digit of the index + text
  MEMCMD_STATUS_Z1 = 5,
  MEMCMD_STATUS_Z6 = 6,
  MEMCMD_STATUS_Z2 = 7,
  MEMCMD_STATUS_Z4 = 8,
  MEMCMD_STATUS_Z3 = 9,
};

namespace CamControl {

// The base selectors of MEMCMD_SET_BASE: the top two bits of the base word.
constexpr int16_t BASE_SELECTOR_0 = 0;
constexpr int16_t BASE_SELECTOR_1 = 64;
constexpr int16_t BASE_SELECTOR_2 = 128;
constexpr int16_t BASE_SELECTOR_3 = 192;

// The command text of `kind`; "" for an unknown kind. `selector` is the base
// selector of MEMCMD_SET_BASE and the text index of the info kinds. A
// negative base value is logged and sent as 0.
std::string BuildMemoryCommand(int16_t kind, int32_t value, int16_t selector, const std::string& text);

}  // namespace CamControl
