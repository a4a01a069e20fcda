/*
 * Limits a whole number to a range given in either order, leaving the caller's bounds sorted.
 */
#include "CalculateFrameRates.h"

#include <utility>

namespace CalculateFrameRates {

int32_t ClampLong(int32_t& lngMin, int32_t lngValue, int32_t& lngMax) {
  if (lngMin > lngMax) std::swap(lngMin, lngMax);
  if (lngValue < lngMin) return lngMin;
  if (lngValue > lngMax) return lngMax;
  return lngValue;
}

}  // namespace CalculateFrameRates
