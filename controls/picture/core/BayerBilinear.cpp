// Bilinear demosaicing: missing colours are the means of the nearest samples
// of that colour; the outer frame by the frame rule. The interior is done row
// by row in loops without branches, which the compiler vectorises.

#include "BayerCommon.h"
#include "BayerSimd.h"

namespace bayer {

namespace {

// One interior row: G sites at x parity `greenParity`, the row's other sites
// red (kRedRow) or blue.
template <bool kRedRow>
void InteriorRow(const uint8_t* up, const uint8_t* row, const uint8_t* down, int32_t from, int32_t to,
                 int greenParity, uint32_t* out) {
  for (int32_t x = from; x < to; ++x) {
    const uint32_t l = row[x - 1], r = row[x + 1], u = up[x], d = down[x], c = row[x];
    const uint32_t h2 = (l + r) >> 1, v2 = (u + d) >> 1, x4 = (l + r + u + d) >> 2;
    const uint32_t d4 = (uint32_t(up[x - 1]) + up[x + 1] + down[x - 1] + down[x + 1]) >> 2;
    const bool green = (x & 1) == greenParity;
    const uint32_t own = green ? h2 : c;  // the row's colour
    const uint32_t other = green ? v2 : d4;
    const uint32_t g = green ? c : x4;
    const uint32_t red = kRedRow ? own : other, blue = kRedRow ? other : own;
    out[x] = blue | g << 8 | red << 16;
  }
}

}  // namespace

void Bilinear(const Region& region, int32_t y0, int32_t y1, uint32_t* out) {
  const int32_t w = region.width, h = region.height;
  for (int32_t y = y0; y < y1; ++y) {
    uint32_t* pixels = out + size_t(y - y0) * size_t(w);
    FrameOfRow(region, y, pixels);
    if (y < 2 || y >= h - 2) continue;
    bool redRow;
    int greenParity;
    InteriorRowInfo(region, y, redRow, greenParity);
    const uint8_t *up = region.rows[y - 1], *row = region.rows[y], *down = region.rows[y + 1];
    // The blocks of sixteen first, the columns after them by the loop.
    int32_t done = 2;
    if (!BilinearRowSimd(up, row, down, 2, w - 2, greenParity, redRow, pixels, done)) done = 2;
    if (redRow) {
      InteriorRow<true>(up, row, down, done, w - 2, greenParity, pixels);
    } else {
      InteriorRow<false>(up, row, down, done, w - 2, greenParity, pixels);
    }
  }
}

}  // namespace bayer
