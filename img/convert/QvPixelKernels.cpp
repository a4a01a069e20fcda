#include "QvPixelKernels.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#define QV_KERNELS_X86 1
#include <immintrin.h>
#else
#define QV_KERNELS_X86 0
#endif

namespace qv_kernels {
namespace {

void Rgb24ToBgr0Plain(const unsigned char* __restrict source, unsigned char* __restrict destination, size_t from,
                      size_t n) {
  for (size_t i = from; i < n; ++i) {
    destination[4 * i] = source[3 * i + 2];
    destination[4 * i + 1] = source[3 * i + 1];
    destination[4 * i + 2] = source[3 * i];
    destination[4 * i + 3] = 0;
  }
}

void GreyToQuadPlain(const unsigned char* __restrict source, unsigned char* __restrict destination, size_t from,
                     size_t n) {
  for (size_t i = from; i < n; ++i) {
    const uint32_t quad = uint32_t{source[i]} * 0x01010101u;  // the same bytes in any byte order
    std::memcpy(destination + 4 * i, &quad, 4);
  }
}

// Pixels before the destination's first 32-byte boundary: the wide rows
// store whole 32-byte blocks from there on (a store across two cache lines
// costs two), after one unaligned step over the first pixels. The pixels
// between are written twice with the same values.
inline size_t PixelsToBlock(const unsigned char* destination) {
  return ((32 - (reinterpret_cast<uintptr_t>(destination) & 31)) & 31) / 4;
}

#if QV_KERNELS_X86

#define QV_AVX2 __attribute__((target("avx2")))
#define QV_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl")))

// --- AVX2 ---

// Eight pixels from 24 bytes: bytes 0 ... 15 to lane 0 and 12 ... 27 to
// lane 1 (the second load reads four bytes past the pixels), one byte
// shuffle per lane puts each pixel's bytes in their new order with a zero
// fourth byte.
QV_AVX2 inline void Rgb24Step(const unsigned char* source, unsigned char* destination, size_t i, __m256i order) {
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 3 * i));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 3 * i + 12));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + 4 * i),
                      _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1), order));
}

QV_AVX2 void Rgb24ToBgr0Avx2(const unsigned char* source, unsigned char* destination, size_t n) {
  const __m256i order = _mm256_setr_epi8(2, 1, 0, -128, 5, 4, 3, -128, 8, 7, 6, -128, 11, 10, 9, -128, 2, 1, 0, -128, 5,
                                         4, 3, -128, 8, 7, 6, -128, 11, 10, 9, -128);
  // A step of eight pixels reads 28 bytes from its first.
  const auto fits = [n](size_t i, size_t pixels) { return 3 * (i + pixels) + 4 <= 3 * n; };
  size_t i = 0;
  const size_t k = PixelsToBlock(destination);
  if (k > 0 && fits(0, 8)) {
    Rgb24Step(source, destination, 0, order);
    i = k;
  }
  for (; fits(i, 16); i += 16) {
    Rgb24Step(source, destination, i, order);
    Rgb24Step(source, destination, i + 8, order);
  }
  for (; fits(i, 8); i += 8) Rgb24Step(source, destination, i, order);
  Rgb24ToBgr0Plain(source, destination, i, n);
}

// Sixteen grey bytes in both lanes; each shuffle spreads eight of them into
// eight pixels, the byte four times.
QV_AVX2 inline void GreyStep(const unsigned char* source, unsigned char* destination, size_t i, __m256i low,
                             __m256i high) {
  const __m256i bytes = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i)));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + 4 * i), _mm256_shuffle_epi8(bytes, low));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + 4 * i + 32), _mm256_shuffle_epi8(bytes, high));
}

QV_AVX2 void GreyToQuadAvx2(const unsigned char* source, unsigned char* destination, size_t n) {
  const __m256i low = _mm256_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6,
                                       6, 7, 7, 7, 7);
  const __m256i high = _mm256_add_epi8(low, _mm256_set1_epi8(8));
  size_t i = 0;
  const size_t k = PixelsToBlock(destination);
  if (k > 0 && n >= 16) {
    GreyStep(source, destination, 0, low, high);
    i = k;
  }
  for (; i + 32 <= n; i += 32) {
    GreyStep(source, destination, i, low, high);
    GreyStep(source, destination, i + 16, low, high);
  }
  for (; i + 16 <= n; i += 16) GreyStep(source, destination, i, low, high);
  GreyToQuadPlain(source, destination, i, n);
}

// --- AVX-512 (F, BW, VL) ---

inline __mmask16 Mask16(size_t n) { return __mmask16((1u << n) - 1u); }
inline __mmask64 Mask64(size_t n) { return n >= 64 ? ~__mmask64(0) : __mmask64((uint64_t(1) << n) - 1u); }

