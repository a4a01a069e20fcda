#pragma once

// 2 x 2 replication of one line pair: every cell of the mosaic gives a 2 x 2
// block of pixels that share the cell's red and blue; green differs between
// the two columns. The family alone decides the cell layout.

#include <cstdint>

#include "BayerPixels.h"
#include "QvPixelConverter.h"

namespace bayer {

// Converts source lines L0 (at source) and L1 (one source line size below)
// into destination lines D0 and D1 (one destination line size apart), or into
// the three planes of the state for planar output. Whole cells only: with an
// odd width the last column is left as it was. The shift applies to 16-bit
// words on 8-bit outputs. Returns 0.
uint32_t ReplicateLinePair(Source source, Output output, Family family, const QvPixelConverter::ConvertState& state,
                           const QvRGBFilter& filter, uint32_t shift, const unsigned char* sourceLine,
                           unsigned char* destinationLine, uint32_t width);

}  // namespace bayer
