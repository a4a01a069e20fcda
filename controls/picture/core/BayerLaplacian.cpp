// Demosaicing with Laplacian colour correction, in two passes: green at the
// red and blue sites first (the direction of the smaller gradient, corrected
// by the second derivative), the outer frame by the frame rule, then the
// missing red and blue corrected by the green plane. Divisions truncate
// toward zero; every result is clamped to 0 ... 255. The green plane is kept
// as bytes. Where the processor has AVX2 the interior rows run 32 pixels a
// step: the even and the odd columns of a step come apart as two vectors of
// 16 words (a 32-byte load masked, or shifted right by a byte), so that each
// site's formula runs on its own sites alone, and go back together as bytes
// by one shuffle a colour; the columns left by the plain loops.

#include <algorithm>

#include "BayerCommon.h"
#include "BayerRowsAvx2.h"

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
               const uint8_t* gDown, int32_t from, int32_t to, int greenParity, bool redRow, uint8_t* out) {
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
    const int own = Clamp(site ? horizontal : c);
    const int other = Clamp(site ? vertical : opposite);
    uint8_t* p = out + 3 * size_t(x);
    p[0] = uint8_t(redRow ? other : own);
    p[1] = uint8_t(g);
    p[2] = uint8_t(redRow ? own : other);
  }
}

#if QV_BAYER_AVX2

#define AVX2 __attribute__((target("avx2")))

// The samples at columns x + k, x + k + 2, ..., x + k + 30 of row p (x
// even) as 16 words, the lanes in order: by a load from x + k masked (an
// instruction any of the processor's vector units runs, where shifts take
// only some); for k = 3 by the load from x + 2 shifted right by a byte, so
// that no step reads past x + 33.
template <int k>
AVX2 inline __m256i Col(const uint8_t* p, int32_t x) {
  if constexpr (k < 3) {
    return _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + x + k)), _mm256_set1_epi16(0x00FF));
  } else {
    static_assert(k == 3);
    return _mm256_srli_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + x + 2)), 8);
  }
}

// The bytes of two word vectors (clamped to 0 ... 255) in the order of their
// columns, the even columns' from `even`: a packing puts in each half the
// even columns' 8 bytes, then the odd columns' 8; the shuffle `order` takes
// them from there (kInOrder interleaves them; the shared interleave's split
// rotations do that and its rotation in the same shuffle).
AVX2 inline __m256i Bytes(__m256i even, __m256i odd, __m256i order) {
  return _mm256_shuffle_epi8(_mm256_packus_epi16(even, odd), order);
}

// Per 128-bit half, byte j of the columns' order from byte j / 2 of the even
// half (j even) or 8 + j / 2 of the odd half.
struct HalvesOrder {
  alignas(32) unsigned char bytes[32];
  constexpr HalvesOrder() : bytes() {
    for (int j = 0; j < 32; ++j) bytes[j] = static_cast<unsigned char>((j & 1) != 0 ? 8 + (j & 15) / 2 : (j & 15) / 2);
  }
};
constexpr HalvesOrder kInOrder;

AVX2 inline __m256i Mask(const unsigned char* bytes) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes));
}

// Signed division truncating toward zero by 2, 4, 8: the magnitude shifted,
// the sign given back; from |v| where the caller has it.
template <int kShift>
AVX2 inline __m256i Divide(__m256i v, __m256i magnitude) {
  return _mm256_sign_epi16(_mm256_srli_epi16(magnitude, kShift), v);
}
template <int kShift>
AVX2 inline __m256i Divide(__m256i v) {
  return Divide<kShift>(v, _mm256_abs_epi16(v));
}

// a < b ? x : a > b ? y : z.
AVX2 inline __m256i ByOrder(__m256i a, __m256i b, __m256i x, __m256i y, __m256i z) {
  return _mm256_blendv_epi8(_mm256_blendv_epi8(z, y, _mm256_cmpgt_epi16(a, b)), x, _mm256_cmpgt_epi16(b, a));
}

