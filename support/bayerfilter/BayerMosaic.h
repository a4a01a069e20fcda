#pragma once

#include <cstdint>

namespace bayerfilter {

// The three channel tables a conversion reads (never null).
struct ChannelTables {
  const uint8_t* red;
  const uint8_t* green;
  const uint8_t* blue;
};

// Identity table, used for every channel while no table is set.
const uint8_t* IdentityTable();

// Pattern 0..3 (checked by the caller); sizes of at least 0.
void ConvertFast(uint8_t* destination, const uint8_t* source, uint32_t width, uint32_t height, int pattern,
                 const ChannelTables& tables);
void ConvertBilinear(uint8_t* destination, const uint8_t* source, uint32_t width, uint32_t height, int pattern,
                     const ChannelTables& tables);

}  // namespace bayerfilter
