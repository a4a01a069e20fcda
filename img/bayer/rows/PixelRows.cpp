#include "PixelRows.h"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#define PIXEL_ROWS_X86 1
#include <immintrin.h>
#else
#define PIXEL_ROWS_X86 0
#endif

namespace pixel_rows {

namespace plain_rows {

void Grey(const uint8_t* __restrict in, uint8_t* __restrict out, size_t from, size_t n, Fourth fourth) {
  for (size_t i = from; i < n; ++i) {
    uint8_t* p = out + 4 * i;
    p[0] = p[1] = p[2] = in[i];
    p[3] = fourth.grey ? in[i] : fourth.value;
  }
}

void Triples(const uint8_t* __restrict in, uint8_t* __restrict out, size_t from, size_t n, bool reverse,
             uint8_t fourth) {
  for (size_t i = from; i < n; ++i) {
    const uint8_t* s = in + 3 * i;
    uint8_t* p = out + 4 * i;
    p[0] = reverse ? s[2] : s[0];
    p[1] = s[1];
    p[2] = reverse ? s[0] : s[2];
    p[3] = fourth;
  }
}

}  // namespace plain_rows

#if PIXEL_ROWS_X86

namespace avx2_rows {

#define PIXEL_ROWS_AVX2 __attribute__((target("avx2")))

// Pixels before the destination's first 32-byte boundary: the rows store
// whole 32-byte blocks from there on (a store across two cache lines costs
// two), after one unaligned step over the first pixels; the pixels between
// are written twice with the same values.
inline size_t PixelsToBlock(const uint8_t* out) { return ((32 - (reinterpret_cast<uintptr_t>(out) & 31)) & 31) / 4; }

// A store of 32 bytes; a streaming one (out on a 32-byte boundary).
template <bool Stream>
PIXEL_ROWS_AVX2 inline void Put(uint8_t* out, __m256i v) {
  if constexpr (Stream) {
    _mm256_stream_si256(reinterpret_cast<__m256i*>(out), v);
  } else {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
  }
}

// Sixteen grey bytes in both lanes; each shuffle spreads eight of them into
// eight pixels (a fourth index of -1 gives 0 for the fourth byte's value).
template <bool Stream = false>
PIXEL_ROWS_AVX2 inline void GreyStep(const uint8_t* in, uint8_t* out, size_t i, __m256i low, __m256i high,
                                     __m256i fourth) {
  const __m256i bytes = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
  Put<Stream>(out + 4 * i, _mm256_or_si256(_mm256_shuffle_epi8(bytes, low), fourth));
  Put<Stream>(out + 4 * i + 32, _mm256_or_si256(_mm256_shuffle_epi8(bytes, high), fourth));
}

template <bool Stream>
PIXEL_ROWS_AVX2 void Grey(const uint8_t* in, uint8_t* out, size_t n, Fourth f) {
  const char g = f.grey ? 0 : -128;  // the fourth byte: the grey again, or 0 and then the value or-ed in
  const __m256i low = _mm256_setr_epi8(0, 0, 0, char(g | 0), 1, 1, 1, char(g | 1), 2, 2, 2, char(g | 2), 3, 3, 3,
                                       char(g | 3), 4, 4, 4, char(g | 4), 5, 5, 5, char(g | 5), 6, 6, 6, char(g | 6), 7,
                                       7, 7, char(g | 7));
  const __m256i high = _mm256_add_epi8(low, _mm256_set1_epi32(f.grey ? 0x08080808 : 0x00080808));
  const __m256i fourth = _mm256_set1_epi32(f.grey ? 0 : int(uint32_t(f.value) << 24));
  size_t i = 0;
  const size_t k = PixelsToBlock(out);
  if (k > 0 && n >= 16) {
    GreyStep(in, out, 0, low, high, fourth);
    i = k;
  }
  // From i on the stores lie on 32-byte blocks (the unaligned first step
  // above, where the row has one).
  const bool aligned = k == 0 || n >= 16;
  if (Stream && aligned) {
    for (; i + 32 <= n; i += 32) {
      GreyStep<true>(in, out, i, low, high, fourth);
      GreyStep<true>(in, out, i + 16, low, high, fourth);
    }
    for (; i + 16 <= n; i += 16) GreyStep<true>(in, out, i, low, high, fourth);
    _mm_sfence();
  }
  for (; i + 32 <= n; i += 32) {
    GreyStep(in, out, i, low, high, fourth);
    GreyStep(in, out, i + 16, low, high, fourth);
  }
  for (; i + 16 <= n; i += 16) GreyStep(in, out, i, low, high, fourth);
  plain_rows::Grey(in, out, i, n, f);
}

// Eight pixels from 24 bytes: bytes 0 ... 15 to lane 0 and 12 ... 27 to
// lane 1 (the second load reads four bytes past the pixels), then each
// lane's first 12 bytes into four pixels by one shuffle.
template <bool Stream = false>
PIXEL_ROWS_AVX2 inline void TripleStep(const uint8_t* in, uint8_t* out, size_t i, __m256i order, __m256i fourth) {
  const uint8_t* from = in + 3 * i;
  const __m256i bytes =
      _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from))),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 12)), 1);
  Put<Stream>(out + 4 * i, _mm256_or_si256(_mm256_shuffle_epi8(bytes, order), fourth));
}

