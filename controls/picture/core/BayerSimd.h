#pragma once

#include <cstdint>

// The interior rows of Bilinear and EdgeSensing sixteen pixels at a time
// (SSSE3), with the results of the plain loops of their files; false when
// the processor lacks the instructions (the caller then runs its loop).
// `from` ... `to` are the interior columns; pixels are blue, green, red, 0.
namespace bayer {

bool BilinearRowSimd(const uint8_t* up, const uint8_t* row, const uint8_t* down, int32_t from, int32_t to,
                     int greenParity, bool redRow, uint32_t* out, int32_t& done);
bool EdgeSensingRowSimd(const uint8_t* up2, const uint8_t* up, const uint8_t* row, const uint8_t* down,
                        const uint8_t* down2, int32_t from, int32_t to, int greenParity, bool redRow, uint32_t* out,
                        int32_t& done);

}  // namespace bayer
