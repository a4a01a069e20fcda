#include "BayerFrame.h"

#include <algorithm>

#include "BayerPixels.h"
#include "QvDefaultFilters.h"
#include "QvPixelConverter.h"

namespace bayer {

uint32_t PrepareFrame(uint32_t flags, uint32_t defaultPattern, uint32_t sourceWidth, uint32_t sourceHeight,
                      uint32_t destinationHeight, uint32_t lines, int32_t* phasePair, int32_t* offsets,
                      uint32_t& lineCount) {
  using C = QvPixelConverter;
  if ((flags & (C::FLAG_BAYER_GRBG | C::FLAG_BAYER_GBRG | C::FLAG_BAYER_RGGB | C::FLAG_BAYER_BGGR)) == 0) {
    flags |= defaultPattern;
  }

  // Groups of four (k = 0, 2, 4, 6): above, above-left, above-right, centre,
  // left, right, below, below-left, below-right.
  const int32_t w = static_cast<int32_t>(sourceWidth);
  const int32_t groups[9] = {-w, -w - 1, -w + 1, 0, -1, 1, w, w - 1, w + 1};
  for (int group = 0; group < 9; ++group) {
    for (int k = 0; k < 4; ++k) {
      offsets[4 * group + k] = 2 * k + groups[group];
    }
  }

  // Phases: 0 G R, 1 G B, 2 R G, 3 B G (colours of columns 0 and 1).
  if ((flags & C::FLAG_BAYER_GRBG) != 0) {
    phasePair[0] = 0;
    phasePair[1] = 3;
  } else if ((flags & C::FLAG_BAYER_GBRG) != 0) {
    phasePair[0] = 1;
    phasePair[1] = 2;
  } else if ((flags & C::FLAG_BAYER_RGGB) != 0) {
    phasePair[0] = 2;
    phasePair[1] = 1;
  } else {
    phasePair[0] = 3;
    phasePair[1] = 0;
  }

  lineCount = std::min({lines, sourceHeight, destinationHeight});
  return flags;
}

bool IsDefaultFilter16(const QvRGBFilter& filter) { return &filter == &QvDefaultFilter16(); }

}  // namespace bayer
