// Demosaicing with Laplacian colour correction, in two passes: green at the
// red and blue sites first (the direction of the smaller gradient, corrected
// by the second derivative), the outer frame by the frame rule, then the
// missing red and blue corrected by the green plane. Divisions truncate
// toward zero; every result is clamped to 0 ... 255. The green plane is kept
// as bytes; the interior rows run eight pixels at a time where the processor
// has SSSE3, else in plain loops.

#include <immintrin.h>

#include <algorithm>

#include "BayerCommon.h"

namespace bayer {

namespace {

inline int Abs(int v) { return v < 0 ? -v : v; }
inline int Clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Pass 1 on an interior row, columns from ... to - 1: the green plane.
void GreenRow(const uint8_t* up2, const uint8_t* up, const uint8_t* row, const uint8_t* down, const uint8_t* down2,
              int32_t from, int32_t to, int greenParity, uint8_t* out) {
  for (int32_t x = from; x < to; ++x) {
    const int c = row[x], l = row[x - 1], r = row[x + 1], u = up[x], d = down[x];
    const int hl = 2 * c - row[x - 2] - row[x + 2];
    const int vl = 2 * c - up2[x] - down2[x];
    const int gh = Abs(l - r) + Abs(hl), gv = Abs(u - d) + Abs(vl);
    const int byRow = ((l + r) >> 1) + hl / 4, byColumn = ((u + d) >> 1) + vl / 4;
    const int both = ((l + r + u + d) >> 2) + (hl + vl) / 8;
    const int green = Clamp(gh < gv ? byRow : gh > gv ? byColumn : both);
    out[x] = uint8_t((x & 1) == greenParity ? c : green);
  }
}

// Pass 2 on an interior row, columns from ... to - 1: red and blue around
// the green plane (rows gUp, gRow, gDown).
void ColourRow(const uint8_t* up, const uint8_t* row, const uint8_t* down, const uint8_t* gUp, const uint8_t* gRow,
               const uint8_t* gDown, int32_t from, int32_t to, int greenParity, bool redRow, uint32_t* out) {
  for (int32_t x = from; x < to; ++x) {
    const int c = row[x];
    const int g = gRow[x];
    // At a green site: the row's colour from the left and right, the other
    // from above and below.
    const int horizontal = ((row[x - 1] + row[x + 1]) >> 1) + (2 * g - gRow[x - 1] - gRow[x + 1]) / 4;
    const int vertical = ((up[x] + down[x]) >> 1) + (2 * g - gUp[x] - gDown[x]) / 4;
    // At a red or blue site: the opposite colour along the smoother diagonal.
    const int l1 = 2 * g - gUp[x - 1] - gDown[x + 1];
    const int d1 = Abs(up[x - 1] - down[x + 1]) + Abs(l1);
    const int l2 = 2 * g - gUp[x + 1] - gDown[x - 1];
    const int d2 = Abs(up[x + 1] - down[x - 1]) + Abs(l2);
    const int main = ((up[x - 1] + down[x + 1]) >> 1) + l1 / 2;
    const int anti = ((up[x + 1] + down[x - 1]) >> 1) + l2 / 2;
    const int both = ((up[x - 1] + down[x + 1] + up[x + 1] + down[x - 1]) >> 2) + (l1 + l2) / 4;
    const int opposite = d1 < d2 ? main : d1 > d2 ? anti : both;
    const bool site = (x & 1) == greenParity;
    const uint32_t own = uint32_t(Clamp(site ? horizontal : c));
    const uint32_t other = uint32_t(Clamp(site ? vertical : opposite));
    const uint32_t red = redRow ? own : other, blue = redRow ? other : own;
    out[x] = blue | uint32_t(g) << 8 | red << 16;
  }
}

#define SSSE3 __attribute__((target("ssse3")))

bool HasShuffles() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}

// Eight samples as words.
SSSE3 inline __m128i Words(const uint8_t* p) {
  return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
}

// Signed division truncating toward zero by 2, 4, 8.
template <int kShift>
SSSE3 inline __m128i Divide(__m128i v) {
  const __m128i bias = _mm_and_si128(_mm_srai_epi16(v, 15), _mm_set1_epi16((1 << kShift) - 1));
  return _mm_srai_epi16(_mm_add_epi16(v, bias), kShift);
}

SSSE3 inline __m128i Select(__m128i mask, __m128i x, __m128i y) {
  return _mm_or_si128(_mm_and_si128(mask, x), _mm_andnot_si128(mask, y));
}

// a < b ? x : a > b ? y : z.
SSSE3 inline __m128i ByOrder(__m128i a, __m128i b, __m128i x, __m128i y, __m128i z) {
  return Select(_mm_cmplt_epi16(a, b), x, Select(_mm_cmpgt_epi16(a, b), y, z));
}

// Green lanes of a block starting at an even column.
SSSE3 inline __m128i GreenLanes(int greenParity) {
  const __m128i even = _mm_set1_epi32(0x0000FFFF);
  return greenParity == 0 ? even : _mm_xor_si128(even, _mm_set1_epi8(-1));
}

SSSE3 int32_t GreenRowSimd(const uint8_t* up2, const uint8_t* up, const uint8_t* row, const uint8_t* down,
                           const uint8_t* down2, int32_t from, int32_t to, int greenParity, uint8_t* out) {
  int32_t x = from + (from & 1);
  const __m128i site = GreenLanes(greenParity);
  for (; x + 8 <= to; x += 8) {
    const __m128i c = Words(row + x), l = Words(row + x - 1), r = Words(row + x + 1);
    const __m128i u = Words(up + x), d = Words(down + x);
    const __m128i c2 = _mm_add_epi16(c, c);
    const __m128i hl = _mm_sub_epi16(_mm_sub_epi16(c2, Words(row + x - 2)), Words(row + x + 2));
    const __m128i vl = _mm_sub_epi16(_mm_sub_epi16(c2, Words(up2 + x)), Words(down2 + x));
    const __m128i gh = _mm_add_epi16(_mm_abs_epi16(_mm_sub_epi16(l, r)), _mm_abs_epi16(hl));
    const __m128i gv = _mm_add_epi16(_mm_abs_epi16(_mm_sub_epi16(u, d)), _mm_abs_epi16(vl));
    const __m128i lr = _mm_add_epi16(l, r), ud = _mm_add_epi16(u, d);
    const __m128i byRow = _mm_add_epi16(_mm_srli_epi16(lr, 1), Divide<2>(hl));
    const __m128i byColumn = _mm_add_epi16(_mm_srli_epi16(ud, 1), Divide<2>(vl));
    const __m128i both = _mm_add_epi16(_mm_srli_epi16(_mm_add_epi16(lr, ud), 2), Divide<3>(_mm_add_epi16(hl, vl)));
    const __m128i green = Select(site, c, ByOrder(gh, gv, byRow, byColumn, both));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(green, green));
  }
  return x;
}

