#include "PictorRowKernels.h"

#include <cstring>

#include "PixelRows.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define PICTOR_X86 1
#include <immintrin.h>
#else
#define PICTOR_X86 0
#endif

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

// --- Plain ---

// Grey and three-byte pixels through the rows the converters share
// (img/bayer/rows): blue, green, red in their order, an opaque fourth byte.
constexpr pixel_rows::Fourth kOpaqueFourth{false, 0xFF};

template <pixel_rows::Set S>
void GreyRows(const uint8_t* in, uint32_t* out, int32_t n) {
  if (n > 0) pixel_rows::GreyToQuads(S, in, reinterpret_cast<uint8_t*>(out), size_t(n), kOpaqueFourth);
}

template <pixel_rows::Set S, pixel_rows::Stores Stores = pixel_rows::Stores::Cached>
void BgrRows(const uint8_t* in, uint32_t* out, int32_t n) {
  if (n > 0) pixel_rows::TriplesToQuads(S, in, reinterpret_cast<uint8_t*>(out), size_t(n), false, 0xFF, Stores);
}

void GreyPlain(const uint8_t* in, uint32_t* out, int32_t n) { GreyRows<pixel_rows::Set::Plain>(in, out, n); }

void TablePlain(const uint8_t* in, const QRgb* table, uint32_t* out, int32_t n) {
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const uint32_t a = table[in[i]], b = table[in[i + 1]], c = table[in[i + 2]], d = table[in[i + 3]];
    out[i] = a, out[i + 1] = b, out[i + 2] = c, out[i + 3] = d;
  }
  for (; i < n; ++i) out[i] = table[in[i]];
}

void BgrPlain(const uint8_t* in, uint32_t* out, int32_t n) { BgrRows<pixel_rows::Set::Plain>(in, out, n); }

void BgrxPlain(const uint8_t* in, uint32_t* out, int32_t n) {
  for (int32_t i = 0; i < n; ++i, in += 4) out[i] = kOpaque | uint32_t(in[2]) << 16 | uint32_t(in[1]) << 8 | in[0];
}

void RepeatPlain(const uint32_t* in, uint32_t* out, int32_t n, int32_t times) {
  if (times == 1) {
    std::memcpy(out, in, size_t(n) * 4);
    return;
  }
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t value = in[i];
    for (int32_t j = 0; j < times; ++j) *out++ = value;
  }
}

void PickPlain(const uint32_t* in, const int32_t* columns, int32_t base, uint32_t* out, int32_t n) {
  for (int32_t i = 0; i < n; ++i) out[i] = in[columns[i] - base];
}

constexpr PictorRowKernels kPlain{GreyPlain, TablePlain, BgrPlain, BgrxPlain, RepeatPlain, PickPlain, BgrPlain};

#if PICTOR_X86

// --- AVX2 ---

#define PICTOR_AVX2 __attribute__((target("avx2")))

PICTOR_AVX2 void BgrxAvx2(const uint8_t* in, uint32_t* out, int32_t n) {
  const __m256i alpha = _mm256_set1_epi32(int(kOpaque));
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 4 * size_t(i)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_or_si256(v, alpha));
  }
  BgrxPlain(in + 4 * size_t(i), out + i, n - i);
}

// 8 pixels at a time from two registers of the 16 pixels from the block's
// first column on, where the block's columns lie within them (a zoom above
// about one half) and the run goes on that far; else pixel by pixel. Loads
// stop at the run's last pixel, in[columns[n - 1] - base].
PICTOR_AVX2 void PickAvx2(const uint32_t* in, const int32_t* columns, int32_t base, uint32_t* out, int32_t n) {
  const int32_t end = n > 0 ? columns[n - 1] - base + 1 : 0;  // pixels of the run
  const __m256i seven = _mm256_set1_epi32(7);
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const int32_t from = columns[i] - base;
    if (columns[i + 7] - base - from >= 16 || from + 16 > end) {
      PickPlain(in, columns + i, base, out + i, 8);
      continue;
    }
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + from));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + from + 8));
    const __m256i index = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + i)),
                                           _mm256_set1_epi32(base + from));
    // The permutes read the index's low three bits; above 7 the high register.
    const __m256i picked = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(low, index),
                                              _mm256_permutevar8x32_epi32(high, index), _mm256_cmpgt_epi32(index, seven));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), picked);
  }
  PickPlain(in, columns + i, base, out + i, n - i);
}

