/*
 * Rebuilds full-colour pixels from rows in which a byte holds a single colour sample, by averaging
 * neighbours in byte lanes. The two entry points at the end test the processor, let the 32-lane
 * AVX2 loop take the columns it can, and pass its stopping column to the 16-lane loop, which
 * reports through done where the caller must go on. Both widths do the same floor arithmetic, so a
 * change to one belongs in the other too, or pixels would differ with the block that made them.
 */
#include "BayerSimd.h"

#include <immintrin.h>

namespace bayer {

namespace {

// Asked once and kept in the static. Functions marked SSSE3 may run only after this has returned
// true, since the compiler is free to use such instructions in them.
bool HasShuffles() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}

#define SSSE3 __attribute__((target("ssse3")))

// An unaligned load: the loops read at x - 1 and x + 1, which cannot be aligned when x is.
SSSE3 inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// (x + y) >> 1 in byte lanes.
SSSE3 inline __m128i FloorAverage(__m128i x, __m128i y) {
  // The average instruction rounds up, so the rounding is taken off again: 3 and 4 give 4, their
  // low bits differ, and 4 - 1 = 3.
  return _mm_sub_epi8(_mm_avg_epu8(x, y), _mm_and_si128(_mm_xor_si128(x, y), _mm_set1_epi8(1)));
}

// (a + b + c + d) >> 2 in byte lanes from p = (a + b) >> 1 and q = (c + d)
// >> 1 and the bits they dropped, ea = (a ^ b) & 1 and ec = (c ^ d) & 1: the
// sum is 2p + ea + 2q + ec, so the result is (p + q) >> 1, one more when both
// bits were dropped and p + q is odd.
SSSE3 inline __m128i Quarter(__m128i p, __m128i q, __m128i ea, __m128i ec) {
  // For samples 1, 2, 2, 3: p = 1, q = 2, both dropped bits are 1 and p ^ q is odd, so
  // FloorAverage gives 1 and the carry makes it 2, which is 8 >> 2. Without the carry the result
  // would be one too low.
  const __m128i carry = _mm_and_si128(_mm_and_si128(ea, ec), _mm_xor_si128(p, q));
  return _mm_add_epi8(FloorAverage(p, q), _mm_and_si128(carry, _mm_set1_epi8(1)));
}

SSSE3 inline __m128i Dropped(__m128i x, __m128i y) { return _mm_and_si128(_mm_xor_si128(x, y), _mm_set1_epi8(1)); }

// The same from four samples.
SSSE3 inline __m128i QuarterOf(__m128i a, __m128i b, __m128i c, __m128i d) {
  return Quarter(FloorAverage(a, b), FloorAverage(c, d), Dropped(a, b), Dropped(c, d));
}

// Lanes of the mask must be 0xFF (takes x) or 0x00 (takes y); other values would mix bits of both.
SSSE3 inline __m128i Select(__m128i mask, __m128i x, __m128i y) {
  return _mm_or_si128(_mm_and_si128(mask, x), _mm_andnot_si128(mask, y));
}

// Sixteen pixels blue, green, red, 0 to `out`.
SSSE3 inline void Store(__m128i blue, __m128i green, __m128i red, uint32_t* out) {
  const __m128i zero = _mm_setzero_si128();
  // Interleaving bytes gives blue-green and red-0 pairs, and interleaving the pairs gives whole
  // pixels. Taking low before high at both steps keeps the columns in order: 0-3, 4-7, 8-11,
  // 12-15.
  const __m128i bgLow = _mm_unpacklo_epi8(blue, green), bgHigh = _mm_unpackhi_epi8(blue, green);
  const __m128i rLow = _mm_unpacklo_epi8(red, zero), rHigh = _mm_unpackhi_epi8(red, zero);
  auto* to = reinterpret_cast<__m128i*>(out);
  _mm_storeu_si128(to, _mm_unpacklo_epi16(bgLow, rLow));
  _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(bgLow, rLow));
  _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(bgHigh, rHigh));
  _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(bgHigh, rHigh));
}

