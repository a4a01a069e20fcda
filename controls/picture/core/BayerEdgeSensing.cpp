// Edge-sensing demosaicing: green at a red or blue site follows the direction
// in which the samples two pixels away change less; green sites as bilinear;
// the outer frame by the frame rule. The interior row by row without
// branches, vectorised by the compiler.

#include "BayerCommon.h"
#include "BayerSimd.h"

namespace bayer {

namespace {

template <bool kRedRow>
void InteriorRow(const uint8_t* up2, const uint8_t* up, const uint8_t* row, const uint8_t* down,
                 const uint8_t* down2, int32_t from, int32_t to, int greenParity, uint32_t* out) {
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
    const uint32_t own = uint32_t(green ? h2 : c);
    const uint32_t other = uint32_t(green ? v2 : d4);
    const uint32_t g = uint32_t(green ? c : sensed);
    const uint32_t red = kRedRow ? own : other, blue = kRedRow ? other : own;
    out[x] = blue | g << 8 | red << 16;
  }
}

}  // namespace

void EdgeSensing(const Region& region, int32_t y0, int32_t y1, uint32_t* out) {
  const int32_t w = region.width, h = region.height;
  const auto& rows = region.rows;
  for (int32_t y = y0; y < y1; ++y) {
    uint32_t* pixels = out + size_t(y - y0) * size_t(w);
    FrameOfRow(region, y, pixels);
    if (y < 2 || y >= h - 2) continue;
    bool redRow;
    int greenParity;
    InteriorRowInfo(region, y, redRow, greenParity);
    int32_t done = 2;
    if (!EdgeSensingRowSimd(rows[y - 2], rows[y - 1], rows[y], rows[y + 1], rows[y + 2], 2, w - 2, greenParity, redRow,
                            pixels, done)) {
      done = 2;
    }
    if (redRow) {
      InteriorRow<true>(rows[y - 2], rows[y - 1], rows[y], rows[y + 1], rows[y + 2], done, w - 2, greenParity, pixels);
    } else {
      InteriorRow<false>(rows[y - 2], rows[y - 1], rows[y], rows[y + 1], rows[y + 2], done, w - 2, greenParity,
                         pixels);
    }
  }
}

}  // namespace bayer
