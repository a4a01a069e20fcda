#pragma once

#include <cstddef>
#include <cstdint>

// The gamma look-up table of a frame source (gaGammaTable), applied to every
// pixel of a frame as it is taken into the program. State in FramesState;
// user-interface thread only.
namespace modGammaCorrection {

// Fills the table of `source` (0 to 3) for gamma g: entry i =
// round(255 (i / 255)^(1 / g)), halves to even. A g that is not above 0 (or
// not a number) becomes 1.0, in the caller's variable too.
void BuildGammaTable(double& gamma, int32_t source);

// Every byte of data[0 .. size) replaced by its entry of `table`.
void ApplyGammaTable(uint8_t* data, size_t size, const uint8_t* table);

}  // namespace modGammaCorrection
