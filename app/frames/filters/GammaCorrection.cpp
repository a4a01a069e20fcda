/*
 * Precomputes a gamma curve as 256 bytes per source, so that correcting a pixel costs one table
 * load. The table must be built before frames are mapped through it.
 */
#include "filters/GammaCorrection.h"

#include <algorithm>
#include <cmath>

#include "readout/FramesState.h"
#include "vb/VbNumbers.h"

namespace modGammaCorrection {

void BuildGammaTable(double& gamma, int32_t source) {
  if (source < 0 || source > 3) return;
  // The negated test also catches NaN, which fails every comparison.
  if (!(gamma > 0)) gamma = 1.0;
  const double e = 1.0 / gamma;
  auto& table = Readout().gaGammaTable[static_cast<size_t>(source)];
  for (int i = 0; i < 256; ++i) {
    // With gamma 2, entry 64 is 255 x sqrt(64 / 255) = 127.75, stored as 128.
    const double value = vb::Round(255.0 * std::pow(i / 255.0, e));
    table[static_cast<size_t>(i)] = static_cast<uint8_t>(std::clamp(value, 0.0, 255.0));
  }
}

}  // namespace modGammaCorrection

namespace modGammaCorrection {

void ApplyGammaTable(uint8_t* data, size_t size, const uint8_t* table) {
  size_t i = 0;
  // Eight at a time: the loads of the table do not wait for each other.
  for (; i + 8 <= size; i += 8) {
    const uint8_t a = table[data[i]], b = table[data[i + 1]], c = table[data[i + 2]], d = table[data[i + 3]];
    const uint8_t e = table[data[i + 4]], f = table[data[i + 5]], g = table[data[i + 6]], h = table[data[i + 7]];
    data[i] = a, data[i + 1] = b, data[i + 2] = c, data[i + 3] = d;
    data[i + 4] = e, data[i + 5] = f, data[i + 6] = g, data[i + 7] = h;
  }
  // The last 0 to 7 bytes: a size of 20 leaves 4.
  for (; i < size; ++i) data[i] = table[data[i]];
}

}  // namespace modGammaCorrection