// Pass 1, pixels x ... x + 31 (x even); the colour sites at x + kSite + 2k.
// Reads x - 2 ... x + 33.
template <int kSite>
AVX2 inline void GreenStep(const uint8_t* up2, const uint8_t* up, const uint8_t* row, const uint8_t* down,
                           const uint8_t* down2, int32_t x, uint8_t* out) {
  constexpr int q = kSite;
  const __m256i c = Col<q>(row, x), l = Col<q - 1>(row, x), r = Col<q + 1>(row, x);
  const __m256i u = Col<q>(up, x), d = Col<q>(down, x);
  const __m256i c2 = _mm256_add_epi16(c, c);
  const __m256i hl = _mm256_sub_epi16(_mm256_sub_epi16(c2, Col<q - 2>(row, x)), Col<q + 2>(row, x));
  const __m256i vl = _mm256_sub_epi16(_mm256_sub_epi16(c2, Col<q>(up2, x)), Col<q>(down2, x));
  const __m256i hm = _mm256_abs_epi16(hl), vm = _mm256_abs_epi16(vl);
  const __m256i gh = _mm256_add_epi16(_mm256_abs_epi16(_mm256_sub_epi16(l, r)), hm);
  const __m256i gv = _mm256_add_epi16(_mm256_abs_epi16(_mm256_sub_epi16(u, d)), vm);
  const __m256i lr = _mm256_add_epi16(l, r), ud = _mm256_add_epi16(u, d);
  const __m256i byRow = _mm256_add_epi16(_mm256_srli_epi16(lr, 1), Divide<2>(hl, hm));
  const __m256i byColumn = _mm256_add_epi16(_mm256_srli_epi16(ud, 1), Divide<2>(vl, vm));
  const __m256i both =
      _mm256_add_epi16(_mm256_srli_epi16(_mm256_add_epi16(lr, ud), 2), Divide<3>(_mm256_add_epi16(hl, vl)));
  const __m256i green = ByOrder(gh, gv, byRow, byColumn, both);
  // The green sites keep their samples: those left or right of the sites.
  const __m256i inOrder = Mask(kInOrder.bytes);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                      kSite == 1 ? Bytes(l, green, inOrder) : Bytes(green, r, inOrder));
}

// Pass 2, pixels x ... x + 31 (x even); the green sites at x + kGreen + 2k,
// the colour sites at x + 1 - kGreen + 2k. Reads x - 2 ... x + 33.
template <int kGreen, bool kRedRow>
AVX2 inline void ColourStep(const uint8_t* up, const uint8_t* row, const uint8_t* down, const uint8_t* gUp,
                            const uint8_t* gRow, const uint8_t* gDown, int32_t x, uint8_t* out) {
  // At the green sites: the row's colour along the row, the other along the
  // column.
  constexpr int q = kGreen, p = 1 - kGreen;
  const __m256i g2 = _mm256_slli_epi16(Col<q>(gRow, x), 1);
  const __m256i along =
      _mm256_add_epi16(_mm256_srli_epi16(_mm256_add_epi16(Col<q - 1>(row, x), Col<q + 1>(row, x)), 1),
                       Divide<2>(_mm256_sub_epi16(_mm256_sub_epi16(g2, Col<q - 1>(gRow, x)), Col<q + 1>(gRow, x))));
  const __m256i across =
      _mm256_add_epi16(_mm256_srli_epi16(_mm256_add_epi16(Col<q>(up, x), Col<q>(down, x)), 1),
                       Divide<2>(_mm256_sub_epi16(_mm256_sub_epi16(g2, Col<q>(gUp, x)), Col<q>(gDown, x))));
  // At the colour sites: the opposite colour along the smoother diagonal.
  const __m256i h2 = _mm256_slli_epi16(Col<p>(gRow, x), 1);
  const __m256i ul = Col<p - 1>(up, x), ur = Col<p + 1>(up, x), dl = Col<p - 1>(down, x), dr = Col<p + 1>(down, x);
  const __m256i l1 = _mm256_sub_epi16(_mm256_sub_epi16(h2, Col<p - 1>(gUp, x)), Col<p + 1>(gDown, x));
  const __m256i l2 = _mm256_sub_epi16(_mm256_sub_epi16(h2, Col<p + 1>(gUp, x)), Col<p - 1>(gDown, x));
  const __m256i m1 = _mm256_abs_epi16(l1), m2 = _mm256_abs_epi16(l2);
  const __m256i d1 = _mm256_add_epi16(_mm256_abs_epi16(_mm256_sub_epi16(ul, dr)), m1);
  const __m256i d2 = _mm256_add_epi16(_mm256_abs_epi16(_mm256_sub_epi16(ur, dl)), m2);
  const __m256i mainSum = _mm256_add_epi16(ul, dr), antiSum = _mm256_add_epi16(ur, dl);
  const __m256i main = _mm256_add_epi16(_mm256_srli_epi16(mainSum, 1), Divide<1>(l1, m1));
  const __m256i anti = _mm256_add_epi16(_mm256_srli_epi16(antiSum, 1), Divide<1>(l2, m2));
  const __m256i both =
      _mm256_add_epi16(_mm256_srli_epi16(_mm256_add_epi16(mainSum, antiSum), 2), Divide<2>(_mm256_add_epi16(l1, l2)));
  const __m256i opposite = ByOrder(d1, d2, main, anti, both);
  // The row's colour: along at the green sites, the sample at the others;
  // the other colour across at the green sites, opposite at the others.
  // Blue first, then green (the plane's bytes), then red.
  const __m256i samples = Col<p>(row, x);
  const __m256i ownEven = kGreen == 0 ? along : samples, ownOdd = kGreen == 0 ? samples : along;
  const __m256i otherEven = kGreen == 0 ? across : opposite, otherOdd = kGreen == 0 ? opposite : across;
  // Red and blue come packed in halves, green as the plane's bytes: the
  // split rotations for the first, the plain one for the second.
  const auto& split = bayer_avx2::kSplitBytesThreeWay;
  const __m256i blue =
      kRedRow ? Bytes(otherEven, otherOdd, Mask(split.rotate[0])) : Bytes(ownEven, ownOdd, Mask(split.rotate[0]));
  const __m256i red =
      kRedRow ? Bytes(ownEven, ownOdd, Mask(split.rotate[2])) : Bytes(otherEven, otherOdd, Mask(split.rotate[2]));
  const __m256i green = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(gRow + x)),
                                            Mask(bayer_avx2::kBytesThreeWay.rotate[1]));
  bayer_avx2::StoreRotatedThreeWay(out + 3 * size_t(x), blue, green, red, split);
}

