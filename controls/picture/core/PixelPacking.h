#pragma once

#include <cstdint>

// Blue, green, red of `count` 4-byte pixels (blue, green, red, 0) into
// `count` 3-byte ones, as a 24-bit display row holds them. Byte shuffles where
// the processor has them, else words. Pure.
void PackPixels(const uint32_t* from, uint8_t* to, int32_t count);
