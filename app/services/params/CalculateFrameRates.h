#pragma once

#include <cstdint>

namespace CalculateFrameRates {

// The value limited to lngMin .. lngMax; reversed bounds are first swapped
// in the caller's variables.
int32_t ClampLong(int32_t& lngMin, int32_t lngValue, int32_t& lngMax);

// ClampDouble and CalcFrameTiming: misc/SmallRoutines.h.

}  // namespace CalculateFrameRates