// The steps over columns from ... to - 1 (from even), and past the last
// whole step one more ending at to - 1 or to - 2 (starting at an even
// column) that writes some columns again with the same values; the first
// column left is returned. Two steps a turn of the loop: the processor finds
// the second step's work among the first's long chains.
#define QV_STEPS(from, to, step)                              \
  int32_t x = from;                                           \
  _Pragma("GCC unroll 2") for (; x + 32 <= to; x += 32) step; \
  if (x < to && to - from >= 33) {                            \
    x = (to - 32) & ~1;                                       \
    step;                                                     \
    x += 32;                                                  \
  }                                                           \
  return x

template <int kSite>
AVX2 int32_t GreenSteps(const uint8_t* up2, const uint8_t* up, const uint8_t* row, const uint8_t* down,
                        const uint8_t* down2, int32_t from, int32_t to, uint8_t* out) {
  QV_STEPS(from, to, GreenStep<kSite>(up2, up, row, down, down2, x, out));
}

AVX2 int32_t GreenRowAvx2(const uint8_t* up2, const uint8_t* up, const uint8_t* row, const uint8_t* down,
                          const uint8_t* down2, int32_t from, int32_t to, int greenParity, uint8_t* out) {
  return greenParity == 0 ? GreenSteps<1>(up2, up, row, down, down2, from, to, out)
                          : GreenSteps<0>(up2, up, row, down, down2, from, to, out);
}

// The stores of the colour pass on whole 32-byte blocks after a first step.
template <int kGreen, bool kRedRow>
AVX2 int32_t ColourSteps(const uint8_t* up, const uint8_t* row, const uint8_t* down, const uint8_t* gUp,
                         const uint8_t* gRow, const uint8_t* gDown, int32_t from, int32_t to, uint8_t* out) {
  const int32_t k = ColumnsToAlignment(out + 3 * size_t(from));
  int32_t start = from;
  if (k > 0 && to - from >= k + 64) {
    ColourStep<kGreen, kRedRow>(up, row, down, gUp, gRow, gDown, from, out);
    start += k;
  }
  QV_STEPS(start, to, (ColourStep<kGreen, kRedRow>(up, row, down, gUp, gRow, gDown, x, out)));
}

#undef QV_STEPS

AVX2 int32_t ColourRowAvx2(const uint8_t* up, const uint8_t* row, const uint8_t* down, const uint8_t* gUp,
                           const uint8_t* gRow, const uint8_t* gDown, int32_t from, int32_t to, int greenParity,
                           bool redRow, uint8_t* out) {
  if (greenParity == 0) {
    return redRow ? ColourSteps<0, true>(up, row, down, gUp, gRow, gDown, from, to, out)
                  : ColourSteps<0, false>(up, row, down, gUp, gRow, gDown, from, to, out);
  }
  return redRow ? ColourSteps<1, true>(up, row, down, gUp, gRow, gDown, from, to, out)
                : ColourSteps<1, false>(up, row, down, gUp, gRow, gDown, from, to, out);
}

