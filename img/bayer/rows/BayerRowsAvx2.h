#pragma once

// Bilinear interpolation of the interior columns of one mosaic line with
// AVX2, the floor of the mean of two or four samples (the same values as the
// per-pixel walk): 32 byte samples a step, their even and odd columns apart
// as words, so that every site computes only its own formula; 16 word
// samples a step, every mean taken without widening. The pixels are written
// as RGB24, BGR24, BGR0 bytes or RGB48 words. Part of the shared row kernels
// (QvBayerRows): the demosaicing converters, the Bayer filter library and the
// picture's Bilinear use it. The functions only run on processors with AVX2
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
  // split: each lane of the channels holds its even pixels in bytes 0-7,
  // its odd ones in bytes 8-15 (as packed from two vectors of words).
  constexpr explicit ThreeWayMasks(int sampleBytes, bool split = false) : bytes(), rotate(), select() {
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
        const int held = split ? (p % 2 == 0 ? p / 2 : n / 2 + p / 2) : p;
        for (int b = 0; b < sampleBytes; ++b) {
          const auto from = static_cast<unsigned char>(sampleBytes * held + b);
          rotate[c][sampleBytes * place + b] = from;
          rotate[c][sampleBytes * place + b + 16] = from;
        }
      }
    }
  }
};
inline constexpr ThreeWayMasks kBytesThreeWay{1};
inline constexpr ThreeWayMasks kWordsThreeWay{2};
inline constexpr ThreeWayMasks kSplitBytesThreeWay{1, true};

QV_AVX2_INLINE __m256i MaskAt(const unsigned char* bytes) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes));
}

// The low halves of a and b (a's first), and the high ones: by an insert
// and a blend of 32-bit lanes, where processors that split a 256-bit
// operation in two take many steps for a two-source lane permute.
QV_AVX2_INLINE __m256i LowHalves(__m256i a, __m256i b) {
  return _mm256_inserti128_si256(a, _mm256_castsi256_si128(b), 1);
}
QV_AVX2_INLINE __m256i HighHalves(__m256i a, __m256i b) {
  return _mm256_inserti128_si256(b, _mm256_extracti128_si256(a, 1), 0);
}
// a's low half, then b's high one.
QV_AVX2_INLINE __m256i LowHigh(__m256i a, __m256i b) { return _mm256_blend_epi32(a, b, 0xF0); }

// 96 bytes: the three channels interleaved, lane 0's pixels first, from
// the channels already shuffled by masks.rotate (each sample in its place
// within its part). Each part takes its samples from the three by two byte
// blends; three joins of halves put the parts in order.
QV_AVX2_INLINE void StoreRotatedThreeWay(unsigned char* out, __m256i a, __m256i b, __m256i c,
                                         const ThreeWayMasks& masks) {
  __m256i part[3];
  for (int k = 0; k < 3; ++k) {
    part[k] = _mm256_blendv_epi8(_mm256_blendv_epi8(a, b, MaskAt(masks.select[k][1])), c, MaskAt(masks.select[k][2]));
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), LowHalves(part[0], part[1]));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), LowHigh(part[2], part[0]));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 64), HighHalves(part[1], part[2]));
}

// 96 bytes: the three channels interleaved, lane 0's pixels first. Three
// shuffles, then the join above.
QV_AVX2_INLINE void StoreThreeWay(unsigned char* out, __m256i first, __m256i second, __m256i third,
                                  const ThreeWayMasks& masks) {
  StoreRotatedThreeWay(out, _mm256_shuffle_epi8(first, MaskAt(masks.rotate[0])),
                       _mm256_shuffle_epi8(second, MaskAt(masks.rotate[1])),
                       _mm256_shuffle_epi8(third, MaskAt(masks.rotate[2])), masks);
}

// All ones in the lanes of even columns (firstGreen: the even columns are
// the green sites), else in those of odd columns.
template <bool Word>
QV_AVX2_INLINE __m256i GreenSites(bool firstGreen) {
  const __m256i even = Word ? _mm256_set1_epi32(0x0000FFFF) : _mm256_set1_epi16(0x00FF);
  return firstGreen ? even : _mm256_andnot_si256(even, _mm256_set1_epi32(-1));
}

