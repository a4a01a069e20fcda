#include "BayerCommon.h"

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
    for (int32_t x = 0; x < w; ++x) pixel(x);
    return;
  }
  pixel(0), pixel(1), pixel(w - 2), pixel(w - 1);
}

}  // namespace bayer