template <bool Stream>
PIXEL_ROWS_AVX2 void Triples(const uint8_t* in, uint8_t* out, size_t n, bool reverse, uint8_t f) {
  const __m256i order = reverse ? _mm256_setr_epi8(2, 1, 0, -128, 5, 4, 3, -128, 8, 7, 6, -128, 11, 10, 9, -128, 2, 1,
                                                   0, -128, 5, 4, 3, -128, 8, 7, 6, -128, 11, 10, 9, -128)
                                : _mm256_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128, 0, 1,
                                                   2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128);
  const __m256i fourth = _mm256_set1_epi32(int(uint32_t(f) << 24));
  // A step of eight pixels reads 28 bytes from its first.
  const auto fits = [n](size_t i, size_t pixels) { return 3 * (i + pixels) + 4 <= 3 * n; };
  size_t i = 0;
  const size_t k = PixelsToBlock(out);
  if (k > 0 && fits(0, 8)) {
    TripleStep(in, out, 0, order, fourth);
    i = k;
  }
  // From i on the stores lie on 32-byte blocks (the unaligned first step
  // above, where the row has one).
  const bool aligned = k == 0 || fits(0, 8);
  if (Stream && aligned) {
    for (; fits(i, 16); i += 16) {
      TripleStep<true>(in, out, i, order, fourth);
      TripleStep<true>(in, out, i + 8, order, fourth);
    }
    for (; fits(i, 8); i += 8) TripleStep<true>(in, out, i, order, fourth);
    _mm_sfence();
  }
  for (; fits(i, 16); i += 16) {
    TripleStep(in, out, i, order, fourth);
    TripleStep(in, out, i + 8, order, fourth);
  }
  for (; fits(i, 8); i += 8) TripleStep(in, out, i, order, fourth);
  plain_rows::Triples(in, out, i, n, reverse, f);
}

}  // namespace avx2_rows

namespace avx512_rows {

#define PIXEL_ROWS_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl")))

inline __mmask16 Mask16(size_t n) { return __mmask16((1u << n) - 1u); }
inline __mmask64 Mask64(size_t n) { return n >= 64 ? ~__mmask64(0) : __mmask64((uint64_t(1) << n) - 1u); }

// Sixteen grey bytes in every lane; lane k spreads bytes 4k ... 4k + 3.
PIXEL_ROWS_AVX512 inline __m512i GreySpread(__m128i bytes, __m512i spread, __m512i fourth) {
  return _mm512_or_si512(_mm512_shuffle_epi8(_mm512_maskz_broadcast_i32x4(0xFFFF, bytes), spread), fourth);
}

PIXEL_ROWS_AVX512 void Grey(const uint8_t* in, uint8_t* out, size_t n, Fourth f) {
  // Pixel j of lane k takes byte 4k + j; the fourth byte the same or 0
  // (index with the top bit set), the value or-ed in.
  alignas(64) uint32_t spreads[16];
  for (uint32_t j = 0; j < 16; ++j) spreads[j] = (f.grey ? j << 24 : 0x80000000u) | j << 16 | j << 8 | j;
  const __m512i spread = _mm512_load_si512(spreads);
  const __m512i fourth = _mm512_set1_epi32(f.grey ? 0 : int(uint32_t(f.value) << 24));
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    _mm512_storeu_si512(out + 4 * i, GreySpread(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), spread, fourth));
  }
  if (i < n) {
    _mm512_mask_storeu_epi32(out + 4 * i, Mask16(n - i),
                             GreySpread(_mm_maskz_loadu_epi8(Mask16(n - i), in + i), spread, fourth));
  }
}

