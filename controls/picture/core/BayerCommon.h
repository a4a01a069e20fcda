#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// What the Bayer conversions of the image store share. A layout names the
// colours of a 2 x 2 cell, first row then second: G R / B G, R G / G B,
// G B / R G, B G / G R. Moving one column exchanges the first two and the
// last two, moving one row the first and the last and the middle two, so the
// layout at (x, y) is the one at (0, 0) with x's parity and 3 times y's
// parity exclusive-ored in. Pure functions.
namespace bayer {

enum Layout { GR_BG = 0, RG_GB = 1, GB_RG = 2, BG_GR = 3 };
enum Colour { kRed = 0, kGreen = 1, kBlue = 2 };

inline int LayoutAt(int origin, int32_t x, int32_t y) { return origin ^ (x & 1) ^ (3 * (y & 1)); }

// The colour of the top-left pixel of a layout, that is of the pixel whose
// own cell has that layout.
constexpr int ColourOf(int layout) { return (layout & 1) == 0 ? kGreen : (layout & 3) == 1 ? kRed : kBlue; }

// The layout at picture pixel (0, 0) for BayerFilterStart: as Linear and the
// white balance read it, and as the interpolating methods read it.
inline int LinearLayout(int32_t start) { return start & 3; }
inline int InterpolatingLayout(int32_t start) {
  static const int kLayouts[] = {GR_BG, BG_GR, GB_RG, RG_GB};
  return kLayouts[start & 3];
}

// A region of 8-bit samples in picture order: rows[j] points at the sample of
// region column 0 of region row j.
struct Region {
  std::vector<const uint8_t*> rows;
  int32_t width = 0;
  int32_t height = 0;
  int layout = GR_BG;  // at region pixel (0, 0)

  int s(int32_t x, int32_t y) const { return rows[y][x]; }
  int ColourAt(int32_t x, int32_t y) const { return ColourOf(LayoutAt(layout, x, y)); }
};

// The interpolating methods: region rows y0 ... y1 - 1 into the 24-bit
// display, display[j] pointing at region column 0 of region row j (blue,
// green, red a pixel). Nothing outside the region is read. Laplacian's
// `green` has room for LaplacianGreenBytes(width, y1 - y0) bytes (its green
// plane), its `frameRow` for one row of width 3-byte pixels.
void Bilinear(const Region& region, int32_t y0, int32_t y1, uint8_t* const* display);
void EdgeSensing(const Region& region, int32_t y0, int32_t y1, uint8_t* const* display);
void LaplacianColorCorrection(const Region& region, int32_t y0, int32_t y1, uint8_t* const* display, uint8_t* green,
                              uint8_t* frameRow);
size_t LaplacianGreenBytes(int32_t width, int32_t rows);

// Of an interior row: whether its colour sites are red (else blue), and the
// x parity of its green sites.
void InteriorRowInfo(const Region& region, int32_t y, bool& redRow, int& greenParity);
// The frame pixels of row y (all of a frame row, else the two at each end)
// into a row of 3-byte pixels, by the outer frame's rule for a region at
// least 2 x 2: a pixel's colours from the 2 x 2 cell that starts at it (in
// the last column the cell whose right column it is, in the last row the one
// whose bottom row it is), green the mean of the cell's two; red or blue
// pixels in the last column or row take the opposite colour from the
// upper-left diagonal neighbour. The frame is two pixels wide.
void FrameOfRow(const Region& region, int32_t y, uint8_t* row);
// The frame pixels of rows y0 ... y1 - 1 in the order of their addresses,
// display[j] as for the methods.
void FrameOfRows(const Region& region, int32_t y0, int32_t y1, uint8_t* const* display);

// Calls f(y) for rows y0 ... y1 - 1 in the order of their addresses (upward
// in a frame that is stored bottom row first), so that the reads stream
// through memory as the processor's prefetchers follow them.
template <class F>
inline void InMemoryOrder(const Region& region, int32_t y0, int32_t y1, F f) {
  const bool downward =
      region.height >= 2 && reinterpret_cast<uintptr_t>(region.rows[1]) < reinterpret_cast<uintptr_t>(region.rows[0]);
  if (downward) {
    for (int32_t y = y1 - 1; y >= y0; --y) f(y);
  } else {
    for (int32_t y = y0; y < y1; ++y) f(y);
  }
}

// The even count of 3-byte pixels, below 32, after which `out` lies on a
// 32-byte boundary, where the wide rows' stores take whole blocks; 0 where
// none (an odd count would change the sites' parity).
inline int32_t ColumnsToAlignment(const uint8_t* out) {
  // 3 k = -address (mod 32), and 11 = 1 / 3 (mod 32).
  const auto k = int32_t((11 * ((32 - (reinterpret_cast<uintptr_t>(out) & 31)) & 31)) & 31);
  return k % 2 == 0 ? k : 0;
}

inline uint8_t Clamp255(int value) { return uint8_t(value < 0 ? 0 : value > 255 ? 255 : value); }

}  // namespace bayer

class CDisplayLut;

namespace bayer {

// The fast method: display pixel (i, j) of the region, for i and j from 1,
// from the cell with corners (i - 1, j - 1) and (i, j), one table lookup per
// colour (the channel tables carry the lookup table and the colour factors;
// green is looked up by the sum of its two samples). display[j] points at
// region column 0 of region row j in a 24-bit display.
// `scratch` has room for a row of width 4-byte pixels.
void Linear(const Region& region, const CDisplayLut& lut, uint8_t* const* display, uint32_t* scratch);

}  // namespace bayer
