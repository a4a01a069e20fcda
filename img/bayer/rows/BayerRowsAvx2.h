#pragma once

// Bilinear interpolation of the interior columns of one mosaic line with
// AVX2: 32 byte samples or 16 word samples at a time, every mean taken
// without widening (the floor of the mean of two or four samples, the same
// values as the per-pixel walk), the pixels written as RGB24, BGR24, BGR0 bytes
// or RGB48 words. Part of the shared row kernels (QvBayerRows): the demosaicing
// converters, the Bayer filter library and the picture's Bilinear use it. The functions only run on processors with AVX2
// (the caller checks with CpuHasAvx2); they keep no state.
//
// Every function converts the columns 0 .. the returned count - 1 of its
// line (all of them for an even count of at least one step, else a multiple
// of its step): the caller converts the rest. s, u and d point at the same
// column of the line and of the lines above and below; column -1 and column
// count are read.

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__)
#define QV_BAYER_AVX2 1
#include <immintrin.h>
#else
#define QV_BAYER_AVX2 0
#endif

namespace bayer_avx2 {

#if QV_BAYER_AVX2

inline bool CpuHasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

#define QV_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

// The means of the eight neighbours of a line of samples, as vectors of
// 8-bit (Word false) or 16-bit lanes.
template <bool Word>
struct Lanes {
  static QV_AVX2_INLINE __m256i Mean(__m256i a, __m256i b) {  // rounds up
    return Word ? _mm256_avg_epu16(a, b) : _mm256_avg_epu8(a, b);
  }
  static QV_AVX2_INLINE __m256i Sub(__m256i a, __m256i b) {
    return Word ? _mm256_sub_epi16(a, b) : _mm256_sub_epi8(a, b);
  }
  static QV_AVX2_INLINE __m256i One() { return Word ? _mm256_set1_epi16(1) : _mm256_set1_epi8(1); }
  // floor((a + b) / 2)
  static QV_AVX2_INLINE __m256i Half(__m256i a, __m256i b) {
    return Sub(Mean(a, b), _mm256_and_si256(_mm256_xor_si256(a, b), One()));
  }
  // floor((a + b + c + d) / 4) from the two halves and what each lost:
  // the mean of the halves rounds up only when both lost a half.
  static QV_AVX2_INLINE __m256i Quarter(__m256i a, __m256i b, __m256i c, __m256i d) {
    const __m256i h1 = Half(a, b), h2 = Half(c, d);
    const __m256i bothOdd = _mm256_and_si256(_mm256_xor_si256(a, b), _mm256_xor_si256(c, d));
    const __m256i down = _mm256_andnot_si256(bothOdd, _mm256_and_si256(_mm256_xor_si256(h1, h2), One()));
    return Sub(Mean(h1, h2), down);
  }
};

// Red, green and blue of one step of columns.
struct Colours {
  __m256i red, green, blue;
};

template <bool Word>
QV_AVX2_INLINE __m256i Load(const unsigned char* p, std::ptrdiff_t column) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + (Word ? 2 : 1) * column));
}

// greenSites: all ones in the lanes of green sites.
template <bool Word, bool LineRed>
QV_AVX2_INLINE Colours Interpolate(const unsigned char* s, const unsigned char* u, const unsigned char* d,
                                   std::ptrdiff_t i, __m256i greenSites) {
  using L = Lanes<Word>;
  const __m256i own = Load<Word>(s, i), left = Load<Word>(s, i - 1), right = Load<Word>(s, i + 1);
  const __m256i up = Load<Word>(u, i), down = Load<Word>(d, i);
  const __m256i side = L::Half(left, right);
  const __m256i cross = L::Half(up, down);
  const __m256i orthogonal = L::Quarter(left, right, up, down);
  const __m256i diagonal =
      L::Quarter(Load<Word>(u, i - 1), Load<Word>(u, i + 1), Load<Word>(d, i - 1), Load<Word>(d, i + 1));
  const __m256i green = _mm256_blendv_epi8(orthogonal, own, greenSites);
  const __m256i lineColour = _mm256_blendv_epi8(own, side, greenSites);
  const __m256i otherColour = _mm256_blendv_epi8(diagonal, cross, greenSites);
  return LineRed ? Colours{lineColour, green, otherColour} : Colours{otherColour, green, lineColour};
}