// The samples of the even columns j, j + 2, ... of a 32-byte load from
// column j as 16 words (Low), or those of the odd columns (High).
QV_AVX2_INLINE __m256i Low(__m256i v) { return _mm256_and_si256(v, _mm256_set1_epi16(0x00FF)); }
QV_AVX2_INLINE __m256i High(__m256i v) { return _mm256_srli_epi16(v, 8); }
QV_AVX2_INLINE __m256i Add(__m256i a, __m256i b) { return _mm256_add_epi16(a, b); }

// Red, green and blue of a step of 32 byte samples from column i, as words:
// the even columns of the step in `even`, the odd ones in `odd`. Every site
// computes only its own formula, and the sums of two or four samples fit a
// word, so a mean is a sum and a shift.
struct SplitColours {
  Colours even, odd;
};

template <bool FirstGreen, bool LineRed>
QV_AVX2_INLINE SplitColours InterpolateSplit(const unsigned char* s, const unsigned char* u, const unsigned char* d,
                                             std::ptrdiff_t i) {
  const __m256i own = Load<false>(s, i), up = Load<false>(u, i), down = Load<false>(d, i);
  // The odd columns by masked loads from column i + 1 where those stay
  // within column count (a mask runs on any of the processor's vector
  // units, a shift only on some), else by shifts.
  const __m256i right = Load<false>(s, i + 1);
  const __m256i ownEven = Low(own), ownOdd = Low(right);
  // The left and right, and the upper and lower neighbours' sums.
  const __m256i acrossEven = Add(Low(Load<false>(s, i - 1)), ownOdd);
  const __m256i acrossOdd = Add(ownEven, High(right));
  const __m256i verticalEven = Add(Low(up), Low(down));
  const __m256i verticalOdd = Add(Low(Load<false>(u, i + 1)), Low(Load<false>(d, i + 1)));
  __m256i green[2], line[2], other[2];
  if constexpr (FirstGreen) {
    // The odd columns' diagonal neighbours: the even columns around them
    // in the lines above and below.
    const __m256i diagonal = Add(verticalEven, Add(High(Load<false>(u, i + 1)), High(Load<false>(d, i + 1))));
    green[0] = ownEven, line[0] = _mm256_srli_epi16(acrossEven, 1), other[0] = _mm256_srli_epi16(verticalEven, 1);
    green[1] = _mm256_srli_epi16(Add(acrossOdd, verticalOdd), 2), line[1] = ownOdd;
    other[1] = _mm256_srli_epi16(diagonal, 2);
  } else {
    const __m256i diagonal = Add(verticalOdd, Add(Low(Load<false>(u, i - 1)), Low(Load<false>(d, i - 1))));
    green[0] = _mm256_srli_epi16(Add(acrossEven, verticalEven), 2), line[0] = ownEven;
    other[0] = _mm256_srli_epi16(diagonal, 2);
    green[1] = ownOdd, line[1] = _mm256_srli_epi16(acrossOdd, 1), other[1] = _mm256_srli_epi16(verticalOdd, 1);
  }
  SplitColours c;
  for (int k = 0; k < 2; ++k) {
    (k == 0 ? c.even : c.odd) = LineRed ? Colours{line[k], green[k], other[k]} : Colours{other[k], green[k], line[k]};
  }
  return c;
}

// 128 bytes: blue, green, red, 0 for each of 32 pixels given as words.
QV_AVX2_INLINE void StoreBgr0(unsigned char* out, const SplitColours& c) {
  const __m256i bgEven = _mm256_or_si256(c.even.blue, _mm256_slli_epi16(c.even.green, 8));
  const __m256i bgOdd = _mm256_or_si256(c.odd.blue, _mm256_slli_epi16(c.odd.green, 8));
  // Pixels 0 2 4 6 | 16 18 20 22, 8 ... 14 | 24 ... 30, and the odd ones.
  const __m256i e0 = _mm256_unpacklo_epi16(bgEven, c.even.red), e1 = _mm256_unpackhi_epi16(bgEven, c.even.red);
  const __m256i o0 = _mm256_unpacklo_epi16(bgOdd, c.odd.red), o1 = _mm256_unpackhi_epi16(bgOdd, c.odd.red);
  // Pixels 0-3 | 16-19, 4-7 | 20-23, 8-11 | 24-27, 12-15 | 28-31.
  const __m256i v0 = _mm256_unpacklo_epi32(e0, o0), v1 = _mm256_unpackhi_epi32(e0, o0);
  const __m256i v2 = _mm256_unpacklo_epi32(e1, o1), v3 = _mm256_unpackhi_epi32(e1, o1);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), LowHalves(v0, v1));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), LowHalves(v2, v3));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 64), HighHalves(v0, v1));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 96), HighHalves(v2, v3));
}

