// Sampling the picture of an image store along a line, from its display or
// its source, as grey levels or colours.

#include <algorithm>
#include <cstdlib>

#include "CImage.h"
#include "CPictorException.h"

namespace {

// Reads the pixels on a straight line between two points into a sample buffer that the caller's
// LinePtData then holds. One integer walk serves display and source, grey and colour; a small
// reader turns each depth into one grey byte or into blue, green, red. The buffer is filled in
// walking order and turned round at the end if the walk ran backwards.
bool IsWordDepth(int32_t depth) { return depth == 10 || depth == 12 || depth == 16; }

}  // namespace

// An end outside the display returns false with the old samples untouched; later failures leave
// them freed. The limits are the display's even when the source is read.
bool CImage::FillLinePt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, LinePtData* data, bool grey, bool source) {
  if (data == nullptr) return false;
  const int32_t width = m_displayWidth, rows = m_displayHeight;
  auto inside = [&](int32_t x, int32_t y) { return x >= 0 && x < width && y >= 0 && y < rows; };
  if (!inside(x1, y1) || !inside(x2, y2)) return false;
  FreeSamples(*data);
  if (!source) {
    // Right and bottom are exclusive, so 3 there matches 2 on the other sides: columns 10 to 20
    // prepare 8 to 22.
    PrepareAccess(PictorRect{std::min(x1, x2) - 2, std::min(y1, y2) - 2, std::max(x1, x2) + 3, std::max(y1, y2) + 3});
  }
  const int32_t dx = x2 - x1, dy = y2 - y1;
  if (dx == 0 && dy == 0) return false;
  const char* site = source ? (grey ? "CImage::FillLinePtSourceGrey()" : "CImage::FillLinePtSource()")
                            : (grey ? "CImage::FillLinePtGrey()" : "CImage::FillLinePt()");
  const bool byColumns = std::abs(dx) >= std::abs(dy);
  const int32_t count = (byColumns ? std::abs(dx) : std::abs(dy)) + 1;
  const int32_t bytes = grey ? 1 : 3;
  uint8_t* samples = AllocateSamples(size_t(count) * size_t(bytes), site);
  if (samples == nullptr) throw CPictorException(kPictorNoMemory, site);
  data->pbBits = samples;

  // The pixel at (x, y) into `out`; false for a depth that has no reading.
  const int32_t depth = source ? m_source.depth : m_displayDepth;
  if (source && m_source.address == nullptr) {
    FreeSamples(*data);
    return false;
  }
  auto sample = [&](int32_t x, int32_t y, uint8_t* out) {
    const uint8_t* row = source ? SourceRow(y) : DisplayRow(y);
    uint8_t b, g, r;
    if (depth == 8) {
      b = g = r = row[x];
    } else if (source && IsWordDepth(depth)) {
      const int value = row[2 * x] | row[2 * x + 1] << 8;
      b = g = r = uint8_t(value >> (depth - 8));
    } else if (depth == 24 || depth == 32) {
      const uint8_t* p = row + size_t(x) * size_t(depth / 8);
      b = p[0], g = p[1], r = p[2];
      if (grey) {
        out[0] = uint8_t((b + g + r) / 3);
        return true;
      }
    } else {
      return false;
    }
    if (grey) {
      out[0] = g;
    } else {
      out[0] = b, out[1] = g, out[2] = r;
    }
    return true;
  };

  // The walk with the error term, from the end with the smaller coordinate.
  bool reversed = false;
  // Starting from the same end either way makes a line and its reverse sample the same pixels.
  int32_t ax = x1, ay = y1, bx = x2, by = y2;
  if ((byColumns && dx < 0) || (!byColumns && dy < 0)) {
    std::swap(ax, bx), std::swap(ay, by);
    reversed = true;
  }
  const int32_t wx = bx - ax, wy = by - ay;
  int32_t x = ax, y = ay;
  // The error is scaled by two to stay in integers. From (0,0) to (5,2) it starts at -5, and the
  // walk visits (0,0), (1,0), (2,1), (3,1), (4,2), (5,2).
  int32_t error = byColumns ? -wx : -wy;
  for (int32_t i = 0; i < count; ++i) {
    if (!sample(x, y, samples + size_t(i) * bytes)) {
      FreeSamples(*data);
      return false;
    }
    if (byColumns) {
      ++x;
      error += 2 * std::abs(wy);
      if (error > 0) {
        y += wy > 0 ? 1 : -1;
        error -= 2 * wx;
      }
    } else {
      ++y;
      error += 2 * std::abs(wx);
      if (error > 0) {
        x += wx > 0 ? 1 : -1;
        error -= 2 * wy;
      }
    }
  }
  // The samples run from (x1, y1); each sample's bytes stay in order.
  if (reversed) {
    for (int32_t i = 0, j = count - 1; i < j; ++i, --j) std::swap_ranges(samples + size_t(i) * bytes,
                                                                         samples + size_t(i + 1) * bytes,
                                                                         samples + size_t(j) * bytes);
  }
  data->lPixelCount = count;
  data->lBpp = grey ? 8 : 24;
  return true;
}
