/*
 * Averages each colour channel of a frame, derives the gains that level them and formats both.
 */
#include "WhiteBalance.h"

#include <algorithm>
#include <cstdio>

namespace tavrel {

WhiteBalance WhiteBalance::Analyze(const uint8_t* rgb, size_t pixels) {
  std::array<double, 3> sums{0, 0, 0};
  for (size_t i = 0; i < pixels; ++i) {
    sums[0] += rgb[3 * i];
    sums[1] += rgb[3 * i + 1];
    sums[2] += rgb[3 * i + 2];
  }
  std::array<double, 3> means{0, 0, 0};
  // An empty frame keeps means of 0, which FromMeans turns into gains of 1.
  if (pixels != 0) {
    for (size_t c = 0; c < 3; ++c) means[c] = sums[c] / static_cast<double>(pixels);
  }
  return FromMeans(means);
}

WhiteBalance WhiteBalance::FromMeans(const std::array<double, 3>& means) {
  WhiteBalance result;
  result.mean = means;
  const double reference = *std::max_element(means.begin(), means.end());
  // Means of 100, 200 and 50 give a reference of 200 and gains of 2, 1 and 4.
  for (size_t c = 0; c < 3; ++c) result.gain[c] = means[c] > 0 ? reference / means[c] : 1.0;
  return result;
}

QString WhiteBalance::Text() const {
  char text[256];
  // The casts cut the fraction off: a mean of 127.9 prints as 127.
  std::snprintf(text, sizeof text, "Mean RGB value = (%u, %u, %u),\nSuggested RGB gain = (%3.3f, %3.3f, %3.3f)",
                static_cast<unsigned>(mean[0]), static_cast<unsigned>(mean[1]), static_cast<unsigned>(mean[2]), gain[0],
                gain[1], gain[2]);
  return QString::fromLatin1(text);
}

}  // namespace tavrel
