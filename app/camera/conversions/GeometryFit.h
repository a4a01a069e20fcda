#pragma once

#include <cstdint>
#include <string>

// A sensor window fitted to the camera memory's granularity, and the
// binning suffix of the shown size. User-interface thread only.
namespace CamControl {

enum GeometryFitMode : int16_t {
  FIT_WIDTH = 0,           // the width searched in alignment steps, the height kept
  FIT_HEIGHT = 1,          // the height searched in height steps, the width kept
  FIT_HEIGHT_BY_LINE = 2,  // the height searched line by line
};

// Fits width x height (in steps; aligned, raised to the minimum and limited
// to the current size) so that their product is a multiple of the least
// common multiple of the width unit and `divisor`, searching by mode and
// taking the nearer of the fits below and above the input (the lower one on
// a tie). Returns 1, or 2 when no value in the range fits (the value then
// stays as aligned). A divisor or alignment unit below 1 fails the call
// (vb::VbError 5), as does a product beyond 32 bits (6).
int32_t FitImageGeometry(int16_t mode, int32_t& width, int32_t& height, int32_t divisor);

// " (X4)" for steps 2 x 2, " (X2)" for 2 x 1, else "".
std::string GetBinningSuffix(int32_t stepX, int32_t stepY);

}  // namespace CamControl
