#include "filters/GammaCorrection.h"

#include <algorithm>
#include <cmath>

#include "readout/FramesState.h"
#include "vb/VbNumbers.h"

namespace modGammaCorrection {

void BuildGammaTable(double& gamma, int32_t source) {
  if (source < 0 || source > 3) return;
  if (!(gamma > 0)) gamma = 1.0;
  const double e = 1.0 / gamma;
  auto& table = Readout().gaGammaTable[static_cast<size_t>(source)];
  for (int i = 0; i < 256; ++i) {
    const double value = vb::Round(255.0 * std::pow(i / 255.0, e));
    table[static_cast<size_t>(i)] = static_cast<uint8_t>(std::clamp(value, 0.0, 255.0));
  }
}

}  // namespace modGammaCorrection
