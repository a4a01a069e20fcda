#pragma once

#include <cstddef>
#include <cstdint>

// The records of the picture control's type library, which hosts read
// through the addresses the control returns (lpImageBox, lpSourceImageBox,
// GetLinePtData). Plain values.

// A bitmap's description: five 32-bit values, then the address of its first
// byte (rows bottom first, each padded to 4 bytes).
struct IMAGEBOX {
  int32_t type = 0;
  int32_t w = 0;
  int32_t h = 0;
  int32_t w32 = 0;
  int32_t bits = 0;
  uint8_t* LPIMAGE = nullptr;
};
static_assert(offsetof(IMAGEBOX, type) == 0 && offsetof(IMAGEBOX, w) == 4 && offsetof(IMAGEBOX, h) == 8 &&
              offsetof(IMAGEBOX, w32) == 12 && offsetof(IMAGEBOX, bits) == 16 &&
              offsetof(IMAGEBOX, LPIMAGE) == 24 && sizeof(IMAGEBOX) == 32);

// The profile samples of a line: 3 bytes blue, green, red per sample at 24
// bits, 1 byte at 8; lBpp 0 and no samples when empty.
struct LinePtData {
  uint8_t* pbBits = nullptr;
  int32_t lPixelCount = 0;
  int32_t lBpp = 0;
};
static_assert(offsetof(LinePtData, pbBits) == 0 && offsetof(LinePtData, lPixelCount) == 8 &&
              offsetof(LinePtData, lBpp) == 12 && sizeof(LinePtData) == 16);
