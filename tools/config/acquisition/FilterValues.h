#pragma once

// The gains and offsets of a colour filter, per channel red, green, blue:
// what the Acquisition page keeps beside its filter, and how they are read
// back from a filter's tables when none were kept. Plain value; any thread.

#include <array>
#include <cstdint>
#include <memory>

class QvRGBFilter;

namespace tavrel {

struct FilterValues {
  std::array<double, 3> gain{1.0, 1.0, 1.0};
  std::array<uint16_t, 3> offset{0, 0, 0};

  // From the 16-bit tables: offset = entry 0, gain = (entry 255 - entry 0)
  // / 255 (saturated tables read back less than was set).
  static FilterValues ReadBack(const QvRGBFilter& filter);
  // A new filter of `bitSize` bits holding these values.
  std::shared_ptr<QvRGBFilter> MakeFilter(uint32_t bitSize) const;
};

// The filter's bit size for a grabber pixel depth: held within 8..16.
uint32_t FilterBitSize(uint32_t pixelDepth);

}  // namespace tavrel