// Sixteen pixels from 48 bytes: dwords 3k ... 3k + 2 to lane k, then each
// lane's 12 bytes into four pixels.
QV_AVX512 inline __m512i Rgb24Spread(__m512i bytes) {
  const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 10, 11, 12);
  const __m512i order = _mm512_set4_epi32(int(0x80090A0B), int(0x80060708), int(0x80030405), int(0x80000102));
  return _mm512_shuffle_epi8(_mm512_maskz_permutexvar_epi32(0xFFFF, lanes, bytes), order);
}

QV_AVX512 void Rgb24ToBgr0Avx512(const unsigned char* source, unsigned char* destination, size_t n) {
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    // A full load reads 16 bytes past the pixels where the line goes on.
    const __m512i bytes = 3 * i + 64 <= 3 * n ? _mm512_loadu_si512(source + 3 * i)
                                               : _mm512_maskz_loadu_epi8(Mask64(48), source + 3 * i);
    _mm512_storeu_si512(destination + 4 * i, Rgb24Spread(bytes));
  }
  if (i < n) {
    const __m512i bytes = _mm512_maskz_loadu_epi8(Mask64(3 * (n - i)), source + 3 * i);
    _mm512_mask_storeu_epi32(destination + 4 * i, Mask16(n - i), Rgb24Spread(bytes));
  }
}

// Sixteen grey bytes in every lane; lane k spreads bytes 4k ... 4k + 3.
QV_AVX512 inline __m512i GreySpread(__m128i bytes) {
  const __m512i spread = _mm512_set_epi32(0x0F0F0F0F, 0x0E0E0E0E, 0x0D0D0D0D, 0x0C0C0C0C, 0x0B0B0B0B, 0x0A0A0A0A,
                                          0x09090909, 0x08080808, 0x07070707, 0x06060606, 0x05050505, 0x04040404,
                                          0x03030303, 0x02020202, 0x01010101, 0x00000000);
  return _mm512_shuffle_epi8(_mm512_maskz_broadcast_i32x4(0xFFFF, bytes), spread);
}

QV_AVX512 void GreyToQuadAvx512(const unsigned char* source, unsigned char* destination, size_t n) {
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    _mm512_storeu_si512(destination + 4 * i, GreySpread(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i))));
  }
  if (i < n) {
    _mm512_mask_storeu_epi32(destination + 4 * i, Mask16(n - i),
                             GreySpread(_mm_maskz_loadu_epi8(Mask16(n - i), source + i)));
  }
}

#endif

using Kernel = void (*)(const unsigned char*, unsigned char*, size_t);

void Rgb24ToBgr0All(const unsigned char* source, unsigned char* destination, size_t n) {
  Rgb24ToBgr0Plain(source, destination, 0, n);
}
void GreyToQuadAll(const unsigned char* source, unsigned char* destination, size_t n) {
  GreyToQuadPlain(source, destination, 0, n);
}

struct Kernels {
  Kernel rgb24;
  Kernel grey;
};

Kernels KernelsOf(KernelSet set) {
#if QV_KERNELS_X86
  if (KernelSetAvailable(set)) {
    if (set == KernelSet::Avx512) return {&Rgb24ToBgr0Avx512, &GreyToQuadAvx512};
    if (set == KernelSet::Avx2) return {&Rgb24ToBgr0Avx2, &GreyToQuadAvx2};
  }
#else
  (void)set;
#endif
  return {&Rgb24ToBgr0All, &GreyToQuadAll};
}

const Kernels& Best() {
  static const Kernels kernels = KernelsOf(BestKernelSet());
  return kernels;
}

}  // namespace

bool KernelSetAvailable(KernelSet set) {
#if QV_KERNELS_X86
  static const bool avx2 = __builtin_cpu_supports("avx2");
  static const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                             __builtin_cpu_supports("avx512vl");
  switch (set) {
    case KernelSet::Plain:
      return true;
    case KernelSet::Avx2:
      return avx2;
    case KernelSet::Avx512:
      return avx512;
  }
  return false;
#else
  return set == KernelSet::Plain;
#endif
}

KernelSet BestKernelSet() {
  if (KernelSetAvailable(KernelSet::Avx512)) return KernelSet::Avx512;
  if (KernelSetAvailable(KernelSet::Avx2)) return KernelSet::Avx2;
  return KernelSet::Plain;
}

void Rgb24ToBgr0(const unsigned char* source, unsigned char* destination, size_t n) {
  Best().rgb24(source, destination, n);
}

void GreyToQuad(const unsigned char* source, unsigned char* destination, size_t n) {
  Best().grey(source, destination, n);
}

void Rgb24ToBgr0(KernelSet set, const unsigned char* source, unsigned char* destination, size_t n) {
  KernelsOf(set).rgb24(source, destination, n);
}

void GreyToQuad(KernelSet set, const unsigned char* source, unsigned char* destination, size_t n) {
  KernelsOf(set).grey(source, destination, n);
}

}  // namespace qv_kernels