SSSE3 int32_t ColourRowSimd(const uint8_t* up, const uint8_t* row, const uint8_t* down, const uint8_t* gUp,
                            const uint8_t* gRow, const uint8_t* gDown, int32_t from, int32_t to, int greenParity,
                            bool redRow, uint32_t* out) {
  int32_t x = from + (from & 1);
  const __m128i site = GreenLanes(greenParity);
  const __m128i zero = _mm_setzero_si128();
  for (; x + 8 <= to; x += 8) {
    const __m128i c = Words(row + x), g = Words(gRow + x), g2 = _mm_add_epi16(g, g);
    const __m128i horizontal =
        _mm_add_epi16(_mm_srli_epi16(_mm_add_epi16(Words(row + x - 1), Words(row + x + 1)), 1),
                      Divide<2>(_mm_sub_epi16(_mm_sub_epi16(g2, Words(gRow + x - 1)), Words(gRow + x + 1))));
    const __m128i vertical = _mm_add_epi16(_mm_srli_epi16(_mm_add_epi16(Words(up + x), Words(down + x)), 1),
                                           Divide<2>(_mm_sub_epi16(_mm_sub_epi16(g2, Words(gUp + x)), Words(gDown + x))));
    const __m128i ul = Words(up + x - 1), ur = Words(up + x + 1), dl = Words(down + x - 1), dr = Words(down + x + 1);
    const __m128i l1 = _mm_sub_epi16(_mm_sub_epi16(g2, Words(gUp + x - 1)), Words(gDown + x + 1));
    const __m128i l2 = _mm_sub_epi16(_mm_sub_epi16(g2, Words(gUp + x + 1)), Words(gDown + x - 1));
    const __m128i d1 = _mm_add_epi16(_mm_abs_epi16(_mm_sub_epi16(ul, dr)), _mm_abs_epi16(l1));
    const __m128i d2 = _mm_add_epi16(_mm_abs_epi16(_mm_sub_epi16(ur, dl)), _mm_abs_epi16(l2));
    const __m128i mainSum = _mm_add_epi16(ul, dr), antiSum = _mm_add_epi16(ur, dl);
    const __m128i main = _mm_add_epi16(_mm_srli_epi16(mainSum, 1), Divide<1>(l1));
    const __m128i anti = _mm_add_epi16(_mm_srli_epi16(antiSum, 1), Divide<1>(l2));
    const __m128i both =
        _mm_add_epi16(_mm_srli_epi16(_mm_add_epi16(mainSum, antiSum), 2), Divide<2>(_mm_add_epi16(l1, l2)));
    const __m128i opposite = ByOrder(d1, d2, main, anti, both);
    // Clamped to bytes by the packing.
    const __m128i own = _mm_packus_epi16(Select(site, horizontal, c), zero);
    const __m128i other = _mm_packus_epi16(Select(site, vertical, opposite), zero);
    const __m128i green = _mm_packus_epi16(g, zero);
    const __m128i blue = redRow ? other : own, red = redRow ? own : other;
    const __m128i bg = _mm_unpacklo_epi8(blue, green), r0 = _mm_unpacklo_epi8(red, zero);
    auto* to16 = reinterpret_cast<__m128i*>(out + x);
    _mm_storeu_si128(to16, _mm_unpacklo_epi16(bg, r0));
    _mm_storeu_si128(to16 + 1, _mm_unpackhi_epi16(bg, r0));
  }
  return x;
}


