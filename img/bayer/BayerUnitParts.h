/*
 * Gathers the Bayer converter classes of each mosaic family under common alias names, so that a
 * template taking a set can build either family's converters without naming a concrete class.
 * GRBGClasses and RGGBClasses fill the same ClassSet template, and MakeWord16 picks from such a
 * set by column number. QvBayer10Unit uses both ways: the aliases for the converters it registers
 * directly, and MakeWord16 for the second step of its packed chains.
 */
#pragma once

// Building blocks of the Bayer registration units: the converter sets of one mosaic
// family, so that a unit builds the GRBG and the RGGB rows from one recipe.

#include <cstdint>
#include <memory>

#include "QvBayerRGB16NormalizedToRGB16.h"
#include "QvBayerRGB16NormalizedToRGB24.h"
#include "QvBayerRGB16NormalizedToRGB24Planar.h"
#include "QvBayerRGB16NormalizedToRGB32.h"
#include "QvBayerRGB16ToRGB16.h"
#include "QvBayerRGB16ToRGB24.h"
#include "QvBayerRGB16ToRGB24Planar.h"
#include "QvBayerRGB16ToRGB32.h"
#include "QvBayerRGB16ToRGB48.h"
#include "QvBayerRGB8ToRGB16.h"
#include "QvBayerRGB8ToRGB24.h"
#include "QvBayerRGB8ToRGB24Planar.h"
#include "QvBayerRGB8ToRGB32.h"
#include "QvBayerRGGB16NormalizedToRGB16.h"
#include "QvBayerRGGB16NormalizedToRGB24.h"
#include "QvBayerRGGB16NormalizedToRGB24Planar.h"
#include "QvBayerRGGB16NormalizedToRGB32.h"
#include "QvBayerRGGB16ToRGB16.h"
#include "QvBayerRGGB16ToRGB24.h"
#include "QvBayerRGGB16ToRGB24Planar.h"
#include "QvBayerRGGB16ToRGB32.h"
#include "QvBayerRGGB16ToRGB48.h"
#include "QvBayerRGGB8ToRGB16.h"
#include "QvBayerRGGB8ToRGB24.h"
#include "QvBayerRGGB8ToRGB24Planar.h"
#include "QvBayerRGGB8ToRGB32.h"

namespace bayer {

// Holds type names and no data. The arguments are matched by position alone, so two swapped
// classes would still compile here and put a converter under the wrong alias: five for words, then
// four for normalized samples, then four for bytes. Neither of the last two groups has an RGB48
// entry; the 10-bit unit registers normalized RGB48 through Word16ToRGB48 with its flag set to
// true.
template <class RGB16, class RGB24, class Planar, class RGB32, class RGB48, class Norm16, class Norm24,
          class NormPlanar, class Norm32, class Byte16, class Byte24, class BytePlanar, class Byte32>
struct ClassSet {
  using Word16ToRGB16 = RGB16;
  using Word16ToRGB24 = RGB24;
  using Word16ToRGB24Planar = Planar;
  using Word16ToRGB32 = RGB32;
  using Word16ToRGB48 = RGB48;
  using NormalizedToRGB16 = Norm16;
  using NormalizedToRGB24 = Norm24;
  using NormalizedToRGB24Planar = NormPlanar;
  using NormalizedToRGB32 = Norm32;
  using Byte8ToRGB16 = Byte16;
  using Byte8ToRGB24 = Byte24;
  using Byte8ToRGB24Planar = BytePlanar;
  using Byte8ToRGB32 = Byte32;
};

using GRBGClasses = ClassSet<QvBayerRGB16ToRGB16, QvBayerRGB16ToRGB24, QvBayerRGB16ToRGB24Planar, QvBayerRGB16ToRGB32,
                             QvBayerRGB16ToRGB48, QvBayerRGB16NormalizedToRGB16, QvBayerRGB16NormalizedToRGB24,
                             QvBayerRGB16NormalizedToRGB24Planar, QvBayerRGB16NormalizedToRGB32, QvBayerRGB8ToRGB16,
                             QvBayerRGB8ToRGB24, QvBayerRGB8ToRGB24Planar, QvBayerRGB8ToRGB32>;
using RGGBClasses =
    ClassSet<QvBayerRGGB16ToRGB16, QvBayerRGGB16ToRGB24, QvBayerRGGB16ToRGB24Planar, QvBayerRGGB16ToRGB32,
             QvBayerRGGB16ToRGB48, QvBayerRGGB16NormalizedToRGB16, QvBayerRGGB16NormalizedToRGB24,
             QvBayerRGGB16NormalizedToRGB24Planar, QvBayerRGGB16NormalizedToRGB32, QvBayerRGGB8ToRGB16,
             QvBayerRGGB8ToRGB24, QvBayerRGGB8ToRGB24Planar, QvBayerRGGB8ToRGB32>;

// The 16-bit word converters of one source identifier, in the order of the
// destinations RGB16, RGB24, RGB24 planar, RGB32, RGB48 (not normalized).
template <class Set>
std::unique_ptr<QvPixelConverter> MakeWord16(int column, const QvPixelTypeID& source, uint32_t shift) {
  // Each call makes a new converter that the caller owns, so every chain can have its own. The
  // numbering must stay in step with callers that count through the columns, as the 10-bit unit
  // does from 0 to 4.
  switch (column) {
    case 0:
      return std::make_unique<typename Set::Word16ToRGB16>(source, shift);
    case 1:
      return std::make_unique<typename Set::Word16ToRGB24>(source, shift);
    case 2:
      return std::make_unique<typename Set::Word16ToRGB24Planar>(source, shift);
    case 3:
      return std::make_unique<typename Set::Word16ToRGB32>(source, shift);
    // Any column outside 0 to 3 lands here, not just 4. This converter takes the normalized flag
    // where the others take the shift, so shift is unused in this case.
    default:
      return std::make_unique<typename Set::Word16ToRGB48>(source, false);
  }
}

}  // namespace bayer
