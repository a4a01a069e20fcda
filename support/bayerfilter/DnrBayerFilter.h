#pragma once

#include <cstdint>

#include "QvExport.h"

// Bayer mosaic (one byte per pixel) to 32-bit colour (bytes blue, green, red,
// 0 per pixel), for the picture control's white balance.
//
// pattern: the colours of the top-left 2 x 2 cell, first row then second row:
//   0: green, blue / red, green      1: blue, green / green, red
//   2: red, green / green, blue      3: green, red / blue, green
// mode 0: fast, one colour per 2 x 2 cell written to its four pixels.
// mode other: bilinear interpolation of every pixel that has all eight
//   neighbours; the first and last row and column keep what they held.
// Frames of odd width or height: the last row or column that lacks its cell
// (fast) or its neighbours (bilinear) is left as it was.
// Result: 0; -1 source or destination missing; -2 pattern outside 0..3.
extern "C" QV_EXPORT int32_t BayerToRGB(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height,
                                        int32_t pattern, int32_t mode);

// Six colour correction values; stored only, no conversion uses them. Gives 0.
extern "C" QV_EXPORT int32_t SetColorCorrection(int32_t c0, int32_t c1, int32_t c2, int32_t c3, int32_t c4, int32_t c5);

// Look-up tables of 256 bytes for red, green and blue, at tables,
// tables + distance and tables + 2 x distance. The caller keeps them alive;
// every computed channel value v becomes its table's entry v from now on.
// Result: 0; -1 when tables is missing (the tables in use stay).
extern "C" QV_EXPORT int32_t SetLUT(const uint8_t* tables, int32_t distance);
