#pragma once

// Small tables shared by the grey and RGB converters. They are constant data,
// complete before any code of the library runs.

#include <array>
#include <cstdint>

// Grey value g as a 5-6-5 pixel.
inline constexpr std::array<uint16_t, 256> GreyToRGB565Table = [] {
  std::array<uint16_t, 256> t{};
  for (uint32_t g = 0; g < 256; ++g) {
    t[g] = static_cast<uint16_t>(((g & 0xF8) << 8) | ((g & 0xFC) << 3) | (g >> 3));
  }
  return t;
}();

// Grey value g in all four bytes.
inline constexpr std::array<uint32_t, 256> GreyToRGB32Table = [] {
  std::array<uint32_t, 256> t{};
  for (uint32_t g = 0; g < 256; ++g) {
    t[g] = g * 0x01010101u;
  }
  return t;
}();

// 5- and 6-bit colour fields widened to 8 bits.
inline constexpr std::array<uint8_t, 32> Expand5To8Table = [] {
  std::array<uint8_t, 32> t{};
  for (uint32_t i = 0; i < 32; ++i) {
    t[i] = static_cast<uint8_t>(i << 3);
  }
  return t;
}();

inline constexpr std::array<uint8_t, 64> Expand6To8Table = [] {
  std::array<uint8_t, 64> t{};
  for (uint32_t i = 0; i < 64; ++i) {
    t[i] = static_cast<uint8_t>(i << 2);
  }
  return t;
}();