#define AVX2 __attribute__((target("avx2")))

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

// Sixteen samples as words.
AVX2 inline __m256i Words16(const uint8_t* p) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

template <int kShift>
AVX2 inline __m256i Divide16(__m256i v) {
  const __m256i bias = _mm256_and_si256(_mm256_srai_epi16(v, 15), _mm256_set1_epi16((1 << kShift) - 1));
  return _mm256_srai_epi16(_mm256_add_epi16(v, bias), kShift);
}

AVX2 inline __m256i Select16(__m256i mask, __m256i x, __m256i y) {
  return _mm256_or_si256(_mm256_and_si256(mask, x), _mm256_andnot_si256(mask, y));
}

AVX2 inline __m256i ByOrder16(__m256i a, __m256i b, __m256i x, __m256i y, __m256i z) {
  return Select16(_mm256_cmpgt_epi16(b, a), x, Select16(_mm256_cmpgt_epi16(a, b), y, z));
}

AVX2 inline __m256i GreenLanes16(int greenParity) {
  const __m256i even = _mm256_set1_epi32(0x0000FFFF);
  return greenParity == 0 ? even : _mm256_xor_si256(even, _mm256_set1_epi8(-1));
}

// Sixteen words (0 ... 255 after the packing's clamp) as sixteen bytes.
AVX2 inline __m128i Bytes16(__m256i words) {
  const __m256i packed = _mm256_packus_epi16(words, words);
  return _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0xD8));
}