PICTOR_AVX2 void RepeatAvx2(const uint32_t* in, uint32_t* out, int32_t n, int32_t times) {
  if (times == 2) {
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
      const __m256i low = _mm256_unpacklo_epi32(v, v), high = _mm256_unpackhi_epi32(v, v);
      // The halves joined by inserts: a two-source lane permute takes many
      // steps on processors that split 256-bit operations in two.
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i),
                          _mm256_inserti128_si256(low, _mm256_castsi256_si128(high), 1));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i + 8),
                          _mm256_inserti128_si256(high, _mm256_extracti128_si256(low, 1), 0));
    }
    RepeatPlain(in + i, out + 2 * i, n - i, 2);
    return;
  }
  if (times < 3 || times > 8) {
    RepeatPlain(in, out, n, times);
    return;
  }
  // 8 copies a pixel while they stay within the run: the next pixels'
  // copies overwrite the surplus. The pixels near the end exactly.
  uint32_t* const end = out + size_t(n) * size_t(times);
  int32_t i = 0;
  for (; i < n && out + 8 <= end; ++i, out += times) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_set1_epi32(int(in[i])));
  }
  RepeatPlain(in + i, out, n - i, times);
}

// --- AVX-512 ---

#define PICTOR_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl")))

// Dwords of v in the order of `index` (the unmasked intrinsic's undefined
// pass-through upsets GCC 12's uninitialised-use warning).
PICTOR_AVX512 inline __m512i Permute(__m512i index, __m512i v) { return _mm512_maskz_permutexvar_epi32(0xFFFF, index, v); }

// The first n bits of a 16-bit mask.
inline __mmask16 Mask16(int32_t n) { return __mmask16((1u << n) - 1u); }

PICTOR_AVX512 void BgrxAvx512(const uint8_t* in, uint32_t* out, int32_t n) {
  const __m512i alpha = _mm512_set1_epi32(int(kOpaque));
  int32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    _mm512_storeu_si512(out + i, _mm512_or_si512(_mm512_loadu_si512(in + 4 * size_t(i)), alpha));
  }
  if (i < n) {
    const __mmask16 m = Mask16(n - i);
    _mm512_mask_storeu_epi32(out + i, m, _mm512_or_si512(_mm512_maskz_loadu_epi32(m, in + 4 * size_t(i)), alpha));
  }
}

PICTOR_AVX512 void RepeatAvx512(const uint32_t* in, uint32_t* out, int32_t n, int32_t times) {
  if (times == 1) {
    std::memcpy(out, in, size_t(n) * 4);
    return;
  }
  if (times == 2) {
    const __m512i low = _mm512_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7);
    const __m512i high = _mm512_add_epi32(low, _mm512_set1_epi32(8));
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
      const __m512i v = _mm512_loadu_si512(in + i);
      _mm512_storeu_si512(out + 2 * i, Permute(low, v));
      _mm512_storeu_si512(out + 2 * i + 16, Permute(high, v));
    }
    if (i < n) {
      const int32_t rest = n - i;
      const __m512i v = _mm512_maskz_loadu_epi32(Mask16(rest), in + i);
      _mm512_mask_storeu_epi32(out + 2 * i, Mask16(2 * rest > 16 ? 16 : 2 * rest), Permute(low, v));
      if (2 * rest > 16) _mm512_mask_storeu_epi32(out + 2 * i + 16, Mask16(2 * rest - 16), Permute(high, v));
    }
    return;
  }
  // Up to 16 copies a pixel in one store while it stays within the run: the
  // next pixels' copies overwrite the surplus. Else whole stores and a
  // masked one.
  uint32_t* const end = out + size_t(n) * size_t(times);
  for (int32_t i = 0; i < n; ++i, out += times) {
    const __m512i v = _mm512_set1_epi32(int(in[i]));
    if (times <= 16 && out + 16 <= end) {
      _mm512_storeu_si512(out, v);
      continue;
    }
    int32_t j = 0;
    for (; j + 16 <= times; j += 16) _mm512_storeu_si512(out + j, v);
    if (j < times) _mm512_mask_storeu_epi32(out + j, Mask16(times - j), v);
  }
}