// Byte shuffles that put three channel vectors in the order first, second,
// third per pixel. Per 128-bit lane of n = 16 / sampleBytes samples a
// channel, sample p of channel c goes to sample 3p + c of the lane's 48
// output bytes: part (3p + c) / n, sample (3p + c) % n of that part. 3 is
// invertible modulo n, so the samples of one channel fall on distinct places
// of a part: one shuffle a channel (rotate[c]) puts every sample where it
// belongs within its part, and part k takes of the rotated channel c the
// bytes of select[k][c] (the parts' samples come from the channels in turn).
// bytes[k][c]: the shuffle of channel c straight to part k (zeros elsewhere),
// for the rows that join the parts that way.
struct ThreeWayMasks {
  alignas(32) unsigned char bytes[3][3][32];
  alignas(32) unsigned char rotate[3][32];
  alignas(32) unsigned char select[3][3][32];
  constexpr explicit ThreeWayMasks(int sampleBytes) : bytes(), rotate(), select() {
    const int n = 16 / sampleBytes;
    for (int k = 0; k < 3; ++k) {
      for (int j = 0; j < 16; ++j) {
        const int q = 16 * k + j;  // output byte of the lane
        const int sample = q / sampleBytes, part = q % sampleBytes;
        const int pixel = sample / 3, channel = sample % 3;
        for (int c = 0; c < 3; ++c) {
          const unsigned char pick =
              c == channel ? static_cast<unsigned char>(sampleBytes * pixel + part) : static_cast<unsigned char>(0x80);
          bytes[k][c][j] = pick;
          bytes[k][c][j + 16] = pick;
          const unsigned char chosen = c == channel ? 0xFF : 0;
          select[k][c][j] = chosen;
          select[k][c][j + 16] = chosen;
        }
      }
    }
    for (int c = 0; c < 3; ++c) {
      for (int p = 0; p < n; ++p) {
        const int place = (3 * p + c) % n;
        for (int b = 0; b < sampleBytes; ++b) {
          const auto from = static_cast<unsigned char>(sampleBytes * p + b);
          rotate[c][sampleBytes * place + b] = from;
          rotate[c][sampleBytes * place + b + 16] = from;
        }
      }
    }
  }
};
inline constexpr ThreeWayMasks kBytesThreeWay{1};
inline constexpr ThreeWayMasks kWordsThreeWay{2};

QV_AVX2_INLINE __m256i MaskAt(const unsigned char* bytes) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes));
}

// 96 bytes: the three channels interleaved, lane 0's pixels first. Three
// shuffles and three lane permutes; the parts are joined by masks.
QV_AVX2_INLINE void StoreThreeWay(unsigned char* out, __m256i first, __m256i second, __m256i third,
                                  const ThreeWayMasks& masks) {
  const __m256i a = _mm256_shuffle_epi8(first, MaskAt(masks.rotate[0]));
  const __m256i b = _mm256_shuffle_epi8(second, MaskAt(masks.rotate[1]));
  const __m256i c = _mm256_shuffle_epi8(third, MaskAt(masks.rotate[2]));
  // a where neither b nor c is chosen: a ^ ((a ^ b) & sb) ^ ((a ^ c) & sc).
  const __m256i ab = _mm256_xor_si256(a, b), ac = _mm256_xor_si256(a, c);
  __m256i part[3];
  for (int k = 0; k < 3; ++k) {
    part[k] = _mm256_xor_si256(_mm256_xor_si256(a, _mm256_and_si256(ab, MaskAt(masks.select[k][1]))),
                               _mm256_and_si256(ac, MaskAt(masks.select[k][2])));
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(part[0], part[1], 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), _mm256_permute2x128_si256(part[2], part[0], 0x30));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 64), _mm256_permute2x128_si256(part[1], part[2], 0x31));
}

