#include "PixelPacking.h"

#include <immintrin.h>

#include <cstring>

namespace {

void PackWords(const uint32_t* from, uint8_t* to, int32_t count) {
  int32_t i = 0;
  for (; i + 4 <= count; i += 4, from += 4, to += 12) {
    const uint32_t words[3] = {(from[0] & 0xFFFFFF) | from[1] << 24, ((from[1] >> 8) & 0xFFFF) | from[2] << 16,
                               ((from[2] >> 16) & 0xFF) | from[3] << 8};
    std::memcpy(to, words, 12);
  }
  for (; i < count; ++i, ++from, to += 3) {
    const uint32_t p = *from;
    to[0] = uint8_t(p), to[1] = uint8_t(p >> 8), to[2] = uint8_t(p >> 16);
  }
}

__attribute__((target("ssse3"))) void PackShuffled(const uint32_t* from, uint8_t* to, int32_t count) {
  // Bytes 0-2, 4-6, 8-10, 12-14 to the front; the last four lanes are not
  // used.
  const __m128i order = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  int32_t i = 0;
  // Sixteen bytes are stored for every twelve: the last group of four is
  // left to the word packing.
  for (; i + 8 <= count; i += 4, from += 4, to += 12) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_shuffle_epi8(pixels, order));
  }
  PackWords(from, to, count - i);
}

bool HasShuffles() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}

}  // namespace

void PackPixels(const uint32_t* from, uint8_t* to, int32_t count) {
  if (HasShuffles()) {
    PackShuffled(from, to, count);
  } else {
    PackWords(from, to, count);
  }
}
