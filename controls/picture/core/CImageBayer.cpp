// The image store's Bayer colour: the fill of a display region from a raw
// frame by the chosen method, and the white balance through the Bayer
// library.

#include <algorithm>
#include <cstring>
#include <vector>

#include "BayerCommon.h"
#include "CImage.h"
#include "DnrBayerFilter.h"

namespace {

bool IsWordDepth(int32_t depth) { return depth == 10 || depth == 12 || depth == 16; }

// The identity tables the Bayer library is left with when a store that
// handed it its own goes: the library keeps the address it was given.
const uint8_t* IdentityTables() {
  static const auto tables = [] {
    std::vector<uint8_t> t(768);
    for (int i = 0; i < 768; ++i) t[size_t(i)] = uint8_t(i & 0xFF);
    return t;
  }();
  return tables.data();
}

}  // namespace

void CImage::ReleaseFactorTable() {
  if (m_factorTable.Empty()) return;
  SetLUT(IdentityTables(), 256);
  m_factorTable.Free();
}

void CImage::FillBayer(PictorRect rect) {
  if (rect.right - rect.left < 2 || rect.bottom - rect.top < 2) return;
  if (!ClampToSource(rect) || m_displayDepth != 24) return;
  const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (width < 2 || height < 2) return;
  const int32_t depth = m_source.depth;
  // The row tables are kept between fills: a fill of unchanged geometry
  // allocates nothing.
  bayer::Region region;
  region.rows.swap(m_bayerRows);
  struct GiveBack {
    std::vector<const uint8_t*>& kept;
    std::vector<const uint8_t*>& lent;
    ~GiveBack() { kept.swap(lent); }
  } giveBack{m_bayerRows, region.rows};
  region.width = width;
  region.height = height;
  region.rows.resize(size_t(height));
  // 8-bit samples as they are; others as 8-bit samples of a copy.
  if (depth == 8) {
    // Rows lie a row size apart, upward or downward.
    const uint8_t* first = SourceRow(rect.top) + rect.left;
    const std::ptrdiff_t step = SourceRow(rect.top + 1) - SourceRow(rect.top);
    for (int32_t j = 0; j < height; ++j) region.rows[j] = first + j * step;
  } else if (IsWordDepth(depth) || depth == 24 || depth == 32) {
    const size_t samples = size_t(width) * size_t(height);
    if (m_bayerSamples.Size() < samples && !m_bayerSamples.Allocate(samples, "CImage::FillBayer()")) return;
    for (int32_t j = 0; j < height; ++j) {
      const uint8_t* from = SourceRow(rect.top + j);
      uint8_t* to = m_bayerSamples.Data() + size_t(j) * size_t(width);
      for (int32_t i = 0; i < width; ++i) {
        const size_t x = size_t(rect.left + i);
        to[i] = IsWordDepth(depth) ? uint8_t((from[2 * x] | from[2 * x + 1] << 8) >> (depth - 8))
                                   : from[x * size_t(depth / 8) + 1];
      }
      region.rows[j] = to;
    }
  } else {
    return;
  }

  // The interpolating methods work in strips of rows that stay in the cache.
  constexpr int32_t kStrip = 64;
  bool linear = depth != 8 || LinearMethod();
  const bool laplacian = m_bayerFilterMethod == 3;
  // Laplacian's green plane (the strip and a row above and below, bytes)
  // and one row of frame pixels.
  const size_t planeSize = laplacian ? bayer::LaplacianGreenBytes(width, std::min(height, kStrip)) : 0;
  const size_t workSize = laplacian ? planeSize + size_t(width) * 3 : 0;
  if (!linear && m_bayerWork.Size() < workSize && !m_bayerWork.Allocate(workSize, "CImage::FillBayer()")) linear = true;
  m_bayerDisplayRows.resize(size_t(height));
  uint8_t* const displayFirst = DisplayRow(rect.top) + 3 * size_t(rect.left);
  const std::ptrdiff_t displayStep = DisplayRow(rect.top + 1) - DisplayRow(rect.top);
  for (int32_t j = 0; j < height; ++j) m_bayerDisplayRows[j] = displayFirst + j * displayStep;
  uint8_t* const* display = m_bayerDisplayRows.data();
  if (linear) {
    region.layout = bayer::LayoutAt(bayer::LinearLayout(m_bayerFilterStart), rect.left, rect.top);
    if (m_bayerRow.size() < size_t(width)) m_bayerRow.resize(size_t(width));
    bayer::Linear(region, m_lut, display, m_bayerRow.data());
    // The first column of each row is a copy of the second.
    for (int32_t j = 1; j < height; ++j) std::memcpy(DisplayRow(rect.top + j), DisplayRow(rect.top + j) + 3, 3);
  } else {
    region.layout = bayer::LayoutAt(bayer::InterpolatingLayout(m_bayerFilterStart), rect.left, rect.top);
    uint8_t* green = m_bayerWork.Data();
    uint8_t* frameRow = laplacian ? green + planeSize : nullptr;
    const double fr = m_lut.RedFactor(), fg = m_lut.GreenFactor(), fb = m_lut.BlueFactor();
    const bool neutral = fr == 1.0 && fg == 1.0 && fb == 1.0;
    auto scale = [](uint8_t value, double factor) {
      const double scaled = double(value) * factor;
      return uint8_t(scaled >= 255.0 ? 255 : scaled <= 0.0 ? 0 : int(scaled));
    };
    // The strips in the order of the rows' addresses, as the methods take
    // the rows of a strip.
    const int32_t strips = (height + kStrip - 1) / kStrip;
    bayer::InMemoryOrder(region, 0, strips, [&](int32_t strip) {
      const int32_t y0 = strip * kStrip, y1 = std::min(y0 + kStrip, height);
      switch (m_bayerFilterMethod) {
        case 1:
          bayer::Bilinear(region, y0, y1, display);
          break;
        case 2:
          bayer::EdgeSensing(region, y0, y1, display);
          break;
        default:
          bayer::LaplacianColorCorrection(region, y0, y1, display, green, frameRow);
          break;
      }
      if (neutral) return;
      // The colour factors on the strip while it is in the cache.
      for (int32_t j = y0; j < y1; ++j) {
        uint8_t* to = display[j];
        for (int32_t i = 0; i < width; ++i, to += 3) {
          to[0] = scale(to[0], fb), to[1] = scale(to[1], fg), to[2] = scale(to[2], fr);
        }
      }
    });
  }
  // The first row of the display is a copy of the second.
  if (m_displayHeight >= 2) std::memcpy(DisplayRow(0), DisplayRow(1), size_t(m_displayRowSize));
}

