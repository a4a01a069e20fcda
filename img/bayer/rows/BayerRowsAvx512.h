#pragma once

// The interior columns of one mosaic line as BayerRowsAvx2.h has them, with
// AVX-512 (F, BW, VL): 64 byte samples or 32 word samples at a time, the
// green sites picked by mask registers, the same values (the floors of the
// means of two or four samples, taken without widening). The functions only
// run on processors with those extensions (the caller checks with
// CpuHasAvx512); they keep no state. Same contract as the AVX2 rows: columns
// 0 .. the returned count - 1 are converted (all of an even count of at least
// one step, else a multiple of the step), column -1 and column count are
// read.

#include <cstddef>
#include <cstdint>

#include "BayerRowsAvx2.h"

namespace bayer_avx512 {

using bayer_avx2::Layout;

#if QV_BAYER_AVX2

inline bool CpuHasAvx512() {
  static const bool has =
      __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
  return has;
}

#define QV_AVX512_TARGET __attribute__((target("avx512f,avx512bw,avx512vl")))
#define QV_AVX512_INLINE QV_AVX512_TARGET __attribute__((always_inline)) inline

template <bool Word>
struct Lanes {
  static QV_AVX512_INLINE __m512i Mean(__m512i a, __m512i b) {  // rounds up
    return Word ? _mm512_avg_epu16(a, b) : _mm512_avg_epu8(a, b);
  }
  static QV_AVX512_INLINE __m512i Sub(__m512i a, __m512i b) {
    return Word ? _mm512_sub_epi16(a, b) : _mm512_sub_epi8(a, b);
  }
  static QV_AVX512_INLINE __m512i One() { return Word ? _mm512_set1_epi16(1) : _mm512_set1_epi8(1); }
  // (a ^ b) & c in one instruction.
  static QV_AVX512_INLINE __m512i XorAnd(__m512i a, __m512i b, __m512i c) {
    return _mm512_ternarylogic_epi32(a, b, c, 0x28);
  }
  // floor((a + b) / 2)
  static QV_AVX512_INLINE __m512i Half(__m512i a, __m512i b) { return Sub(Mean(a, b), XorAnd(a, b, One())); }
  // floor((a + b + c + d) / 4) from the two halves and what each lost: the
  // mean of the halves rounds up only when both lost a half.
  static QV_AVX512_INLINE __m512i Quarter(__m512i a, __m512i b, __m512i c, __m512i d) {
    const __m512i h1 = Half(a, b), h2 = Half(c, d);
    const __m512i bothOdd = _mm512_and_si512(_mm512_xor_si512(a, b), _mm512_xor_si512(c, d));
    const __m512i down = _mm512_maskz_andnot_epi32(0xFFFF, bothOdd, XorAnd(h1, h2, One()));
    return Sub(Mean(h1, h2), down);
  }
  // b where the mask bit of the lane is set, else a.
  static QV_AVX512_INLINE __m512i Pick(uint64_t mask, __m512i a, __m512i b) {
    return Word ? _mm512_mask_blend_epi16(__mmask32(mask), a, b) : _mm512_mask_blend_epi8(__mmask64(mask), a, b);
  }
};

struct Colours {
  __m512i red, green, blue;
};

// A vector of samples from column i of a line and the same moved by one
// sample either way, from one load and the two samples around it (moved in
// by lane-wise byte shifts): three loads a line and step instead of nine
// unaligned ones.
template <bool Word>
struct Neighbours {
  __m512i left, own, right;
};

template <bool Word>
QV_AVX512_INLINE Neighbours<Word> Around(const unsigned char* p, std::ptrdiff_t column) {
  constexpr int size = Word ? 2 : 1;
  const unsigned char* at = p + size * column;
  const __m512i own = _mm512_loadu_si512(at);
  __m512i before, after;
  if constexpr (Word) {
    uint16_t b, a;
    __builtin_memcpy(&b, at - 2, 2);
    __builtin_memcpy(&a, at + 64, 2);
    before = _mm512_set1_epi16(short(b)), after = _mm512_set1_epi16(short(a));
  } else {
    before = _mm512_set1_epi8(char(at[-1])), after = _mm512_set1_epi8(char(at[64]));
  }
  // x: the last 16 bytes before own and own's first 48; y: own's last 48
  // and the 16 after.
  const __m512i x = _mm512_maskz_alignr_epi64(0xFF, own, before, 6);
  const __m512i y = _mm512_maskz_alignr_epi64(0xFF, after, own, 2);
  return {_mm512_alignr_epi8(own, x, 16 - size), own, _mm512_alignr_epi8(y, own, size)};
}

// greenSites: the bits of the lanes of green sites.
template <bool Word, bool LineRed>
QV_AVX512_INLINE Colours Interpolate(const unsigned char* s, const unsigned char* u, const unsigned char* d,
                                     std::ptrdiff_t i, uint64_t greenSites) {
  using L = Lanes<Word>;
  const Neighbours<Word> line = Around<Word>(s, i), above = Around<Word>(u, i), below = Around<Word>(d, i);
  const __m512i own = line.own, left = line.left, right = line.right;
  const __m512i up = above.own, down = below.own;
  const __m512i side = L::Half(left, right);
  const __m512i cross = L::Half(up, down);
  const __m512i orthogonal = L::Quarter(left, right, up, down);
  const __m512i diagonal = L::Quarter(above.left, above.right, below.left, below.right);
  const __m512i green = L::Pick(greenSites, orthogonal, own);
  const __m512i lineColour = L::Pick(greenSites, own, side);
  const __m512i otherColour = L::Pick(greenSites, diagonal, cross);
  return LineRed ? Colours{lineColour, green, otherColour} : Colours{otherColour, green, lineColour};
}

// A 16-byte shuffle mask of the AVX2 rows in every 128-bit lane.
QV_AVX512_INLINE __m512i LaneMask(const unsigned char* bytes) {
  return _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
}

// 192 bytes: the three channels interleaved. Per 128-bit lane L the
// shuffles make the lane's three 16-byte parts (output chunks 3L ... 3L + 2);
// the chunks are then put in order across the lanes, two permutes a vector.
QV_AVX512_INLINE void StoreThreeWay(unsigned char* out, __m512i first, __m512i second, __m512i third,
                                    const bayer_avx2::ThreeWayMasks& masks) {
  __m512i part[3];
  for (int k = 0; k < 3; ++k) {
    part[k] = _mm512_or_si512(_mm512_or_si512(_mm512_shuffle_epi8(first, LaneMask(masks.bytes[k][0])),
                                              _mm512_shuffle_epi8(second, LaneMask(masks.bytes[k][1]))),
                              _mm512_shuffle_epi8(third, LaneMask(masks.bytes[k][2])));
  }
  // Chunk c of the output is part c % 3 of lane c / 3; qwords 2L and 2L + 1
  // of a part are its lane L.
  const __m512i i0 = _mm512_setr_epi64(0, 1, 8, 9, 0, 0, 2, 3), j0 = _mm512_setr_epi64(0, 0, 0, 0, 0, 1, 0, 0);
  const __m512i i1 = _mm512_setr_epi64(2, 3, 0, 0, 12, 13, 4, 5), j1 = _mm512_setr_epi64(0, 0, 2, 3, 0, 0, 0, 0);
  const __m512i i2 = _mm512_setr_epi64(4, 5, 14, 15, 0, 0, 6, 7), j2 = _mm512_setr_epi64(0, 0, 0, 0, 6, 7, 0, 0);
  const __m512i o0 = _mm512_mask_permutexvar_epi64(_mm512_permutex2var_epi64(part[0], i0, part[1]), 0x30, j0, part[2]);
  const __m512i o1 = _mm512_mask_permutexvar_epi64(_mm512_permutex2var_epi64(part[1], i1, part[0]), 0x0C, j1, part[2]);
  const __m512i o2 = _mm512_mask_permutexvar_epi64(_mm512_permutex2var_epi64(part[2], i2, part[0]), 0x30, j2, part[1]);
  _mm512_storeu_si512(out, o0);
  _mm512_storeu_si512(out + 64, o1);
  _mm512_storeu_si512(out + 128, o2);
}

// 128-bit blocks of a and b by `order` (the unmasked intrinsics' undefined
// pass-through upsets GCC 12's uninitialised-use warning, hence the masks).
template <int Order>
QV_AVX512_INLINE __m512i Blocks(__m512i a, __m512i b) {
  return _mm512_maskz_shuffle_i64x2(0xFF, a, b, Order);
}

// 256 bytes: blue, green, red, 0 for each of 64 pixels. Per lane as the
// AVX2 rows do (v_m holds pixels 4m ... 4m + 3 of each lane), then the 4 x 4
// blocks of 16 bytes transposed.
QV_AVX512_INLINE void StoreBgr0(unsigned char* out, const Colours& c) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i bgLow = _mm512_unpacklo_epi8(c.blue, c.green), bgHigh = _mm512_unpackhi_epi8(c.blue, c.green);
  const __m512i r0Low = _mm512_unpacklo_epi8(c.red, zero), r0High = _mm512_unpackhi_epi8(c.red, zero);
  const __m512i v0 = _mm512_unpacklo_epi16(bgLow, r0Low), v1 = _mm512_unpackhi_epi16(bgLow, r0Low);
  const __m512i v2 = _mm512_unpacklo_epi16(bgHigh, r0High), v3 = _mm512_unpackhi_epi16(bgHigh, r0High);
  const __m512i t0 = Blocks<0x44>(v0, v1), t1 = Blocks<0x44>(v2, v3);
  const __m512i t2 = Blocks<0xEE>(v0, v1), t3 = Blocks<0xEE>(v2, v3);
  _mm512_storeu_si512(out, Blocks<0x88>(t0, t1));
  _mm512_storeu_si512(out + 64, Blocks<0xDD>(t0, t1));
  _mm512_storeu_si512(out + 128, Blocks<0x88>(t2, t3));
  _mm512_storeu_si512(out + 192, Blocks<0xDD>(t2, t3));
}

