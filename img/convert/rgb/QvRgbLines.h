#pragma once

// Line loops of the RGB converters: each source pixel's channels pass the
// call's filter (one table look-up per channel) and are written in the
// destination layout. With a filter whose 8-bit tables are the identity, the
// look-ups of the byte-wide sources are skipped: the result is the same.
// Table indices are always kept inside their tables.

#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "QvConversionTables.h"
#include "QvPixelKernels.h"
#include "QvPixelLines.h"
#include "QvRGBFilter.h"

namespace qv_lines {

template <class Out, class Read>
inline void RgbLine(const unsigned char* source, unsigned char* destination, uint32_t n, const State& state,
                    Read read) {
  const Out out(destination, state);
  for (size_t i = 0; i < n; ++i) {
    uint32_t r, g, b, x;
    read(source, i, r, g, b, x);
    out.Rgb(i, r, g, b, x);
  }
}

// 5-6-5 words; the filter's 8-bit tables act on the field values, whose
// results are kept inside the field's range before they are widened.
template <class Out>
inline void Rgb16Line(const unsigned char* source, unsigned char* destination, uint32_t n, const State& state,
                      const QvRGBFilter& filter) {
  if (filter.HasIdentity8BitTables()) {
    RgbLine<Out>(source, destination, n, state,
                 [](const unsigned char* s, size_t i, uint32_t& r, uint32_t& g, uint32_t& b, uint32_t& x) {
                   const uint32_t w = Word(s + 2 * i);
                   r = ((w >> 11) & 0x1F) << 3;
                   g = ((w >> 5) & 0x3F) << 2;
                   b = (w & 0x1F) << 3;
                   x = 0;
                 });
    return;
  }
  RgbLine<Out>(source, destination, n, state,
               [&filter](const unsigned char* s, size_t i, uint32_t& r, uint32_t& g, uint32_t& b, uint32_t& x) {
                 const uint32_t w = Word(s + 2 * i);
                 r = Expand5To8Table[filter.GetRedValue8((w >> 11) & 0x1F) & 0x1F];
                 g = Expand6To8Table[filter.GetGreenValue8((w >> 5) & 0x3F) & 0x3F];
                 b = Expand5To8Table[filter.GetBlueValue8(w & 0x1F) & 0x1F];
                 x = 0;
               });
}

// Three or four bytes red, green, blue (and a fourth byte that an RGB32
// destination keeps).
template <class Out, uint32_t Bytes>
inline void RgbBytesLine(const unsigned char* source, unsigned char* destination, uint32_t n, const State& state,
                         const QvRGBFilter& filter) {
  if (filter.HasIdentity8BitTables()) {
    if constexpr (Bytes == 3 && std::is_same_v<Out, Rgb32Out>) {
      // A whole frame far larger than the caches goes out past them.
      qv_kernels::Rgb24ToBgr0(source, destination, n,
                              qv_kernels::StreamFrame(size_t{state.destinationLineSize} * state.destinationHeight));
      return;
    }
    RgbLine<Out>(source, destination, n, state,
                 [](const unsigned char* s, size_t i, uint32_t& r, uint32_t& g, uint32_t& b, uint32_t& x) {
                   const unsigned char* p = s + Bytes * i;
                   r = p[0];
                   g = p[1];
                   b = p[2];
                   x = Bytes == 4 ? p[Bytes - 1] : 0;
                 });
    return;
  }
  RgbLine<Out>(source, destination, n, state,
               [&filter](const unsigned char* s, size_t i, uint32_t& r, uint32_t& g, uint32_t& b, uint32_t& x) {
                 const unsigned char* p = s + Bytes * i;
                 r = filter.GetRedValue8(p[0]);
                 g = filter.GetGreenValue8(p[1]);
                 b = filter.GetBlueValue8(p[2]);
                 x = Bytes == 4 ? p[Bytes - 1] : 0;
               });
}

// Three or four 16-bit words with the samples in their low bits: the filtered
// word shifted right, its higher bits dropped.
template <class Out, uint32_t Bytes>
inline void RgbWordsLine(const unsigned char* source, unsigned char* destination, uint32_t n, const State& state,
                         const QvRGBFilter& filter, uint32_t shift) {
  RgbLine<Out>(source, destination, n, state,
               [&filter, shift](const unsigned char* s, size_t i, uint32_t& r, uint32_t& g, uint32_t& b, uint32_t& x) {
                 const unsigned char* p = s + Bytes * i;
                 r = (filter.GetRedValue16(Word(p)) >> shift) & 0xFF;
                 g = (filter.GetGreenValue16(Word(p + 2)) >> shift) & 0xFF;
                 b = (filter.GetBlueValue16(Word(p + 4)) >> shift) & 0xFF;
                 x = 0;
               });
}

// Three or four most-significant-bit aligned words, read by their high byte:
// through the 16-bit tables (low 8 bits kept) for an RGB16 destination,
// through the 8-bit tables for the others.
template <class Out, uint32_t Bytes>
inline void RgbNormalizedLine(const unsigned char* source, unsigned char* destination, uint32_t n, const State& state,
                              const QvRGBFilter& filter) {
  if constexpr (std::is_same_v<Out, Rgb16Out>) {
    RgbLine<Out>(source, destination, n, state,
                 [&filter](const unsigned char* s, size_t i, uint32_t& r, uint32_t& g, uint32_t& b, uint32_t& x) {
                   const unsigned char* p = s + Bytes * i;
                   r = filter.GetRedValue16(p[1]) & 0xFF;
                   g = filter.GetGreenValue16(p[3]) & 0xFF;
                   b = filter.GetBlueValue16(p[5]) & 0xFF;
                   x = 0;
                 });
  } else {
    RgbLine<Out>(source, destination, n, state,
                 [&filter](const unsigned char* s, size_t i, uint32_t& r, uint32_t& g, uint32_t& b, uint32_t& x) {
                   const unsigned char* p = s + Bytes * i;
                   r = filter.GetRedValue8(p[1]);
                   g = filter.GetGreenValue8(p[3]);
                   b = filter.GetBlueValue8(p[5]);
                   x = 0;
                 });
  }
}

}  // namespace qv_lines