// The lanes of green sites for a block starting at an even column.
SSSE3 inline __m128i GreenLanes(int greenParity) {
  // The low byte of a 16-bit lane is the even column, so 0x00FF marks columns 0, 2, 4 and so on;
  // the flipped mask marks the odd ones.
  const __m128i even = _mm_set1_epi16(0x00FF);
  return greenParity == 0 ? even : _mm_xor_si128(even, _mm_set1_epi8(-1));
}

// The loads reach one column beyond a block on both sides, so columns from - 1 and to must be
// readable in the three rows. An odd from is skipped and stays unwritten, so the caller has to
// fill that column as well as those from done on.
SSSE3 bool BilinearRows(const uint8_t* up, const uint8_t* row, const uint8_t* down, int32_t from, int32_t to,
                        int greenParity, bool redRow, uint32_t* out, int32_t& done) {
  // Blocks start at an even column, so that the green lanes stay put.
  int32_t x = from + (from & 1);
  const __m128i green = GreenLanes(greenParity);
  for (; x + 16 <= to; x += 16) {
    const __m128i l = Load(row + x - 1), r = Load(row + x + 1), c = Load(row + x);
    const __m128i u = Load(up + x), d = Load(down + x);
    const __m128i h2 = FloorAverage(l, r), v2 = FloorAverage(u, d), x4 = Quarter(h2, v2, Dropped(l, r), Dropped(u, d));
    const __m128i d4 = QuarterOf(Load(up + x - 1), Load(up + x + 1), Load(down + x - 1), Load(down + x + 1));
    // own is the colour that shares this row with green, other the one in the rows above and
    // below. At a green site own comes from left and right and other from above and below;
    // elsewhere own is the sample itself, other the mean of the diagonals and green the mean of
    // the four direct neighbours.
    const __m128i own = Select(green, h2, c), other = Select(green, v2, d4), g = Select(green, c, x4);
    Store(redRow ? other : own, g, redRow ? own : other, out + x);
  }
  done = x;
  return true;
}

// Works as BilinearRows does except for green at non-green sites, which is averaged along the
// direction of smaller change. It also reads two columns to either side in row, so column to + 1
// must be readable there.
SSSE3 bool EdgeSensingRows(const uint8_t* up2, const uint8_t* up, const uint8_t* row, const uint8_t* down,
                           const uint8_t* down2, int32_t from, int32_t to, int greenParity, bool redRow, uint32_t* out,
                           int32_t& done) {
  int32_t x = from + (from & 1);
  const __m128i green = GreenLanes(greenParity);
  // Saturating subtraction gives 0 where the result would be negative, so the OR is the distance:
  // for 10 and 13, 0 | 3 = 3.
  auto absDifference = [](__m128i a, __m128i b) { return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a)); };
  for (; x + 16 <= to; x += 16) {
    const __m128i l = Load(row + x - 1), r = Load(row + x + 1), c = Load(row + x);
    const __m128i u = Load(up + x), d = Load(down + x);
    const __m128i h2 = FloorAverage(l, r), v2 = FloorAverage(u, d), x4 = Quarter(h2, v2, Dropped(l, r), Dropped(u, d));
    const __m128i d4 = QuarterOf(Load(up + x - 1), Load(up + x + 1), Load(down + x - 1), Load(down + x + 1));
    const __m128i dh = absDifference(c, FloorAverage(Load(row + x - 2), Load(row + x + 2)));
    const __m128i dv = absDifference(c, FloorAverage(Load(up2 + x), Load(down2 + x)));
    const __m128i equal = _mm_cmpeq_epi8(dh, dv);
    // There is no unsigned byte less-than, so dh < dv is built as min(dh, dv) == dh without the
    // ties. With dh 5 and dv 20 green becomes h2, with 20 and 5 it becomes v2, and a tie takes x4.
    const __m128i horizontalLess = _mm_andnot_si128(equal, _mm_cmpeq_epi8(_mm_min_epu8(dh, dv), dh));
    const __m128i sensed = Select(equal, x4, Select(horizontalLess, h2, v2));
    const __m128i own = Select(green, h2, c), other = Select(green, v2, d4), g = Select(green, c, sensed);
    Store(redRow ? other : own, g, redRow ? own : other, out + x);
  }
  done = x;
  return true;
}


