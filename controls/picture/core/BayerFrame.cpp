#include "BayerCommon.h"

namespace bayer {

void FramePixel(const Region& region, int32_t x, int32_t y, uint8_t* pixel) {
  const bool lastColumn = x == region.width - 1, lastRow = y == region.height - 1;
  const int32_t cx = lastColumn ? x - 1 : x, cy = lastRow ? y - 1 : y;
  int red = 0, blue = 0, green = 0;
  for (int32_t j = 0; j < 2; ++j) {
    for (int32_t i = 0; i < 2; ++i) {
      const int value = region.s(cx + i, cy + j);
      switch (region.ColourAt(cx + i, cy + j)) {
        case kRed:
          red = value;
          break;
        case kBlue:
          blue = value;
          break;
        default:
          green += value;
          break;
      }
    }
  }
  const int own = region.ColourAt(x, y);
  if ((lastColumn || lastRow) && own != kGreen && x >= 1 && y >= 1) {
    const int diagonal = region.s(x - 1, y - 1);
    if (own == kRed) {
      blue = diagonal;
    } else {
      red = diagonal;
    }
  }
  pixel[0] = uint8_t(blue);
  pixel[1] = uint8_t(green >> 1);
  pixel[2] = uint8_t(red);
  pixel[3] = 0;
}

}  // namespace bayer

namespace bayer {

void InteriorRowInfo(const Region& region, int32_t y, bool& redRow, int& greenParity) {
  const int first = region.ColourAt(0, y), second = region.ColourAt(1, y);
  redRow = first == kRed || second == kRed;
  greenParity = first == kGreen ? 0 : 1;
}

void FrameOfRow(const Region& region, int32_t y, uint32_t* row) {
  const int32_t w = region.width;
  if (y < 2 || y >= region.height - 2 || w < 4) {
    for (int32_t x = 0; x < w; ++x) FramePixel(region, x, y, reinterpret_cast<uint8_t*>(row + x));
    return;
  }
  for (int32_t x : {0, 1, w - 2, w - 1}) FramePixel(region, x, y, reinterpret_cast<uint8_t*>(row + x));
}

}  // namespace bayer
