#include "PictorRowKernels.h"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#define PICTOR_X86 1
#include <immintrin.h>
#else
#define PICTOR_X86 0
#endif

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

// --- Plain ---

void GreyPlain(const uint8_t* in, uint32_t* out, int32_t n) {
  for (int32_t i = 0; i < n; ++i) out[i] = kOpaque | uint32_t(in[i]) * 0x010101u;
}

void TablePlain(const uint8_t* in, const QRgb* table, uint32_t* out, int32_t n) {
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const uint32_t a = table[in[i]], b = table[in[i + 1]], c = table[in[i + 2]], d = table[in[i + 3]];
    out[i] = a, out[i + 1] = b, out[i + 2] = c, out[i + 3] = d;
  }
  for (; i < n; ++i) out[i] = table[in[i]];
}

void BgrPlain(const uint8_t* in, uint32_t* out, int32_t n) {
  for (int32_t i = 0; i < n; ++i, in += 3) out[i] = kOpaque | uint32_t(in[2]) << 16 | uint32_t(in[1]) << 8 | in[0];
}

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

constexpr PictorRowKernels kPlain{GreyPlain, TablePlain, BgrPlain, BgrxPlain, RepeatPlain, PickPlain};

#if PICTOR_X86

// --- AVX2 ---

#define PICTOR_AVX2 __attribute__((target("avx2")))

// Bytes 0 ... 7 of each 128-bit lane's copy of 16 samples spread into 8
// pixels (lane 0 samples 0 ... 3, lane 1 samples 4 ... 7); the second mask
// does samples 8 ... 15. The fourth byte is left 0 for the alpha.
PICTOR_AVX2 void GreyAvx2(const uint8_t* in, uint32_t* out, int32_t n) {
  const __m256i low = _mm256_setr_epi8(0, 0, 0, -1, 1, 1, 1, -1, 2, 2, 2, -1, 3, 3, 3, -1, 4, 4, 4, -1, 5, 5, 5, -1, 6,
                                       6, 6, -1, 7, 7, 7, -1);
  const __m256i high = _mm256_add_epi8(low, _mm256_set1_epi32(0x00080808));
  const __m256i alpha = _mm256_set1_epi32(int(kOpaque));
  int32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i bytes = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_or_si256(_mm256_shuffle_epi8(bytes, low), alpha));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 8),
                        _mm256_or_si256(_mm256_shuffle_epi8(bytes, high), alpha));
  }
  GreyPlain(in + i, out + i, n - i);
}

// The 24 bytes of 8 pixels from in + 3 i into out + i: bytes 0 ... 15 to
// lane 0 and 12 ... 27 to lane 1 (the lane loads take no shuffle), then each
// lane's first 12 bytes into 4 pixels.
PICTOR_AVX2 inline void BgrStep(const uint8_t* in, uint32_t* out, int32_t i, __m256i spread, __m256i alpha) {
  const uint8_t* from = in + 3 * size_t(i);
  const __m256i bytes =
      _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from))),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 12)), 1);
  const __m256i v = _mm256_shuffle_epi8(bytes, spread);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_or_si256(v, alpha));
}

// Reads 8 bytes past the pixels: the steps stop where they would leave the
// run. After a first step the stores take whole 32-byte blocks (a store
// across two cache lines costs two): the steps go on from the first pixel
// on a block, writing some pixels again with the same values.
PICTOR_AVX2 void BgrAvx2(const uint8_t* in, uint32_t* out, int32_t n) {
  const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3, 4, 5,
                                          -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m256i alpha = _mm256_set1_epi32(int(kOpaque));
  auto fits = [n](int32_t i) { return int64_t(i) * 3 + 32 <= int64_t(n) * 3; };
  int32_t i = 0;
  const auto k = int32_t(((32 - (reinterpret_cast<uintptr_t>(out) & 31)) & 31) / 4);
  if (k > 0 && fits(0)) {
    BgrStep(in, out, 0, spread, alpha);
    i = k;
  }
  for (; fits(i); i += 8) BgrStep(in, out, i, spread, alpha);
  BgrPlain(in + 3 * size_t(i), out + i, n - i);
}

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
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i), _mm256_permute2x128_si256(low, high, 0x20));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i + 8), _mm256_permute2x128_si256(low, high, 0x31));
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

// The first n bits of a 16-bit or 64-bit mask.
inline __mmask16 Mask16(int32_t n) { return __mmask16((1u << n) - 1u); }
inline __mmask64 Mask64(int32_t n) { return n >= 64 ? ~__mmask64(0) : __mmask64((uint64_t(1) << n) - 1u); }

// 16 samples in every 128-bit lane; lane k spreads samples 4k ... 4k + 3.
PICTOR_AVX512 inline __m512i GreySpread(__m128i bytes) {
  const __m512i spread =
      _mm512_set_epi32(0xFF0F0F0F, 0xFF0E0E0E, 0xFF0D0D0D, 0xFF0C0C0C, 0xFF0B0B0B, 0xFF0A0A0A, 0xFF090909,
                       0xFF080808, 0xFF070707, 0xFF060606, 0xFF050505, 0xFF040404, 0xFF030303, 0xFF020202,
                       0xFF010101, 0xFF000000);
  // Pixel j takes byte j of its lane's copy three times; the fourth byte
  // (index with the top bit set) is 0 and becomes the alpha.
  return _mm512_or_si512(_mm512_shuffle_epi8(_mm512_maskz_broadcast_i32x4(0xFFFF, bytes), spread),
                         _mm512_set1_epi32(int(kOpaque)));
}

PICTOR_AVX512 void GreyAvx512(const uint8_t* in, uint32_t* out, int32_t n) {
  int32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    _mm512_storeu_si512(out + i, GreySpread(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i))));
  }
  if (i < n) _mm512_mask_storeu_epi32(out + i, Mask16(n - i), GreySpread(_mm_maskz_loadu_epi8(Mask16(n - i), in + i)));
}

// 48 bytes of 16 pixels: dwords 3k ... 3k + 2 to lane k, then each lane's
// 12 bytes into 4 pixels.
PICTOR_AVX512 inline __m512i BgrSpread(__m512i bytes) {
  const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 10, 11, 12);
  const __m512i spread = _mm512_set4_epi32(int(0xFF0B0A09), int(0xFF080706), int(0xFF050403), int(0xFF020100));
  return _mm512_or_si512(_mm512_shuffle_epi8(Permute(lanes, bytes), spread),
                         _mm512_set1_epi32(int(kOpaque)));
}

PICTOR_AVX512 void BgrAvx512(const uint8_t* in, uint32_t* out, int32_t n) {
  int32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m512i bytes = int64_t(i) * 3 + 64 <= int64_t(n) * 3 ? _mm512_loadu_si512(in + 3 * size_t(i))
                                                                 : _mm512_maskz_loadu_epi8(Mask64(48), in + 3 * size_t(i));
    _mm512_storeu_si512(out + i, BgrSpread(bytes));
  }
  if (i < n) {
    const __m512i bytes = _mm512_maskz_loadu_epi8(Mask64(3 * (n - i)), in + 3 * size_t(i));
    _mm512_mask_storeu_epi32(out + i, Mask16(n - i), BgrSpread(bytes));
  }
}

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

constexpr PictorRowKernels kAvx2{GreyAvx2, TablePlain, BgrAvx2, BgrxAvx2, RepeatAvx2, PickAvx2};
constexpr PictorRowKernels kAvx512{GreyAvx512, TablePlain, BgrAvx512, BgrxAvx512, RepeatAvx512, PickAvx512};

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