// The mask bits of the even columns (firstGreen: the even columns are the
// green sites), else of the odd ones.
template <bool Word>
QV_AVX512_INLINE uint64_t GreenSites(bool firstGreen) {
  const uint64_t even = Word ? 0x55555555u : 0x5555555555555555u;
  const uint64_t all = Word ? 0xFFFFFFFFu : ~uint64_t{0};
  return firstGreen ? even : all & ~even;
}

// One step of columns from column i.
template <Layout O, bool LineRed>
QV_AVX512_INLINE void Step(const unsigned char* s, const unsigned char* u, const unsigned char* d, std::ptrdiff_t i,
                      uint64_t greenSites, unsigned char* out) {
  constexpr bool word = O == Layout::RGB48;
  constexpr std::ptrdiff_t bytes = O == Layout::BGR0 ? 4 : O == Layout::RGB48 ? 6 : 3;
  const Colours c = Interpolate<word, LineRed>(s, u, d, i, greenSites);
  if constexpr (O == Layout::BGR0) {
    StoreBgr0(out + bytes * i, c);
  } else {
    const bool bgr = O == Layout::BGR24;
    StoreThreeWay(out + bytes * i, bgr ? c.blue : c.red, c.green, bgr ? c.red : c.blue,
                  word ? bayer_avx2::kWordsThreeWay : bayer_avx2::kBytesThreeWay);
  }
}

