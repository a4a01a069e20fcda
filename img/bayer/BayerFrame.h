#pragma once

// Frame preparation shared by the Bayer converters that interpolate.

#include <cstdint>

namespace bayer {

// Prepares one frame conversion: returns the flags with the family's default
// pattern flag added when none of the four is given, sets the phase pair from
// the first pattern flag present (in the order GRBG, GBRG, RGGB, BGGR), fills
// the 36 neighbour offsets from the source width and sets the number of lines
// the frame loop will convert (the requested lines, limited to both frames).
uint32_t PrepareFrame(uint32_t flags, uint32_t defaultPattern, uint32_t sourceWidth, uint32_t sourceHeight,
                      uint32_t destinationHeight, uint32_t lines, int32_t* phasePair, int32_t* offsets,
                      uint32_t& lineCount);

}  // namespace bayer
