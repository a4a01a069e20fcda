#pragma once

// The control's scale: twips, 15 to a pixel.

#include <cmath>

namespace glintra {

constexpr double kTwipsPerPixel = 15;

inline int Pixels(double twips) { return int(std::lround(twips / kTwipsPerPixel)); }
inline double Twips(double pixels) { return pixels * kTwipsPerPixel; }

}  // namespace glintra
