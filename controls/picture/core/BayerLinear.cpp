#include <immintrin.h>

#include "BayerCommon.h"
#include "BayerRowsAvx2.h"
#include "CDisplayLut.h"
#include "PixelPacking.h"

namespace bayer {

namespace {

// One output pixel from the cell a b / c d of `layout`.
inline void Cell(int layout, int a, int b, int c, int d, const uint8_t* red, const uint8_t* green, const uint8_t* blue,
                 uint8_t* pixel) {
  switch (layout) {
    case GR_BG:
      pixel[0] = blue[c], pixel[1] = green[a + d], pixel[2] = red[b];
      break;
    case RG_GB:
      pixel[0] = blue[d], pixel[1] = green[b + c], pixel[2] = red[a];
      break;
    case GB_RG:
      pixel[0] = blue[b], pixel[1] = green[a + d], pixel[2] = red[c];
      break;
    default:
      pixel[0] = blue[a], pixel[1] = green[b + c], pixel[2] = red[d];
      break;
  }
}

// A row of cells whose layouts alternate first, second, first, ...
template <int kFirst, int kSecond>
void Row(const uint8_t* above, const uint8_t* row, int32_t width, const uint8_t* red, const uint8_t* green,
         const uint8_t* blue, uint8_t* out) {
  int32_t i = 1;
  for (; i + 1 < width; i += 2) {
    Cell(kFirst, above[i - 1], above[i], row[i - 1], row[i], red, green, blue, out + 3 * size_t(i));
    Cell(kSecond, above[i], above[i + 1], row[i], row[i + 1], red, green, blue, out + 3 * size_t(i + 1));
  }
  if (i < width) Cell(kFirst, above[i - 1], above[i], row[i - 1], row[i], red, green, blue, out + 3 * size_t(i));
}

// The same through the identity tables: red and blue are samples, green the
// mean of its two; a row of 4-byte pixels from i = 1 on. `upperRed`: red lies
// in the upper row of the row's cells. `phase`: the parity of i whose cell has
// green on its main diagonal.
template <bool kUpperRed>
void PlainRow(const uint8_t* above, const uint8_t* row, int32_t from, int32_t width, int phase, uint32_t* out) {
  for (int32_t i = from; i < width; ++i) {
    const uint32_t a = above[i - 1], b = above[i], c = row[i - 1], d = row[i];
    const bool mainGreen = (i & 1) == phase;
    const uint32_t green = mainGreen ? (a + d) >> 1 : (b + c) >> 1;
    const uint32_t upper = mainGreen ? b : a;
    const uint32_t lower = mainGreen ? c : d;
    const uint32_t r = kUpperRed ? upper : lower, bl = kUpperRed ? lower : upper;
    out[i] = bl | green << 8 | r << 16;
  }
}

// PlainRow straight into the 24-bit display row, sixteen pixels at a time
// in byte lanes; the rest as PlainRow does. `out` points at pixel 0.
template <bool kUpperRed>
__attribute__((target("ssse3"))) void PlainRowShuffled(const uint8_t* above, const uint8_t* row, int32_t from,
                                                       int32_t width, int phase, uint8_t* out, uint32_t* scratch) {
  // Lanes whose pixel i has green on its main diagonal: i = 1 + lane, so the
  // lanes of parity 1 - phase... when (1 + lane) & 1 == phase.
  const __m128i even = _mm_set1_epi16(0x00FF);  // lanes 0, 2, 4, ...
  const __m128i mask = phase == 1 ? even : _mm_xor_si128(even, _mm_set1_epi8(-1));
  const __m128i one = _mm_set1_epi8(1);
  auto floorAverage = [&](__m128i x, __m128i y) {
    return _mm_sub_epi8(_mm_avg_epu8(x, y), _mm_and_si128(_mm_xor_si128(x, y), one));
  };
  auto select = [&](__m128i m, __m128i x, __m128i y) { return _mm_or_si128(_mm_and_si128(m, x), _mm_andnot_si128(m, y)); };
  // Blue, green, red planes into 48 bytes of pixels.
  const __m128i b0 = _mm_setr_epi8(0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1, 5);
  const __m128i g0 = _mm_setr_epi8(-1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1);
  const __m128i r0 = _mm_setr_epi8(-1, -1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1);
  const __m128i b1 = _mm_setr_epi8(-1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1, 10, -1);
  const __m128i g1 = _mm_setr_epi8(5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1, 10);
  const __m128i r1 = _mm_setr_epi8(-1, 5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1);
  const __m128i b2 = _mm_setr_epi8(-1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15, -1, -1);
  const __m128i g2 = _mm_setr_epi8(-1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15, -1);
  const __m128i r2 = _mm_setr_epi8(10, -1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15);
  int32_t i = from;
  for (; i + 17 <= width; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + i - 1));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + i));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i - 1));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    const __m128i green = select(mask, floorAverage(a, d), floorAverage(b, c));
    const __m128i upper = select(mask, b, a), lower = select(mask, c, d);
    const __m128i red = kUpperRed ? upper : lower, blue = kUpperRed ? lower : upper;
    uint8_t* to = out + 3 * size_t(i);
    const __m128i p0 = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(blue, b0), _mm_shuffle_epi8(green, g0)),
                                    _mm_shuffle_epi8(red, r0));
    const __m128i p1 = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(blue, b1), _mm_shuffle_epi8(green, g1)),
                                    _mm_shuffle_epi8(red, r1));
    const __m128i p2 = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(blue, b2), _mm_shuffle_epi8(green, g2)),
                                    _mm_shuffle_epi8(red, r2));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), p0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), p1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 32), p2);
  }
  if (i < width) {
    // The rest from pixel i: PlainRow over a shifted window.
    PlainRow<kUpperRed>(above, row, i, width, phase, scratch);
    PackPixels(scratch + i, out + 3 * size_t(i), width - i);
  }
}