// 16 pixels at a time from two registers of the 32 pixels from the block's
// first column on, where the block's columns lie within them (a zoom above
// about one half); else pixel by pixel. Loads stop at the run's last pixel,
// in[columns[n - 1] - base].
PICTOR_AVX512 void PickAvx512(const uint32_t* in, const int32_t* columns, int32_t base, uint32_t* out, int32_t n) {
  const int32_t end = n > 0 ? columns[n - 1] - base + 1 : 0;  // pixels of the run
  int32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const int32_t from = columns[i] - base;
    if (columns[i + 15] - base - from >= 32) {
      PickPlain(in, columns + i, base, out + i, 16);
      continue;
    }
    const int32_t left = end - from;  // pixels from `from` to the run's end
    const __m512i low = left >= 16 ? _mm512_loadu_si512(in + from) : _mm512_maskz_loadu_epi32(Mask16(left), in + from);
    const __m512i high = left >= 32   ? _mm512_loadu_si512(in + from + 16)
                         : left > 16 ? _mm512_maskz_loadu_epi32(Mask16(left - 16), in + from + 16)
                                     : _mm512_setzero_si512();
    const __m512i index = _mm512_sub_epi32(_mm512_loadu_si512(columns + i), _mm512_set1_epi32(base + from));
    _mm512_storeu_si512(out + i, _mm512_permutex2var_epi32(low, index, high));
  }
  PickPlain(in, columns + i, base, out + i, n - i);
}

constexpr PictorRowKernels kAvx2{GreyRows<pixel_rows::Set::Avx2>, TablePlain, BgrRows<pixel_rows::Set::Avx2>, BgrxAvx2,
                                 RepeatAvx2, PickAvx2,
                                 BgrRows<pixel_rows::Set::Avx2, pixel_rows::Stores::Stream>};
constexpr PictorRowKernels kAvx512{GreyRows<pixel_rows::Set::Avx512>, TablePlain, BgrRows<pixel_rows::Set::Avx512>,
                                   BgrxAvx512, RepeatAvx512, PickAvx512,
                                   BgrRows<pixel_rows::Set::Avx512, pixel_rows::Stores::Stream>};

#endif

}  // namespace

bool PictorSimdAvailable(PictorSimd simd) {
#if PICTOR_X86
  static const bool avx2 = __builtin_cpu_supports("avx2");
  static const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                             __builtin_cpu_supports("avx512vl");
  switch (simd) {
    case PictorSimd::Plain:
      return true;
    case PictorSimd::Avx2:
      return avx2;
    case PictorSimd::Avx512:
      return avx512;
  }
  return false;
#else
  return simd == PictorSimd::Plain;
#endif
}

PictorSimd PictorBestSimd() {
  if (PictorSimdAvailable(PictorSimd::Avx512)) return PictorSimd::Avx512;
  if (PictorSimdAvailable(PictorSimd::Avx2)) return PictorSimd::Avx2;
  return PictorSimd::Plain;
}

const PictorRowKernels& PictorKernels(PictorSimd simd) {
#if PICTOR_X86
  if (PictorSimdAvailable(simd)) {
    if (simd == PictorSimd::Avx512) return kAvx512;
    if (simd == PictorSimd::Avx2) return kAvx2;
  }
#else
  (void)simd;
#endif
  return kPlain;
}
