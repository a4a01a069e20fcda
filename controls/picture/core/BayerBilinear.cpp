// Bilinear demosaicing: missing colours are the means of the nearest samples
// of that colour; the outer frame by the frame rule. The interior rows by the
// bilinear row the Bayer filter library and the demosaicing converters share
// (BayerRows.h): the same formula there, inside their own edges.

#include "BayerCommon.h"
#include "BayerRows.h"

namespace bayer {

void Bilinear(const Region& region, int32_t y0, int32_t y1, uint8_t* const* display) {
  const int32_t w = region.width, h = region.height;
  InMemoryOrder(region, y0, y1, [&](int32_t y) {
    if (y >= 2 && y < h - 2 && w > 4) {
      bool redRow;
      int greenParity;
      InteriorRowInfo(region, y, redRow, greenParity);
      // Columns 2 ... w - 3; the wide steps' stores on whole 32-byte blocks
      // from the k-th column on, the columns before it by one step more.
      const uint8_t *row = region.rows[y] + 2, *up = region.rows[y - 1] + 2, *down = region.rows[y + 1] + 2;
      uint8_t* out = display[y] + 6;
      const std::ptrdiff_t count = w - 4;
      const int32_t k = ColumnsToAlignment(out);
      if (k > 0 && count >= k + 64) {
        bayer_rows::Bilinear8(bayer_rows::Pixels::BGR24, row, up, down, 32, greenParity == 0, redRow, out);
        bayer_rows::Bilinear8(bayer_rows::Pixels::BGR24, row + k, up + k, down + k, count - k, greenParity == 0, redRow,
                              out + 3 * k);
      } else {
        bayer_rows::Bilinear8(bayer_rows::Pixels::BGR24, row, up, down, count, greenParity == 0, redRow, out);
      }
    }
    // The frame after the interior, whose writes brought the row's ends
    // into the cache.
    FrameOfRow(region, y, display[y]);
  });
}

}  // namespace bayer