#if QV_BAYER_AVX2

// PlainRow 32 pixels a step into the 24-bit row from pixel 1; returns the
// first pixel left (odd, so that PlainRowShuffled goes on with its lanes as
// they were).
// PlainRow's pixels i ... i + 31 at once.
template <bool kUpperRed>
__attribute__((target("avx2"))) inline void PlainStepAvx2(const uint8_t* above, const uint8_t* row, int32_t i,
                                                          __m256i mainGreen, uint8_t* out) {
  using L = bayer_avx2::Lanes<false>;
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(above + i - 1));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(above + i));
  const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i - 1));
  const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i));
  const __m256i green = _mm256_blendv_epi8(L::Half(b, c), L::Half(a, d), mainGreen);
  const __m256i upper = _mm256_blendv_epi8(a, b, mainGreen), lower = _mm256_blendv_epi8(d, c, mainGreen);
  bayer_avx2::StoreThreeWay(out + 3 * size_t(i), kUpperRed ? lower : upper, green, kUpperRed ? upper : lower,
                            bayer_avx2::kBytesThreeWay);
}

// PlainRow 32 pixels a step into the 24-bit row from pixel 1; returns the
// first pixel left (odd, so that PlainRowShuffled goes on with its lanes as
// they were).
template <bool kUpperRed>
__attribute__((target("avx2"))) int32_t PlainRowAvx2(const uint8_t* above, const uint8_t* row, int32_t width,
                                                     int phase, uint8_t* out) {
  // Lane l holds pixel i = 1 + l (mod 2): green on the main diagonal where
  // (1 + l) & 1 == phase.
  const __m256i mainGreen = bayer_avx2::GreenSites<false>(phase == 1);
  int32_t i = 1;
  // The stores on whole 32-byte blocks after a first step.
  const int32_t k = ColumnsToAlignment(out + 3);
  if (k > 0 && width - 1 >= k + 64) {
    PlainStepAvx2<kUpperRed>(above, row, i, mainGreen, out);
    i += k;
  }
  for (; i + 32 <= width; i += 32) PlainStepAvx2<kUpperRed>(above, row, i, mainGreen, out);
  return i;
}

#endif

bool HasShuffles() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}

}  // namespace

void Linear(const Region& region, const CDisplayLut& lut, uint8_t* const* display, uint32_t* scratch) {
  const uint8_t* red = lut.Red().data();
  const uint8_t* green = lut.Green().data();
  const uint8_t* blue = lut.Blue().data();
  const bool plain = lut.Neutral() && lut.RedFactor() == 1.0 && lut.GreenFactor() == 1.0 && lut.BlueFactor() == 1.0;
  // The rows in the order of their addresses, so that the prefetchers
  // stream them.
  InMemoryOrder(region, 1, region.height, [&](int32_t j) {
    // The cell of pixel 1 starts at (0, j - 1).
    const int layout = LayoutAt(region.layout, 0, j - 1);
    const uint8_t* above = region.rows[j - 1];
    const uint8_t* row = region.rows[j];
    if (plain) {
      // Pixel i's cell starts at i - 1: the layout at pixel 1 is the row's
      // first one exchanged.
      const bool upperRed = layout == GR_BG || layout == RG_GB;
      const int phase = layout == GR_BG || layout == GB_RG ? 1 : 0;
      if (HasShuffles()) {
        int32_t from = 1;
#if QV_BAYER_AVX2
        if (bayer_avx2::CpuHasAvx2()) {
          from = upperRed ? PlainRowAvx2<true>(above, row, region.width, phase, display[j])
                          : PlainRowAvx2<false>(above, row, region.width, phase, display[j]);
        }
#endif
        if (upperRed) {
          PlainRowShuffled<true>(above, row, from, region.width, phase, display[j], scratch);
        } else {
          PlainRowShuffled<false>(above, row, from, region.width, phase, display[j], scratch);
        }
        return;
      }
      if (upperRed) {
        PlainRow<true>(above, row, 1, region.width, phase, scratch);
      } else {
        PlainRow<false>(above, row, 1, region.width, phase, scratch);
      }
      PackPixels(scratch + 1, display[j] + 3, region.width - 1);
      return;
    }
    switch (layout) {
      case GR_BG:
        Row<GR_BG, RG_GB>(above, row, region.width, red, green, blue, display[j]);
        break;
      case RG_GB:
        Row<RG_GB, GR_BG>(above, row, region.width, red, green, blue, display[j]);
        break;
      case GB_RG:
        Row<GB_RG, BG_GR>(above, row, region.width, red, green, blue, display[j]);
        break;
      default:
        Row<BG_GR, GB_RG>(above, row, region.width, red, green, blue, display[j]);
        break;
    }
  });
}

}  // namespace bayer
