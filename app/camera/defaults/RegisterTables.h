#pragma once

#include <cstdint>

// The amplifier register table (two sets of nine values in CamValueBlock,
// callers use indexes 1 to 8) and the register shadow gaRegisterShadow (the
// last value written to each camera register). An index outside a table
// raises VbError 9. User-interface thread only.
namespace CamControl {

// The connected camera type's default amplifier values into the first set
// (indexes 1 to 8; types 6 and 7 set 1 to 3 only).
void LoadRegisterDefaults();

// Op 0 stores value in the first set, op 2 in the second; ops 2 and 3
// return the second set's entry, every other op the first set's.
int16_t SetRegisterTable(int32_t op, int16_t index, int16_t value);

// Op 0 stores value for the register; every op returns its entry.
int16_t AccessRegisterShadow(int32_t op, int16_t registerNumber, int16_t value);

}  // namespace CamControl
