#pragma once

// Building blocks shared by the Bayer converters: how a sample is read, how a
// sample or a mean becomes a channel value through the filter of the call,
// and how a pixel is stored. All inline; the replication and interpolation
// loops are templates over these.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "QvRGBFilter.h"

namespace bayer {

// Source sample formats.
enum class Source {
  Word16,        // one little-endian 16-bit word per pixel, the value in its low bits
  Normalized16,  // one 16-bit word per pixel aligned to the top bit; only its high byte is read
  Byte8,         // one byte per pixel
};

// Destination pixel formats.
enum class Output { RGB16, RGB24, RGB24Planar, RGB32, RGB48 };

// Mosaic families: the cell layout that replication reads.
enum class Family {
  GRBG,  // G R / B G
  RGGB,  // R G / G B
};

template <Source S>
struct Reader;

template <>
struct Reader<Source::Word16> {
  static constexpr std::ptrdiff_t kBytes = 2;
  static unsigned Read(const unsigned char* line, std::ptrdiff_t j) {
    const unsigned char* p = line + 2 * j;
    return static_cast<unsigned>(p[0]) | (static_cast<unsigned>(p[1]) << 8);
  }
};

template <>
struct Reader<Source::Normalized16> {
  static constexpr std::ptrdiff_t kBytes = 2;
  static unsigned Read(const unsigned char* line, std::ptrdiff_t j) { return line[2 * j + 1]; }
};

template <>
struct Reader<Source::Byte8> {
  static constexpr std::ptrdiff_t kBytes = 1;
  static unsigned Read(const unsigned char* line, std::ptrdiff_t j) { return line[j]; }
};

// Channel values through the filter's 8-bit tables (8-bit and normalized
// sources; the value is below 256).
struct Map8 {
  const QvRGBFilter& filter;
  unsigned Red(unsigned v) const { return filter.GetRedValue8(v); }
  unsigned Green(unsigned v) const { return filter.GetGreenValue8(v); }
  unsigned Blue(unsigned v) const { return filter.GetBlueValue8(v); }
};

// The same when the filter's 8-bit tables are the identity: no look-up.
struct MapIdentity8 {
  unsigned Red(unsigned v) const { return v; }
  unsigned Green(unsigned v) const { return v; }
  unsigned Blue(unsigned v) const { return v; }
};

// Channel values through the 16-bit tables: a value at or above the entry
// count is taken as the last entry. With a shift, the entry is shifted right
// and its low 8 bits are kept (no clamping: an entry above the 8-bit range
// wraps).
template <bool Shifted>
struct Map16 {
  const QvRGBFilter& filter;
  unsigned last;
  unsigned shift;
  Map16(const QvRGBFilter& f, unsigned rightShift) : filter(f), last(f.GetEntryCount() - 1), shift(rightShift & 31) {}
  unsigned Out(unsigned entry) const {
    if constexpr (Shifted) {
      return (entry >> shift) & 0xFF;
    } else {
      return entry;
    }
  }
  unsigned Red(unsigned v) const { return Out(filter.GetRedValue16(std::min(v, last))); }
  unsigned Green(unsigned v) const { return Out(filter.GetGreenValue16(std::min(v, last))); }
  unsigned Blue(unsigned v) const { return Out(filter.GetBlueValue16(std::min(v, last))); }
};

// The same for the library's 16-bit identity filter (65536 entries, never
// changed): the entry is the value itself.
template <bool Shifted>
struct MapIdentity16 {
  unsigned shift;
  explicit MapIdentity16(unsigned rightShift) : shift(rightShift & 31) {}
  unsigned Out(unsigned v) const {
    if constexpr (Shifted) {
      return (v >> shift) & 0xFF;
    } else {
      return v;
    }
  }
  unsigned Red(unsigned v) const { return Out(v); }
  unsigned Green(unsigned v) const { return Out(v); }
  unsigned Blue(unsigned v) const { return Out(v); }
};

// Whether the filter is the library's 16-bit identity filter.
bool IsDefaultFilter16(const QvRGBFilter& filter);

template <Output O>
struct Packer;

template <>
struct Packer<Output::RGB16> {
  static constexpr std::ptrdiff_t kBytes = 2;
  static void Store(unsigned char* line, std::ptrdiff_t x, unsigned r, unsigned g, unsigned b) {
    const unsigned word = ((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3);
    line[2 * x] = static_cast<unsigned char>(word);
    line[2 * x + 1] = static_cast<unsigned char>(word >> 8);
  }
};

template <>
struct Packer<Output::RGB24> {
  static constexpr std::ptrdiff_t kBytes = 3;
  static void Store(unsigned char* line, std::ptrdiff_t x, unsigned r, unsigned g, unsigned b) {
    line[3 * x] = static_cast<unsigned char>(r);
    line[3 * x + 1] = static_cast<unsigned char>(g);
    line[3 * x + 2] = static_cast<unsigned char>(b);
  }
};

template <>
struct Packer<Output::RGB32> {
  static constexpr std::ptrdiff_t kBytes = 4;
  static void Store(unsigned char* line, std::ptrdiff_t x, unsigned r, unsigned g, unsigned b) {
    if constexpr (std::endian::native == std::endian::little) {
      // One word store of 0x00RRGGBB, bytes blue, green, red, 0.
      const uint32_t word = ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
      std::memcpy(line + 4 * x, &word, 4);
    } else {
      line[4 * x] = static_cast<unsigned char>(b);
      line[4 * x + 1] = static_cast<unsigned char>(g);
      line[4 * x + 2] = static_cast<unsigned char>(r);
      line[4 * x + 3] = 0;
    }
  }
};

template <>
struct Packer<Output::RGB48> {
  static constexpr std::ptrdiff_t kBytes = 6;
  static void Store(unsigned char* line, std::ptrdiff_t x, unsigned r, unsigned g, unsigned b) {
    unsigned char* p = line + 6 * x;
    p[0] = static_cast<unsigned char>(r);
    p[1] = static_cast<unsigned char>(r >> 8);
    p[2] = static_cast<unsigned char>(g);
    p[3] = static_cast<unsigned char>(g >> 8);
    p[4] = static_cast<unsigned char>(b);
    p[5] = static_cast<unsigned char>(b >> 8);
  }
};

}  // namespace bayer