AVX2 int32_t GreenRowAvx2(const uint8_t* up2, const uint8_t* up, const uint8_t* row, const uint8_t* down,
                          const uint8_t* down2, int32_t from, int32_t to, int greenParity, uint8_t* out) {
  int32_t x = from + (from & 1);
  const __m256i site = GreenLanes16(greenParity);
  for (; x + 16 <= to; x += 16) {
    const __m256i c = Words16(row + x), l = Words16(row + x - 1), r = Words16(row + x + 1);
    const __m256i u = Words16(up + x), d = Words16(down + x);
    const __m256i c2 = _mm256_add_epi16(c, c);
    const __m256i hl = _mm256_sub_epi16(_mm256_sub_epi16(c2, Words16(row + x - 2)), Words16(row + x + 2));
    const __m256i vl = _mm256_sub_epi16(_mm256_sub_epi16(c2, Words16(up2 + x)), Words16(down2 + x));
    const __m256i gh = _mm256_add_epi16(_mm256_abs_epi16(_mm256_sub_epi16(l, r)), _mm256_abs_epi16(hl));
    const __m256i gv = _mm256_add_epi16(_mm256_abs_epi16(_mm256_sub_epi16(u, d)), _mm256_abs_epi16(vl));
    const __m256i lr = _mm256_add_epi16(l, r), ud = _mm256_add_epi16(u, d);
    const __m256i byRow = _mm256_add_epi16(_mm256_srli_epi16(lr, 1), Divide16<2>(hl));
    const __m256i byColumn = _mm256_add_epi16(_mm256_srli_epi16(ud, 1), Divide16<2>(vl));
    const __m256i both =
        _mm256_add_epi16(_mm256_srli_epi16(_mm256_add_epi16(lr, ud), 2), Divide16<3>(_mm256_add_epi16(hl, vl)));
    const __m256i green = Select16(site, c, ByOrder16(gh, gv, byRow, byColumn, both));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), Bytes16(green));
  }
  return x;
}

AVX2 int32_t ColourRowAvx2(const uint8_t* up, const uint8_t* row, const uint8_t* down, const uint8_t* gUp,
                           const uint8_t* gRow, const uint8_t* gDown, int32_t from, int32_t to, int greenParity,
                           bool redRow, uint32_t* out) {
  int32_t x = from + (from & 1);
  const __m256i site = GreenLanes16(greenParity);
  for (; x + 16 <= to; x += 16) {
    const __m256i c = Words16(row + x), g = Words16(gRow + x), g2 = _mm256_add_epi16(g, g);
    const __m256i horizontal = _mm256_add_epi16(
        _mm256_srli_epi16(_mm256_add_epi16(Words16(row + x - 1), Words16(row + x + 1)), 1),
        Divide16<2>(_mm256_sub_epi16(_mm256_sub_epi16(g2, Words16(gRow + x - 1)), Words16(gRow + x + 1))));
    const __m256i vertical = _mm256_add_epi16(
        _mm256_srli_epi16(_mm256_add_epi16(Words16(up + x), Words16(down + x)), 1),
        Divide16<2>(_mm256_sub_epi16(_mm256_sub_epi16(g2, Words16(gUp + x)), Words16(gDown + x))));
    const __m256i ul = Words16(up + x - 1), ur = Words16(up + x + 1), dl = Words16(down + x - 1),
                  dr = Words16(down + x + 1);
    const __m256i l1 = _mm256_sub_epi16(_mm256_sub_epi16(g2, Words16(gUp + x - 1)), Words16(gDown + x + 1));
    const __m256i l2 = _mm256_sub_epi16(_mm256_sub_epi16(g2, Words16(gUp + x + 1)), Words16(gDown + x - 1));
    const __m256i d1 = _mm256_add_epi16(_mm256_abs_epi16(_mm256_sub_epi16(ul, dr)), _mm256_abs_epi16(l1));
    const __m256i d2 = _mm256_add_epi16(_mm256_abs_epi16(_mm256_sub_epi16(ur, dl)), _mm256_abs_epi16(l2));
    const __m256i mainSum = _mm256_add_epi16(ul, dr), antiSum = _mm256_add_epi16(ur, dl);
    const __m256i main = _mm256_add_epi16(_mm256_srli_epi16(mainSum, 1), Divide16<1>(l1));
    const __m256i anti = _mm256_add_epi16(_mm256_srli_epi16(antiSum, 1), Divide16<1>(l2));
    const __m256i both = _mm256_add_epi16(_mm256_srli_epi16(_mm256_add_epi16(mainSum, antiSum), 2),
                                          Divide16<2>(_mm256_add_epi16(l1, l2)));
    const __m256i opposite = ByOrder16(d1, d2, main, anti, both);
    const __m128i own = Bytes16(Select16(site, horizontal, c));
    const __m128i other = Bytes16(Select16(site, vertical, opposite));
    const __m128i green = Bytes16(g);
    const __m128i blue = redRow ? other : own, red = redRow ? own : other;
    const __m128i zero = _mm_setzero_si128();
    const __m128i bgLow = _mm_unpacklo_epi8(blue, green), bgHigh = _mm_unpackhi_epi8(blue, green);
    const __m128i rLow = _mm_unpacklo_epi8(red, zero), rHigh = _mm_unpackhi_epi8(red, zero);
    auto* to16 = reinterpret_cast<__m128i*>(out + x);
    _mm_storeu_si128(to16, _mm_unpacklo_epi16(bgLow, rLow));
    _mm_storeu_si128(to16 + 1, _mm_unpackhi_epi16(bgLow, rLow));
    _mm_storeu_si128(to16 + 2, _mm_unpacklo_epi16(bgHigh, rHigh));
    _mm_storeu_si128(to16 + 3, _mm_unpackhi_epi16(bgHigh, rHigh));
  }
  return x;
}

}  // namespace