void CImage::BuildFactorTables(double red, double green, double blue) {
  uint8_t* tables = m_factorTable.Data();
  const double factors[] = {red, green, blue};
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < 256; ++i) {
      const double value = i * factors[c];
      tables[c * 256 + i] = value >= 256.0 ? 255 : value <= 0.0 ? 0 : uint8_t(value);
    }
  }
}

bool CImage::WhiteBalance() {
  if (m_factorTable.Empty() && !m_factorTable.Allocate(768, "CImage::WhiteBalance()")) return false;
  BuildFactorTables(1.0, 1.0, 1.0);
  SetLUT(m_factorTable.Data(), 256);
  const int32_t width = m_source.width, height = m_source.height;
  // Zeroed, so that the border the library leaves unwritten counts as black.
  PictorBuffer measured;
  if (!measured.Allocate(size_t(width) * size_t(height) * 4, "CImage::WhiteBalance()")) return false;
  static const int32_t kPatterns[] = {3, 2, 0, 1};
  if (BayerToRGB(measured.Data(), m_source.address, width, height, kPatterns[m_bayerFilterStart & 3], 1) != 0) {
    return false;
  }
  const int32_t cw = int32_t(0.9 * width), ch = int32_t(0.9 * height);
  const int32_t x0 = (width - cw) / 2, y0 = (height - ch) / 2;
  int64_t sums[3] = {0, 0, 0};  // red, green, blue
  for (int32_t y = y0; y < y0 + ch; ++y) {
    const uint8_t* pixel = measured.Data() + (size_t(y) * size_t(width) + size_t(x0)) * 4;
    for (int32_t x = 0; x < cw; ++x, pixel += 4) {
      sums[0] += pixel[2];
      sums[1] += pixel[1];
      sums[2] += pixel[0];
    }
  }
  int64_t most = std::max({sums[0], sums[1], sums[2]});
  if (most == 0 || sums[0] == 0 || sums[1] == 0 || sums[2] == 0) most = sums[0] = sums[1] = sums[2] = 1;
  const double red = double(most) / double(sums[0]);
  const double green = double(most) / double(sums[1]);
  const double blue = double(most) / double(sums[2]);
  BuildFactorTables(red, green, blue);
  SetLUT(m_factorTable.Data(), 256);
  SetBayerFactors(red, green, blue);
  Changed();
  return true;
}