enum class Layout { RGB24, BGR24, BGR0, RGB48 };

// One step of columns from column i.
template <Layout O, bool FirstGreen, bool LineRed>
QV_AVX2_INLINE void Step(const unsigned char* s, const unsigned char* u, const unsigned char* d, std::ptrdiff_t i,
                         unsigned char* out) {
  constexpr std::ptrdiff_t bytes = O == Layout::BGR0 ? 4 : O == Layout::RGB48 ? 6 : 3;
  if constexpr (O == Layout::RGB48) {
    const Colours c = Interpolate<true, LineRed>(s, u, d, i, GreenSites<true>(FirstGreen));
    StoreThreeWay(out + bytes * i, c.red, c.green, c.blue, kWordsThreeWay);
  } else {
    const SplitColours c = InterpolateSplit<FirstGreen, LineRed>(s, u, d, i);
    if constexpr (O == Layout::BGR0) {
      StoreBgr0(out + bytes * i, c);
    } else {
      const __m256i red = _mm256_packus_epi16(c.even.red, c.odd.red);
      const __m256i green = _mm256_packus_epi16(c.even.green, c.odd.green);
      const __m256i blue = _mm256_packus_epi16(c.even.blue, c.odd.blue);
      const bool bgr = O == Layout::BGR24;
      StoreThreeWay(out + bytes * i, bgr ? blue : red, green, bgr ? red : blue, kSplitBytesThreeWay);
    }
  }
}

template <Layout O, bool FirstGreen, bool LineRed>
__attribute__((target("avx2"))) inline std::ptrdiff_t RowAvx2(const unsigned char* s, const unsigned char* u,
                                                              const unsigned char* d, std::ptrdiff_t count,
                                                              unsigned char* out) {
  constexpr std::ptrdiff_t step = O == Layout::RGB48 ? 16 : 32;
  // The load of the right neighbours reads one sample past the step.
  std::ptrdiff_t i = 0;
  if constexpr (O == Layout::RGB24 || O == Layout::BGR24) {
    // The stores on whole 32-byte blocks from the k-th column on, the
    // columns before it by a step from column 0. k is the even count of
    // 3-byte pixels below 32 that reaches a block (3 k = -address mod 32,
    // and 11 = 1 / 3 mod 32); none where that count is odd.
    const auto k = std::ptrdiff_t((11 * ((32 - (reinterpret_cast<std::uintptr_t>(out) & 31)) & 31)) & 31);
    if (k > 0 && k % 2 == 0 && count >= k + 2 * step) {
      Step<O, FirstGreen, LineRed>(s, u, d, 0, out);
      i = k;
    }
  }
  for (; i + step <= count; i += step) Step<O, FirstGreen, LineRed>(s, u, d, i, out);
  // The rest (an even count, so that the green sites fall alike) by one more
  // step ending at the last column: it writes some columns before the rest
  // again, with the same values.
  if (i < count && count >= step && count % 2 == 0) {
    Step<O, FirstGreen, LineRed>(s, u, d, count - step, out);
    i = count;
  }
  return i;
}

// The row for a layout, column 0 a green site or not, the line's other
// colour red or blue.
template <Layout O>
inline std::ptrdiff_t Row(const unsigned char* s, const unsigned char* u, const unsigned char* d, std::ptrdiff_t count,
                          bool firstGreen, bool lineRed, unsigned char* out) {
  if (firstGreen) {
    return lineRed ? RowAvx2<O, true, true>(s, u, d, count, out) : RowAvx2<O, true, false>(s, u, d, count, out);
  }
  return lineRed ? RowAvx2<O, false, true>(s, u, d, count, out) : RowAvx2<O, false, false>(s, u, d, count, out);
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
