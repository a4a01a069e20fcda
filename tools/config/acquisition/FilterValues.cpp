/*
 * Converts between gains with offsets and a filter's tables. Reading back uses just the two end
 * entries: 100 at entry 0 and 25600 at entry 255 give offset 100 and gain 25500 / 255 = 100.
 */
#include "FilterValues.h"

#include "QvRGBFilter.h"

namespace tavrel {

FilterValues FilterValues::ReadBack(const QvRGBFilter& filter) {
  FilterValues values;
  const auto read = [&values](size_t i, uint16_t zero, uint16_t top) {
    values.offset[i] = zero;
    values.gain[i] = (static_cast<double>(top) - static_cast<double>(zero)) / 255.0;
  };
  read(0, filter.GetRedValue16(0), filter.GetRedValue16(255));
  read(1, filter.GetGreenValue16(0), filter.GetGreenValue16(255));
  read(2, filter.GetBlueValue16(0), filter.GetBlueValue16(255));
  return values;
}

std::shared_ptr<QvRGBFilter> FilterValues::MakeFilter(uint32_t bitSize) const {
  auto filter = std::make_shared<QvRGBFilter>(bitSize);
  filter->SetMultipliers(gain[0], gain[1], gain[2], offset[0], offset[1], offset[2]);
  return filter;
}

// A depth of 4 gives 8, 12 stays 12, and 24 gives 16.
uint32_t FilterBitSize(uint32_t pixelDepth) {
  if (pixelDepth < 8) return 8;
  if (pixelDepth > 16) return 16;
  return pixelDepth;
}

}  // namespace tavrel
