#include "QvPixelKernels.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QV_KERNEL_VERSIONS __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define QV_KERNEL_VERSIONS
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

#if defined(__x86_64__) && defined(__GNUC__)
// Eight pixels at a time: two loads of 16 bytes (four pixels and four bytes
// beyond), one byte shuffle per 128-bit lane puts each pixel's bytes in
// their new order with a zero fourth byte.
__attribute__((target("avx2"))) void Rgb24ToBgr0Avx2(const unsigned char* source, unsigned char* destination,
                                                     size_t n) {
  const __m256i order = _mm256_setr_epi8(2, 1, 0, -128, 5, 4, 3, -128, 8, 7, 6, -128, 11, 10, 9, -128, 2, 1, 0, -128, 5,
                                         4, 3, -128, 8, 7, 6, -128, 11, 10, 9, -128);
  size_t i = 0;
  // The second load reads four bytes past the eight pixels.
  for (; 3 * i + 28 <= 3 * n; i += 8) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 3 * i));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 3 * i + 12));
    const __m256i pixels = _mm256_shuffle_epi8(_mm256_set_m128i(high, low), order);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + 4 * i), pixels);
  }
  Rgb24ToBgr0Plain(source, destination, i, n);
}
#endif

using Rgb24ToBgr0Kernel = void (*)(const unsigned char*, unsigned char*, size_t);

Rgb24ToBgr0Kernel ChooseRgb24ToBgr0() {
#if defined(__x86_64__) && defined(__GNUC__)
  if (__builtin_cpu_supports("avx2")) return &Rgb24ToBgr0Avx2;
#endif
  return [](const unsigned char* source, unsigned char* destination, size_t n) {
    Rgb24ToBgr0Plain(source, destination, 0, n);
  };
}

}  // namespace

void Rgb24ToBgr0(const unsigned char* source, unsigned char* destination, size_t n) {
  static const Rgb24ToBgr0Kernel kernel = ChooseRgb24ToBgr0();
  kernel(source, destination, n);
}

QV_KERNEL_VERSIONS void GreyToQuad(const unsigned char* __restrict source, unsigned char* __restrict destination,
                                   size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const uint32_t quad = uint32_t{source[i]} * 0x01010101u;  // the same bytes in any byte order
    std::memcpy(destination + 4 * i, &quad, 4);
  }
}

}  // namespace qv_kernels
