#include "BayerCommon.h"

namespace bayer {

void FramePixel(const Region& region, int32_t x, int32_t y, uint8_t* pixel) {
  const bool lastColumn = x == region.width - 1, lastRow = y == region.height - 1;
  const int32_t cx = lastColumn ? x - 1 : x, cy = lastRow ? y - 1 : y;
  const uint8_t* top = region.rows[cy] + cx;
  const uint8_t* bottom = region.rows[cy + 1] + cx;
  const int a = top[0], b = top[1], c = bottom[0], d = bottom[1];
  int red, green, blue;
  switch (LayoutAt(region.layout, cx, cy)) {
    case GR_BG:
      red = b, green = (a + d) >> 1, blue = c;
      break;
    case RG_GB:
      red = a, green = (b + c) >> 1, blue = d;
      break;
    case GB_RG:
      red = c, green = (a + d) >> 1, blue = b;
      break;
    default:
      red = d, green = (b + c) >> 1, blue = a;
      break;
  }
  if ((lastColumn || lastRow) && x >= 1 && y >= 1) {
    const int own = region.ColourAt(x, y);
    if (own == kRed) blue = region.rows[y - 1][x - 1];
    if (own == kBlue) red = region.rows[y - 1][x - 1];
  }
  pixel[0] = uint8_t(blue);
  pixel[1] = uint8_t(green);
  pixel[2] = uint8_t(red);
}

void InteriorRowInfo(const Region& region, int32_t y, bool& redRow, int& greenParity) {
  const int first = region.ColourAt(0, y), second = region.ColourAt(1, y);
  redRow = first == kRed || second == kRed;
  greenParity = first == kGreen ? 0 : 1;
}

void FrameOfRow(const Region& region, int32_t y, uint8_t* row) {
  const int32_t w = region.width;
  if (y < 2 || y >= region.height - 2 || w < 4) {
    for (int32_t x = 0; x < w; ++x) FramePixel(region, x, y, row + 3 * size_t(x));
    return;
  }
  for (int32_t x : {0, 1, w - 2, w - 1}) FramePixel(region, x, y, row + 3 * size_t(x));
}

}  // namespace bayer
