#pragma once

// The pixel rows that the converters and the picture's paint both run: grey
// bytes and three-byte pixels spread into four-byte pixels. A plain loop and
// rows for AVX2 and for AVX-512 (F, BW, VL); every set gives the same bytes.
// The caller names the set (the widest the processor has by Best(), chosen
// once by its feature bits: no multi-target clones). No state.

#include <cstddef>
#include <cstdint>

namespace pixel_rows {

enum class Set { Plain = 0, Avx2 = 1, Avx512 = 2 };

// Whether this processor (and this build) runs a set; the widest it runs.
bool Available(Set set);
Set Best();

// What the fourth byte of a pixel holds.
struct Fourth {
  bool grey;      // the grey value again (grey rows only)
  uint8_t value;  // else this
};

// How the rows store: through the caches, or (Stream) past them with
// streaming stores where the set has them (AVX2), for a caller whose output
// is far larger than the caches (a whole frame) and not read again at once:
// the stores then take no read of the lines they fill. Either gives the same
// bytes, fenced before the call returns.
enum class Stores { Cached, Stream };

// n grey bytes to n pixels of four bytes: the grey three times, then the
// fourth byte. An unavailable set runs the plain loop.
void GreyToQuads(Set set, const uint8_t* in, uint8_t* out, size_t n, Fourth fourth, Stores stores = Stores::Cached);

// n pixels of three bytes to four: the three in their order, or reversed,
// then `fourth`. An unavailable set runs the plain loop.
void TriplesToQuads(Set set, const uint8_t* in, uint8_t* out, size_t n, bool reverse, uint8_t fourth,
                    Stores stores = Stores::Cached);

}  // namespace pixel_rows
