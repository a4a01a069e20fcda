#include "BayerCommon.h"
#include "BayerRowsAvx2.h"

namespace bayer {

namespace {

// Blue, green, red of the cell a b / c d of `layout`.
inline void Cell(int layout, int a, int b, int c, int d, uint8_t* pixel) {
  switch (layout) {
    case GR_BG:
      pixel[0] = uint8_t(c), pixel[1] = uint8_t((a + d) >> 1), pixel[2] = uint8_t(b);
      break;
    case RG_GB:
      pixel[0] = uint8_t(d), pixel[1] = uint8_t((b + c) >> 1), pixel[2] = uint8_t(a);
      break;
    case GB_RG:
      pixel[0] = uint8_t(b), pixel[1] = uint8_t((a + d) >> 1), pixel[2] = uint8_t(c);
      break;
    default:
      pixel[0] = uint8_t(a), pixel[1] = uint8_t((b + c) >> 1), pixel[2] = uint8_t(d);
      break;
  }
}

// Cells x0, x0 + 2, ... below x1 of layout L and those after them of the
// other layout of the row, each into the pixel at its first column.
template <int L>
void RowOfCells(const uint8_t* top, const uint8_t* bottom, int32_t x0, int32_t x1, uint8_t* row) {
  int32_t x = x0;
  for (; x + 1 < x1; x += 2) {
    Cell(L, top[x], top[x + 1], bottom[x], bottom[x + 1], row + 3 * size_t(x));
    Cell(L ^ 1, top[x + 1], top[x + 2], bottom[x + 1], bottom[x + 2], row + 3 * size_t(x + 1));
  }
  if (x < x1) Cell(L, top[x], top[x + 1], bottom[x], bottom[x + 1], row + 3 * size_t(x));
}

#if QV_BAYER_AVX2

// Where a cell a b / c d of each layout has its blue and its red (0 a, 1 b,
// 2 c, 3 d), and whether its green is the mean of a and d (else of b and c).
struct CellPlaces {
  int blue, red;
  bool greenAD;
};
constexpr CellPlaces kPlaces[4] = {{2, 1, true}, {3, 0, false}, {1, 2, true}, {0, 3, false}};

// The cells of 32 columns from an even column x, whose layout is L, into
// their pixels: the vectors a, b, c, d of a column's cell are the loads of
// the two rows at x and x + 1, and an odd column takes its colours from the
// other layout's places.
template <int L>
__attribute__((target("avx2"))) inline void StepOfCells(const uint8_t* top, const uint8_t* bottom, int32_t x,
                                                        uint8_t* row) {
  using Lanes = bayer_avx2::Lanes<false>;
  const __m256i corner[4] = {bayer_avx2::Load<false>(top, x), bayer_avx2::Load<false>(top, x + 1),
                             bayer_avx2::Load<false>(bottom, x), bayer_avx2::Load<false>(bottom, x + 1)};
  const __m256i odd = _mm256_set1_epi16(int16_t(0xFF00));
  constexpr CellPlaces even = kPlaces[L], other = kPlaces[L ^ 1];
  const __m256i blue = _mm256_blendv_epi8(corner[even.blue], corner[other.blue], odd);
  const __m256i red = _mm256_blendv_epi8(corner[even.red], corner[other.red], odd);
  // Even columns take green from a and d, odd ones from b and c, or the
  // other way round.
  constexpr int first = even.greenAD ? 0 : 1, second = even.greenAD ? 3 : 2;
  const __m256i green = Lanes::Half(_mm256_blendv_epi8(corner[first], corner[first ^ 1], odd),
                                    _mm256_blendv_epi8(corner[second], corner[second ^ 1], odd));
  bayer_avx2::StoreThreeWay(row + 3 * size_t(x), blue, green, red, bayer_avx2::kBytesThreeWay);
}

// Cells x0 ... x1 - 1 (x0 even, of layout L) 32 at a time; returns the
// first column left. The loads read column x1 of both rows.
template <int L>
__attribute__((target("avx2"))) int32_t RowOfCellsAvx2(const uint8_t* top, const uint8_t* bottom, int32_t x0,
                                                       int32_t x1, uint8_t* row) {
  int32_t x = x0;
  for (; x + 32 <= x1; x += 32) StepOfCells<L>(top, bottom, x, row);
  return x;
}

#endif

// The cells of columns x0 ... x1 - 1, x0 even and of layout L.
template <int L>
void CellsFrom(const uint8_t* top, const uint8_t* bottom, int32_t x0, int32_t x1, uint8_t* row) {
  int32_t x = x0;
#if QV_BAYER_AVX2
  if (bayer_avx2::CpuHasAvx2()) x = RowOfCellsAvx2<L>(top, bottom, x0, x1, row);
#endif
  RowOfCells<L>(top, bottom, x, x1, row);
}

// A row of cells from column 0, the wide steps first.
void RowOfCellsFrom0(int layout, const uint8_t* top, const uint8_t* bottom, int32_t x1, uint8_t* row) {
  switch (layout) {
    case GR_BG:
      return CellsFrom<GR_BG>(top, bottom, 0, x1, row);
    case RG_GB:
      return CellsFrom<RG_GB>(top, bottom, 0, x1, row);
    case GB_RG:
      return CellsFrom<GB_RG>(top, bottom, 0, x1, row);
    default:
      return CellsFrom<BG_GR>(top, bottom, 0, x1, row);
  }
}

// The frame pixels of an interior row whose first column has layout L:
// columns 0 and 1, and the cell of the last two columns into both of them,
// the last one's red or blue from the diagonal.
template <int L, bool OddWidth>
void EndsOfRow(const uint8_t* top, const uint8_t* bottom, const uint8_t* above, int32_t w, uint8_t* row) {
  Cell(L, top[0], top[1], bottom[0], bottom[1], row);
  Cell(L ^ 1, top[1], top[2], bottom[1], bottom[2], row + 3);
  // Column w - 2 has the first column's layout where w is even.
  constexpr int lastCell = OddWidth ? L ^ 1 : L;
  const int32_t cx = w - 2;
  uint8_t* last = row + 3 * size_t(cx);
  Cell(lastCell, top[cx], top[cx + 1], bottom[cx], bottom[cx + 1], last);
  last[3] = last[0], last[4] = last[1], last[5] = last[2];
  constexpr int own = ColourOf(lastCell ^ 1);
  if constexpr (own == kRed) last[3] = above[cx];
  if constexpr (own == kBlue) last[5] = above[cx];
}

using EndsOfRowFunction = void (*)(const uint8_t*, const uint8_t*, const uint8_t*, int32_t, uint8_t*);

// Of the interior rows of y's parity: the layouts of their ends are those
// of the first column and of the width's parity.
EndsOfRowFunction EndsOfRowFor(const Region& region, int32_t y) {
  constexpr EndsOfRowFunction kEnds[8] = {EndsOfRow<GR_BG, false>, EndsOfRow<GR_BG, true>,  EndsOfRow<RG_GB, false>,
                                          EndsOfRow<RG_GB, true>,  EndsOfRow<GB_RG, false>, EndsOfRow<GB_RG, true>,
                                          EndsOfRow<BG_GR, false>, EndsOfRow<BG_GR, true>};
  return kEnds[LayoutAt(region.layout, 0, y) * 2 + (region.width & 1)];
}

}  // namespace

void InteriorRowInfo(const Region& region, int32_t y, bool& redRow, int& greenParity) {
  const int first = region.ColourAt(0, y), second = region.ColourAt(1, y);
  redRow = first == kRed || second == kRed;
  greenParity = first == kGreen ? 0 : 1;
}

void FrameOfRow(const Region& region, int32_t y, uint8_t* row) {
  const int32_t w = region.width, h = region.height;
  const bool lastRow = y == h - 1;
  const int32_t cy = lastRow ? y - 1 : y;
  const uint8_t* top = region.rows[cy];
  const uint8_t* bottom = region.rows[cy + 1];
  const uint8_t* above = y >= 1 ? region.rows[y - 1] : nullptr;
  auto pixel = [&](int32_t x) {
    const bool lastColumn = x == w - 1;
    const int32_t cx = lastColumn ? x - 1 : x;
    uint8_t* p = row + 3 * size_t(x);
    Cell(LayoutAt(region.layout, cx, cy), top[cx], top[cx + 1], bottom[cx], bottom[cx + 1], p);
    if ((lastColumn || lastRow) && x >= 1 && above != nullptr) {
      const int own = region.ColourAt(x, y);
      if (own == kRed) p[0] = above[x - 1];
      if (own == kBlue) p[2] = above[x - 1];
    }
  };
  if (y < 2 || y >= h - 2 || w < 4) {
    // The cells of columns 0 ... w - 2 a layout pair at a time, then the
    // last column and, in the last row, the diagonal colours.
    RowOfCellsFrom0(LayoutAt(region.layout, 0, cy), top, bottom, w - 1, row);
    pixel(w - 1);
    if (lastRow && above != nullptr) {
      // The row's red or blue sites, every second column from the first
      // one after column 0.
      const int32_t first = region.ColourAt(1, y) == kGreen ? 2 : 1;
      const int own = region.ColourAt(first, y);
      const size_t channel = own == kRed ? 0 : 2;
      for (int32_t x = first; x < w - 1; x += 2) row[3 * size_t(x) + channel] = above[x - 1];
    }
    return;
  }
  EndsOfRowFor(region, y)(top, bottom, above, w, row);
}

void FrameOfRows(const Region& region, int32_t y0, int32_t y1, uint8_t* const* display) {
  const int32_t h = region.height;
  const EndsOfRowFunction ends[2] = {EndsOfRowFor(region, 0), EndsOfRowFor(region, 1)};
  InMemoryOrder(region, y0, y1, [&](int32_t y) {
    if (y < 2 || y >= h - 2 || region.width < 4) {
      FrameOfRow(region, y, display[y]);
    } else {
      ends[y & 1](region.rows[y], region.rows[y + 1], region.rows[y - 1], region.width, display[y]);
    }
  });
}

}  // namespace bayer
