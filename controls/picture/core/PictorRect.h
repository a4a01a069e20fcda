#pragma once

#include <cstdint>

// A rectangle as the picture control passes them: left and top inclusive,
// right and bottom exclusive, in image pixels or window pixels as the user
// says. A plain value.
struct PictorRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool Contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
  friend bool operator==(const PictorRect&, const PictorRect&) = default;
};
