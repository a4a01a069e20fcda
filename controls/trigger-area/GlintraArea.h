#pragma once

#include <cstdint>

// The image-trigger area: Left, Top, Width, Height (sensor pixels),
// threshold (1..255), release condition in percent of the area's
// comparison segments.
struct GlintraArea {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 1000;
  int32_t height = 744;
  int32_t threshold = 0;
  int32_t release = 0;
};