#define AVX2 __attribute__((target("avx2")))

// Tested apart from HasShuffles because a processor can have SSSE3 without AVX2.
bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

AVX2 inline __m256i Load32(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

AVX2 inline __m256i FloorAverage32(__m256i x, __m256i y) {
  return _mm256_sub_epi8(_mm256_avg_epu8(x, y), _mm256_and_si256(_mm256_xor_si256(x, y), _mm256_set1_epi8(1)));
}

AVX2 inline __m256i Dropped32(__m256i x, __m256i y) {
  return _mm256_and_si256(_mm256_xor_si256(x, y), _mm256_set1_epi8(1));
}

AVX2 inline __m256i Quarter32(__m256i p, __m256i q, __m256i ea, __m256i ec) {
  const __m256i carry = _mm256_and_si256(_mm256_and_si256(ea, ec), _mm256_xor_si256(p, q));
  return _mm256_add_epi8(FloorAverage32(p, q), _mm256_and_si256(carry, _mm256_set1_epi8(1)));
}

AVX2 inline __m256i QuarterOf32(__m256i a, __m256i b, __m256i c, __m256i d) {
  return Quarter32(FloorAverage32(a, b), FloorAverage32(c, d), Dropped32(a, b), Dropped32(c, d));
}

AVX2 inline __m256i Select32(__m256i mask, __m256i x, __m256i y) {
  return _mm256_or_si256(_mm256_and_si256(mask, x), _mm256_andnot_si256(mask, y));
}

AVX2 inline __m256i AbsDifference32(__m256i a, __m256i b) {
  return _mm256_or_si256(_mm256_subs_epu8(a, b), _mm256_subs_epu8(b, a));
}

AVX2 inline __m256i GreenLanes32(int greenParity) {
  const __m256i even = _mm256_set1_epi16(0x00FF);
  return greenParity == 0 ? even : _mm256_xor_si256(even, _mm256_set1_epi8(-1));
}

// Thirty-two pixels blue, green, red, 0 to `out`, sixteen from each half.
AVX2 inline void Store32(__m256i blue, __m256i green, __m256i red, uint32_t* out) {
  const __m128i zero = _mm_setzero_si128();
  // The 256-bit unpacks work inside the 128-bit halves and would put pixels out of order, so the
  // halves are separated first and stored one after the other.
  auto store16 = [&](__m128i b, __m128i g, __m128i r, uint32_t* to) {
    const __m128i bgLow = _mm_unpacklo_epi8(b, g), bgHigh = _mm_unpackhi_epi8(b, g);
    const __m128i rLow = _mm_unpacklo_epi8(r, zero), rHigh = _mm_unpackhi_epi8(r, zero);
    auto* p = reinterpret_cast<__m128i*>(to);
    _mm_storeu_si128(p, _mm_unpacklo_epi16(bgLow, rLow));
    _mm_storeu_si128(p + 1, _mm_unpackhi_epi16(bgLow, rLow));
    _mm_storeu_si128(p + 2, _mm_unpacklo_epi16(bgHigh, rHigh));
    _mm_storeu_si128(p + 3, _mm_unpackhi_epi16(bgHigh, rHigh));
  };
  store16(_mm256_castsi256_si128(blue), _mm256_castsi256_si128(green), _mm256_castsi256_si128(red), out);
  store16(_mm256_extracti128_si256(blue, 1), _mm256_extracti128_si256(green, 1), _mm256_extracti128_si256(red, 1),
          out + 16);
}

// Returns the first column after its last block, or from rounded up to even when no block fits.
// Being even, it lets BilinearRows go on without skipping a column.
AVX2 int32_t BilinearRows32(const uint8_t* up, const uint8_t* row, const uint8_t* down, int32_t from, int32_t to,
                            int greenParity, bool redRow, uint32_t* out) {
  int32_t x = from + (from & 1);
  const __m256i green = GreenLanes32(greenParity);
  for (; x + 32 <= to; x += 32) {
    const __m256i l = Load32(row + x - 1), r = Load32(row + x + 1), c = Load32(row + x);
    const __m256i u = Load32(up + x), d = Load32(down + x);
    const __m256i h2 = FloorAverage32(l, r), v2 = FloorAverage32(u, d);
    const __m256i x4 = Quarter32(h2, v2, Dropped32(l, r), Dropped32(u, d));
    const __m256i d4 = QuarterOf32(Load32(up + x - 1), Load32(up + x + 1), Load32(down + x - 1), Load32(down + x + 1));
    const __m256i own = Select32(green, h2, c), other = Select32(green, v2, d4), g = Select32(green, c, x4);
    Store32(redRow ? other : own, g, redRow ? own : other, out + x);
  }
  return x;
}

AVX2 int32_t EdgeSensingRows32(const uint8_t* up2, const uint8_t* up, const uint8_t* row, const uint8_t* down,
                               const uint8_t* down2, int32_t from, int32_t to, int greenParity, bool redRow,
                               uint32_t* out) {
  int32_t x = from + (from & 1);
  const __m256i green = GreenLanes32(greenParity);
  for (; x + 32 <= to; x += 32) {
    const __m256i l = Load32(row + x - 1), r = Load32(row + x + 1), c = Load32(row + x);
    const __m256i u = Load32(up + x), d = Load32(down + x);
    const __m256i h2 = FloorAverage32(l, r), v2 = FloorAverage32(u, d);
    const __m256i x4 = Quarter32(h2, v2, Dropped32(l, r), Dropped32(u, d));
    const __m256i d4 = QuarterOf32(Load32(up + x - 1), Load32(up + x + 1), Load32(down + x - 1), Load32(down + x + 1));
    const __m256i dh = AbsDifference32(c, FloorAverage32(Load32(row + x - 2), Load32(row + x + 2)));
    const __m256i dv = AbsDifference32(c, FloorAverage32(Load32(up2 + x), Load32(down2 + x)));
    const __m256i equal = _mm256_cmpeq_epi8(dh, dv);
    const __m256i horizontalLess = _mm256_andnot_si256(equal, _mm256_cmpeq_epi8(_mm256_min_epu8(dh, dv), dh));
    const __m256i sensed = Select32(equal, x4, Select32(horizontalLess, h2, v2));
    const __m256i own = Select32(green, h2, c), other = Select32(green, v2, d4), g = Select32(green, c, sensed);
    Store32(redRow ? other : own, g, redRow ? own : other, out + x);
  }
  return x;
}

}  // namespace

bool BilinearRowSimd(const uint8_t* up, const uint8_t* row, const uint8_t* down, int32_t from, int32_t to,
                     int greenParity, bool redRow, uint32_t* out, int32_t& done) {
  // done is not set on this return.
  if (!HasShuffles()) return false;
  // With from 1 and to 120 the wide loop covers 2 to 97 and returns 98, the narrow one covers 98
  // to 113, and done is 114.
  if (HasAvx2()) from = BilinearRows32(up, row, down, from, to, greenParity, redRow, out);
  return BilinearRows(up, row, down, from, to, greenParity, redRow, out, done);
}

bool EdgeSensingRowSimd(const uint8_t* up2, const uint8_t* up, const uint8_t* row, const uint8_t* down,
                        const uint8_t* down2, int32_t from, int32_t to, int greenParity, bool redRow, uint32_t* out,
                        int32_t& done) {
  if (!HasShuffles()) return false;
  if (HasAvx2()) from = EdgeSensingRows32(up2, up, row, down, down2, from, to, greenParity, redRow, out);
  return EdgeSensingRows(up2, up, row, down, down2, from, to, greenParity, redRow, out, done);
}

}  // namespace bayer