#undef AVX2

#endif

// The green plane's rows: whole 32-byte blocks apart, column 2 (where the
// wide steps start) on a block, so that the steps' stores take whole blocks
// (a store across two cache lines costs two).
size_t PlaneStride(int32_t width) { return (size_t(width) + 31) & ~size_t(31); }
uint8_t* PlaneStart(uint8_t* green) {
  return reinterpret_cast<uint8_t*>(((reinterpret_cast<uintptr_t>(green) + 2 + 31) & ~uintptr_t(31)) - 2);
}

}  // namespace

size_t LaplacianGreenBytes(int32_t width, int32_t rows) { return PlaneStride(width) * size_t(rows + 2) + 32; }

void LaplacianColorCorrection(const Region& region, int32_t y0, int32_t y1, uint8_t* const* display, uint8_t* green,
                              uint8_t* frameRow) {
  const int32_t w = region.width, h = region.height;
  const auto& rows = region.rows;
#if QV_BAYER_AVX2
  const bool wide = bayer_avx2::CpuHasAvx2();
#endif
  // Pass 1 for rows y0 - 1 ... y1 (those of the region): the green plane.
  // Row r lies r - y0 + 1 rows from the plane's start; the frame's greens
  // come from the frame rule.
  uint8_t* const start = PlaneStart(green);
  const size_t stride = PlaneStride(w);
  auto plane = [&](int32_t r) { return start + size_t(r - y0 + 1) * stride; };
  auto greenRow = [&](int32_t r) {
    uint8_t* line = plane(r);
    uint8_t* frame = r >= y0 && r < y1 ? display[r] : frameRow;
    FrameOfRow(region, r, frame);
    if (r < 2 || r >= h - 2 || w < 4) {
      for (int32_t x = 0; x < w; ++x) line[x] = frame[3 * size_t(x) + 1];
      return;
    }
    for (int32_t x : {0, 1, w - 2, w - 1}) line[x] = frame[3 * size_t(x) + 1];
    bool redRow;
    int greenParity;
    InteriorRowInfo(region, r, redRow, greenParity);
    const uint8_t *up2 = rows[r - 2], *up = rows[r - 1], *row = rows[r], *down = rows[r + 1], *down2 = rows[r + 2];
    int32_t done = 2;
#if QV_BAYER_AVX2
    if (wide) done = GreenRowAvx2(up2, up, row, down, down2, 2, w - 2, greenParity, line);
#endif
    GreenRow(up2, up, row, down, down2, done, w - 2, greenParity, line);
  };
  // Pass 2: red and blue inside the frame, whose pixels pass 1 wrote.
  auto colourRow = [&](int32_t y) {
    if (y < 2 || y >= h - 2) return;
    bool redRow;
    int greenParity;
    InteriorRowInfo(region, y, redRow, greenParity);
    int32_t done = 2;
#if QV_BAYER_AVX2
    if (wide) {
      done = ColourRowAvx2(rows[y - 1], rows[y], rows[y + 1], plane(y - 1), plane(y), plane(y + 1), 2, w - 2,
                           greenParity, redRow, display[y]);
    }
#endif
    ColourRow(rows[y - 1], rows[y], rows[y + 1], plane(y - 1), plane(y), plane(y + 1), done, w - 2, greenParity, redRow,
              display[y]);
  };
  // The passes interleaved row by row, in the order of the rows' addresses:
  // a row's colours as soon as the green rows around it are there, while
  // they are in the cache.
  const int32_t g0 = std::max(y0 - 1, 0), g1 = std::min(y1 + 1, h);
  const bool downward =
      h >= 2 && reinterpret_cast<uintptr_t>(region.rows[1]) < reinterpret_cast<uintptr_t>(region.rows[0]);
  if (downward) {
    int32_t next = g1 - 1;  // the next green row to make
    for (int32_t y = y1 - 1; y >= y0; --y) {
      for (; next >= g0 && next >= y - 1; --next) greenRow(next);
      colourRow(y);
    }
  } else {
    int32_t next = g0;
    for (int32_t y = y0; y < y1; ++y) {
      for (; next < g1 && next <= y + 1; ++next) greenRow(next);
      colourRow(y);
    }
  }
}

}  // namespace bayer
