// Edge-sensing demosaicing: green at a red or blue site follows the direction
// in which the samples two pixels away change less; green sites as bilinear;
// the outer frame by the frame rule. The interior rows 32 pixels a step in
// byte lanes where the processor has AVX2 (every mean the floor, taken
// without widening), the columns left by the plain loop.

#include "BayerCommon.h"
#include "BayerRowsAvx2.h"

namespace bayer {

namespace {

template <bool kRedRow>
void InteriorRow(const uint8_t* up2, const uint8_t* up, const uint8_t* row, const uint8_t* down,
                 const uint8_t* down2, int32_t from, int32_t to, int greenParity, uint8_t* out) {
  for (int32_t x = from; x < to; ++x) {
    const int l = row[x - 1], r = row[x + 1], u = up[x], d = down[x], c = row[x];
    const int h2 = (l + r) >> 1, v2 = (u + d) >> 1, x4 = (l + r + u + d) >> 2;
    const int d4 = (up[x - 1] + up[x + 1] + down[x - 1] + down[x + 1]) >> 2;
    int dh = c - ((row[x - 2] + row[x + 2]) >> 1);
    int dv = c - ((up2[x] + down2[x]) >> 1);
    dh = dh < 0 ? -dh : dh;
    dv = dv < 0 ? -dv : dv;
    const int sensed = dh < dv ? h2 : dh > dv ? v2 : x4;
    const bool green = (x & 1) == greenParity;
    const int own = green ? h2 : c;  // the row's colour
    const int other = green ? v2 : d4;
    const int g = green ? c : sensed;
    uint8_t* p = out + 3 * size_t(x);
    p[0] = uint8_t(kRedRow ? other : own);
    p[1] = uint8_t(g);
    p[2] = uint8_t(kRedRow ? own : other);
  }
}

#if QV_BAYER_AVX2

#define AVX2 __attribute__((target("avx2")))

AVX2 inline __m256i Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

AVX2 inline __m256i AbsDifference(__m256i a, __m256i b) {
  return _mm256_or_si256(_mm256_subs_epu8(a, b), _mm256_subs_epu8(b, a));
}

// Pixels x ... x + 31, x even.
template <bool kRedRow>
AVX2 inline void Step(const uint8_t* up2, const uint8_t* up, const uint8_t* row, const uint8_t* down,
                      const uint8_t* down2, int32_t x, __m256i greenSites, uint8_t* out) {
  using L = bayer_avx2::Lanes<false>;
  const __m256i l = Load(row + x - 1), r = Load(row + x + 1), c = Load(row + x);
  const __m256i u = Load(up + x), d = Load(down + x);
  const __m256i h2 = L::Half(l, r), v2 = L::Half(u, d), x4 = L::Quarter(l, r, u, d);
  const __m256i d4 = L::Quarter(Load(up + x - 1), Load(up + x + 1), Load(down + x - 1), Load(down + x + 1));
  const __m256i dh = AbsDifference(c, L::Half(Load(row + x - 2), Load(row + x + 2)));
  const __m256i dv = AbsDifference(c, L::Half(Load(up2 + x), Load(down2 + x)));
  // dh < dv: the row's mean; dh > dv: the column's; equal: all four.
  const __m256i equal = _mm256_cmpeq_epi8(dh, dv);
  const __m256i rowLess = _mm256_cmpeq_epi8(_mm256_min_epu8(dh, dv), dh);
  const __m256i sensed = _mm256_blendv_epi8(_mm256_blendv_epi8(v2, h2, rowLess), x4, equal);
  const __m256i own = _mm256_blendv_epi8(c, h2, greenSites);
  const __m256i other = _mm256_blendv_epi8(d4, v2, greenSites);
  const __m256i g = _mm256_blendv_epi8(sensed, c, greenSites);
  bayer_avx2::StoreThreeWay(out + 3 * size_t(x), kRedRow ? other : own, g, kRedRow ? own : other,
                            bayer_avx2::kBytesThreeWay);
}

// Columns from ... to - 1 (from even) as far as the steps go; returns the
// first column left. Past the last whole step, one more ends at to - 1 (or
// to - 2, so that it starts at an even column) and writes some columns again
// with the same values, as the first step does where the stores are brought
// onto 32-byte blocks.
template <bool kRedRow>
AVX2 int32_t Rows(const uint8_t* up2, const uint8_t* up, const uint8_t* row, const uint8_t* down, const uint8_t* down2,
                  int32_t from, int32_t to, int greenParity, uint8_t* out) {
  const __m256i greenSites = bayer_avx2::GreenSites<false>(greenParity == 0);
  int32_t x = from;
  // The stores on whole 32-byte blocks after a first step.
  const int32_t k = ColumnsToAlignment(out + 3 * size_t(from));
  if (k > 0 && to - from >= k + 64) {
    Step<kRedRow>(up2, up, row, down, down2, x, greenSites, out);
    x += k;
  }
  for (; x + 32 <= to; x += 32) Step<kRedRow>(up2, up, row, down, down2, x, greenSites, out);
  if (x < to && to - from >= 33) {
    x = (to - 32) & ~1;
    Step<kRedRow>(up2, up, row, down, down2, x, greenSites, out);
    x += 32;
  }
  return x;
}

#undef AVX2

#endif

}  // namespace

void EdgeSensing(const Region& region, int32_t y0, int32_t y1, uint8_t* const* display) {
  const int32_t w = region.width, h = region.height;
  const auto& rows = region.rows;
#if QV_BAYER_AVX2
  const bool wide = bayer_avx2::CpuHasAvx2();
#endif
  InMemoryOrder(region, y0, y1, [&](int32_t y) {
    uint8_t* pixels = display[y];
    FrameOfRow(region, y, pixels);
    if (y < 2 || y >= h - 2) return;
    bool redRow;
    int greenParity;
    InteriorRowInfo(region, y, redRow, greenParity);
    const uint8_t *up2 = rows[y - 2], *up = rows[y - 1], *row = rows[y], *down = rows[y + 1], *down2 = rows[y + 2];
    int32_t done = 2;
#if QV_BAYER_AVX2
    if (wide) {
      done = redRow ? Rows<true>(up2, up, row, down, down2, 2, w - 2, greenParity, pixels)
                    : Rows<false>(up2, up, row, down, down2, 2, w - 2, greenParity, pixels);
    }
#endif
    if (redRow) {
      InteriorRow<true>(up2, up, row, down, down2, done, w - 2, greenParity, pixels);
    } else {
      InteriorRow<false>(up2, up, row, down, down2, done, w - 2, greenParity, pixels);
    }
  });
}

}  // namespace bayer
