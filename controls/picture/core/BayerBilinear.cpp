// Bilinear demosaicing: missing colours are the means of the nearest samples
// of that colour; the outer frame by the frame rule. The interior rows by the
// bilinear row the Bayer filter library and the demosaicing converters share
// (BayerRows.h): the same formula there, inside their own edges.

#include "BayerCommon.h"
#include "BayerRows.h"

namespace bayer {

void Bilinear(const Region& region, int32_t y0, int32_t y1, uint8_t* const* display) {
  const int32_t w = region.width, h = region.height;
  // What an interior row needs of its sites, for even and odd rows.
  bool redRow[2];
  int greenParity[2];
  for (int parity = 0; parity < 2; ++parity) InteriorRowInfo(region, parity, redRow[parity], greenParity[parity]);
  InMemoryOrder(region, y0, y1, [&](int32_t y) {
    if (y >= 2 && y < h - 2 && w > 4) {
      // Columns 2 ... w - 3.
      const uint8_t *row = region.rows[y] + 2, *up = region.rows[y - 1] + 2, *down = region.rows[y + 1] + 2;
      bayer_rows::Bilinear8(bayer_rows::Pixels::BGR24, row, up, down, w - 4, greenParity[y & 1] == 0, redRow[y & 1],
                            display[y] + 6);
    }
  });
  // The frame after the interior, while the strip's rows are in the cache.
  FrameOfRows(region, y0, y1, display);
}

}  // namespace bayer
