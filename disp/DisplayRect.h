#pragma once

// A rectangle of the display layer (left, top, right, bottom; right and
// bottom exclusive), in screen or client coordinates as the user says. A
// plain value.

#include <cstdint>

struct DisplayRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  constexpr int32_t Width() const { return right - left; }
  constexpr int32_t Height() const { return bottom - top; }
  constexpr bool IsAllZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  constexpr bool operator==(const DisplayRect& other) const = default;
};
