#pragma once

// The row kernels that more than one library of the project runs: the
// bilinear interpolation of the interior columns of an 8-bit mosaic line
// (missing colours the floors of the means of the two or four nearest
// samples of that colour), as the demosaicing converters, the Bayer filter
// library and the picture's Bilinear method all have it. The widest row the
// processor has (AVX-512, AVX2; BayerRowsAvx2.h, BayerRowsAvx512.h), the
// columns it leaves by plain loops that the compiler vectorises. No state.

#include <cstddef>
#include <cstdint>

namespace bayer_rows {

// Blue, green, red bytes a pixel; or blue, green, red, 0.
enum class Pixels { BGR24, BGR0 };

// Columns 0 .. count - 1 of one line: s, u and d point at column 0 of the
// line and of the lines above and below (columns -1 and count are read), out
// at column 0's pixel. firstGreen: column 0 is a green site; lineRed: the
// line's other colour is red.
void Bilinear8(Pixels pixels, const uint8_t* s, const uint8_t* u, const uint8_t* d, std::ptrdiff_t count,
               bool firstGreen, bool lineRed, uint8_t* out);

}  // namespace bayer_rows