// Sixteen pixels from 48 bytes: dwords 3k ... 3k + 2 to lane k, then each
// lane's 12 bytes into four pixels.
PIXEL_ROWS_AVX512 inline __m512i TripleSpread(__m512i bytes, __m512i order, __m512i fourth) {
  const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 10, 11, 12);
  return _mm512_or_si512(_mm512_shuffle_epi8(_mm512_maskz_permutexvar_epi32(0xFFFF, lanes, bytes), order), fourth);
}

PIXEL_ROWS_AVX512 void Triples(const uint8_t* in, uint8_t* out, size_t n, bool reverse, uint8_t f) {
  const __m512i order = reverse ? _mm512_set4_epi32(int(0x80090A0B), int(0x80060708), int(0x80030405), int(0x80000102))
                                : _mm512_set4_epi32(int(0x800B0A09), int(0x80080706), int(0x80050403), int(0x80020100));
  const __m512i fourth = _mm512_set1_epi32(int(uint32_t(f) << 24));
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    // A full load reads 16 bytes past the pixels where the row goes on.
    const __m512i bytes = 3 * i + 64 <= 3 * n ? _mm512_loadu_si512(in + 3 * i)
                                               : _mm512_maskz_loadu_epi8(Mask64(48), in + 3 * i);
    _mm512_storeu_si512(out + 4 * i, TripleSpread(bytes, order, fourth));
  }
  if (i < n) {
    const __m512i bytes = _mm512_maskz_loadu_epi8(Mask64(3 * (n - i)), in + 3 * i);
    _mm512_mask_storeu_epi32(out + 4 * i, Mask16(n - i), TripleSpread(bytes, order, fourth));
  }
}

}  // namespace avx512_rows

#endif

bool Available(Set set) {
#if PIXEL_ROWS_X86
  static const bool avx2 = __builtin_cpu_supports("avx2");
  static const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                             __builtin_cpu_supports("avx512vl");
  switch (set) {
    case Set::Plain:
      return true;
    case Set::Avx2:
      return avx2;
    case Set::Avx512:
      return avx512;
  }
  return false;
#else
  return set == Set::Plain;
#endif
}

Set Best() {
  static const Set best = Available(Set::Avx512) ? Set::Avx512 : Available(Set::Avx2) ? Set::Avx2 : Set::Plain;
  return best;
}

// The AVX-512 rows store through the caches either way (their streaming
// stores would want 64-byte blocks; not measured on a processor here).
void GreyToQuads(Set set, const uint8_t* in, uint8_t* out, size_t n, Fourth fourth, Stores stores) {
#if PIXEL_ROWS_X86
  if (set == Set::Avx512 && Available(set)) return avx512_rows::Grey(in, out, n, fourth);
  if (set == Set::Avx2 && Available(set)) {
    return stores == Stores::Stream ? avx2_rows::Grey<true>(in, out, n, fourth)
                                    : avx2_rows::Grey<false>(in, out, n, fourth);
  }
#else
  (void)stores;
#endif
  plain_rows::Grey(in, out, 0, n, fourth);
}

void TriplesToQuads(Set set, const uint8_t* in, uint8_t* out, size_t n, bool reverse, uint8_t fourth, Stores stores) {
#if PIXEL_ROWS_X86
  if (set == Set::Avx512 && Available(set)) return avx512_rows::Triples(in, out, n, reverse, fourth);
  if (set == Set::Avx2 && Available(set)) {
    return stores == Stores::Stream ? avx2_rows::Triples<true>(in, out, n, reverse, fourth)
                                    : avx2_rows::Triples<false>(in, out, n, reverse, fourth);
  }
#else
  (void)stores;
#endif
  plain_rows::Triples(in, out, 0, n, reverse, fourth);
}

}  // namespace pixel_rows
