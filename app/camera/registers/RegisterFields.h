#pragma once

#include <array>
#include <cstdint>

// The settings that type 6 and 7 cameras keep in their sixteen 32-bit
// registers, packed into and unpacked from the application's copy of them
// (gaVymarRegisters, with a flag per register in gaVymarRegisterChanged).
// User-interface thread only.
namespace CamControl {

enum RegisterFieldMode : int32_t {
  FIELD_CLEAR_FLAGS = 0,
  FIELD_ENCODE = 1,
  FIELD_DECODE = 2,
};

// Fields 0 to 16: 0 image-trigger rows (value 1 start, value 2 count; in
// pairs on type 7), 1 image-trigger columns (in glngColumnUnit), 2
// threshold, 3 release condition number, 4 image trigger active, 5 trigger
// line visible, 6 IRIG-B, 7 external trigger disabled, 8 trigger edge, 9
// register 11 bit 30, 10 sync-in enabled, 11 fixed-pattern-noise correction,
// 12 a 10-bit value, 13 sync-in edge, 14 ARM active edge (inverted), 15 ARM
// output, 16 fixed-pattern-noise multiplier (signed 8 bits).
// Mode 0 clears every flag; mode 1 encodes the value(s) and flags the
// registers touched; mode 2 decodes into value1 (fields 0 and 1 also
// value2). Fields 9 and 12 only encode. Other modes and fields do nothing.
// Returns 0.
int32_t AccessRegisterField(int32_t lngMode, int32_t lngField, int32_t& lngValue1, int32_t& lngValue2,
                            std::array<int32_t, 16>& alngRegister, std::array<int16_t, 16>& abolRegisterFlag,
                            int32_t lngCameraType);

// The same on gaVymarRegisters and gaVymarRegisterChanged for the connected
// camera type.
int32_t AccessRegisterField(int32_t lngMode, int32_t lngField, int32_t& lngValue1, int32_t& lngValue2);

}  // namespace CamControl