// 128 bytes: blue, green, red, 0 for each of 32 pixels.
QV_AVX2_INLINE void StoreBgr0(unsigned char* out, const Colours& c) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i bgLow = _mm256_unpacklo_epi8(c.blue, c.green), bgHigh = _mm256_unpackhi_epi8(c.blue, c.green);
  const __m256i r0Low = _mm256_unpacklo_epi8(c.red, zero), r0High = _mm256_unpackhi_epi8(c.red, zero);
  // Pixels 0-3 | 16-19, 4-7 | 20-23, 8-11 | 24-27, 12-15 | 28-31.
  const __m256i v0 = _mm256_unpacklo_epi16(bgLow, r0Low), v1 = _mm256_unpackhi_epi16(bgLow, r0Low);
  const __m256i v2 = _mm256_unpacklo_epi16(bgHigh, r0High), v3 = _mm256_unpackhi_epi16(bgHigh, r0High);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(v0, v1, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), _mm256_permute2x128_si256(v2, v3, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 64), _mm256_permute2x128_si256(v0, v1, 0x31));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 96), _mm256_permute2x128_si256(v2, v3, 0x31));
}

// All ones in the lanes of even columns (firstGreen: the even columns are
// the green sites), else in those of odd columns.
template <bool Word>
QV_AVX2_INLINE __m256i GreenSites(bool firstGreen) {
  const __m256i even = Word ? _mm256_set1_epi32(0x0000FFFF) : _mm256_set1_epi16(0x00FF);
  return firstGreen ? even : _mm256_andnot_si256(even, _mm256_set1_epi32(-1));
}

enum class Layout { RGB24, BGR24, BGR0, RGB48 };

// One step of columns from column i.
template <Layout O, bool LineRed>
QV_AVX2_INLINE void Step(const unsigned char* s, const unsigned char* u, const unsigned char* d, std::ptrdiff_t i,
                      __m256i greenSites, unsigned char* out) {
  constexpr bool word = O == Layout::RGB48;
  constexpr std::ptrdiff_t bytes = O == Layout::BGR0 ? 4 : O == Layout::RGB48 ? 6 : 3;
  const Colours c = Interpolate<word, LineRed>(s, u, d, i, greenSites);
  if constexpr (O == Layout::BGR0) {
    StoreBgr0(out + bytes * i, c);
  } else {
    const bool bgr = O == Layout::BGR24;
    StoreThreeWay(out + bytes * i, bgr ? c.blue : c.red, c.green, bgr ? c.red : c.blue,
                  word ? kWordsThreeWay : kBytesThreeWay);
  }
}

template <Layout O, bool LineRed>
__attribute__((target("avx2"))) inline std::ptrdiff_t RowAvx2(const unsigned char* s, const unsigned char* u,
                                                              const unsigned char* d, std::ptrdiff_t count,
                                                              bool firstGreen, unsigned char* out) {
  constexpr bool word = O == Layout::RGB48;
  constexpr std::ptrdiff_t step = word ? 16 : 32;
  // The load of the right neighbours reads one sample past the step.
  const __m256i greenSites = GreenSites<word>(firstGreen);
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

// The row for a layout, the line's other colour red or blue.
template <Layout O>
inline std::ptrdiff_t Row(const unsigned char* s, const unsigned char* u, const unsigned char* d, std::ptrdiff_t count,
                          bool firstGreen, bool lineRed, unsigned char* out) {
  return lineRed ? RowAvx2<O, true>(s, u, d, count, firstGreen, out)
                 : RowAvx2<O, false>(s, u, d, count, firstGreen, out);
}

#undef QV_AVX2_INLINE

#else

inline bool CpuHasAvx2() { return false; }

enum class Layout { RGB24, BGR24, BGR0, RGB48 };

template <Layout O>
inline std::ptrdiff_t Row(const unsigned char*, const unsigned char*, const unsigned char*, std::ptrdiff_t, bool, bool,
                          unsigned char*) {
  return 0;
}

#endif

}  // namespace bayer_avx2