void LaplacianColorCorrection(const Region& region, int32_t y0, int32_t y1, uint32_t* out, uint8_t* green,
                              uint32_t* frameRow) {
  const int32_t w = region.width, h = region.height;
  const auto& rows = region.rows;
  const bool simd = HasShuffles(), wide = HasAvx2();
  // Pass 1 for rows y0 - 1 ... y1 (those of the region): the green plane.
  // Row r lies at green + (r - y0 + 1) rows; the frame's greens come from the
  // frame rule.
  auto plane = [&](int32_t r) { return green + size_t(r - y0 + 1) * size_t(w); };
  for (int32_t r = std::max(y0 - 1, 0); r < std::min(y1 + 1, h); ++r) {
    uint8_t* line = plane(r);
    uint32_t* frame = r >= y0 && r < y1 ? out + size_t(r - y0) * size_t(w) : frameRow;
    FrameOfRow(region, r, frame);
    if (r < 2 || r >= h - 2 || w < 4) {
      for (int32_t x = 0; x < w; ++x) line[x] = uint8_t(frame[x] >> 8);
      continue;
    }
    for (int32_t x : {0, 1, w - 2, w - 1}) line[x] = uint8_t(frame[x] >> 8);
    bool redRow;
    int greenParity;
    InteriorRowInfo(region, r, redRow, greenParity);
    int32_t done = 2;
    if (wide) done = GreenRowAvx2(rows[r - 2], rows[r - 1], rows[r], rows[r + 1], rows[r + 2], 2, w - 2, greenParity, line);
    if (simd) done = GreenRowSimd(rows[r - 2], rows[r - 1], rows[r], rows[r + 1], rows[r + 2], done, w - 2, greenParity, line);
    GreenRow(rows[r - 2], rows[r - 1], rows[r], rows[r + 1], rows[r + 2], done, w - 2, greenParity, line);
  }
  // Pass 2: red and blue inside the frame; the frame's pixels are in `out`.
  for (int32_t y = std::max(y0, 2); y < std::min(y1, h - 2); ++y) {
    uint32_t* pixels = out + size_t(y - y0) * size_t(w);
    bool redRow;
    int greenParity;
    InteriorRowInfo(region, y, redRow, greenParity);
    int32_t done = 2;
    if (wide) {
      done = ColourRowAvx2(rows[y - 1], rows[y], rows[y + 1], plane(y - 1), plane(y), plane(y + 1), 2, w - 2,
                           greenParity, redRow, pixels);
    }
    if (simd) {
      done = ColourRowSimd(rows[y - 1], rows[y], rows[y + 1], plane(y - 1), plane(y), plane(y + 1), done, w - 2,
                           greenParity, redRow, pixels);
    }
    ColourRow(rows[y - 1], rows[y], rows[y + 1], plane(y - 1), plane(y), plane(y + 1), done, w - 2, greenParity,
              redRow, pixels);
  }
}

}  // namespace bayer