template <Layout O, bool LineRed>
QV_AVX512_TARGET inline std::ptrdiff_t RowAvx512(const unsigned char* s, const unsigned char* u,
                                                 const unsigned char* d, std::ptrdiff_t count, bool firstGreen,
                                                 unsigned char* out) {
  constexpr bool word = O == Layout::RGB48;
  constexpr std::ptrdiff_t step = word ? 32 : 64;
  // The load of the right neighbours reads one sample past the step.
  const uint64_t greenSites = GreenSites<word>(firstGreen);
  std::ptrdiff_t i = 0;
  for (; i + step <= count; i += step) Step<O, LineRed>(s, u, d, i, greenSites, out);
  // The rest (an even count, so that the green sites fall alike) by one more
  // step ending at the last column: it writes some columns before the rest
  // again, with the same values.
  if (i < count && count >= step && count % 2 == 0) {
    Step<O, LineRed>(s, u, d, count - step, greenSites, out);
    i = count;
  }
  return i;
}

template <Layout O>
inline std::ptrdiff_t Row(const unsigned char* s, const unsigned char* u, const unsigned char* d, std::ptrdiff_t count,
                          bool firstGreen, bool lineRed, unsigned char* out) {
  return lineRed ? RowAvx512<O, true>(s, u, d, count, firstGreen, out)
                 : RowAvx512<O, false>(s, u, d, count, firstGreen, out);
}

#undef QV_AVX512_INLINE
#undef QV_AVX512_TARGET

#else

inline bool CpuHasAvx512() { return false; }

template <Layout O>
inline std::ptrdiff_t Row(const unsigned char*, const unsigned char*, const unsigned char*, std::ptrdiff_t, bool, bool,
                          unsigned char*) {
  return 0;
}

#endif

}  // namespace bayer_avx512
