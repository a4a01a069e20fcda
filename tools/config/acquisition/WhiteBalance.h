#pragma once

// The white-balance analysis of the colour adjustment dialog: the mean red,
// green and blue of a 24-bit RGB frame, the gains that raise every channel
// to the brightest one's mean, and the result text. A channel whose mean is
// 0 keeps gain 1. Widget-free; any thread.

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

namespace tavrel {

struct WhiteBalance {
  std::array<double, 3> mean{0, 0, 0};  // red, green, blue
  std::array<double, 3> gain{1, 1, 1};

  // From `pixels` pixels of three bytes each (red, green, blue).
  static WhiteBalance Analyze(const uint8_t* rgb, size_t pixels);
  static WhiteBalance FromMeans(const std::array<double, 3>& means);
  // "Mean RGB value = (100, 200, 50),\nSuggested RGB gain = (2.000, 1.000, 4.000)"
  QString Text() const;
};

}  // namespace tavrel
