#pragma once

// The hot part of the interpolation of 8-bit mosaics with identity tables:
// the columns of an interior line that have all eight neighbours, written as
// RGB24 or RGB32 pixels. Plain loops over bytes, compiled for the vector
// units of the processor where it has them (several versions of each, the
// one that fits chosen at load); the same values as the per-pixel walk.

#include <cstddef>
#include <cstdint>

#include "BayerPixels.h"

namespace bayer {

// Converts count columns (an even count) starting at the line position line,
// a column with both left and right neighbours; above and below point at the
// same column of the lines above and below, out at that column's pixel.
// firstGreen: the first column is a green site; lineRed: the line's other
// colour is red. output: RGB24 or RGB32.
void InteriorColumns8(const unsigned char* line, const unsigned char* above, const unsigned char* below,
                      std::ptrdiff_t count, bool firstGreen, bool lineRed, Output output, unsigned char* out);

// The explicit row kernels the functions above may start with, widest
// first; each is followed by the compiled loops for the columns it leaves.
// InteriorColumns8 and InteriorColumns16 take the widest the processor has.
enum class RowSet { Avx512, Avx2, Loops };
bool RowSetAvailable(RowSet set);
// The same with a chosen set (one the processor lacks runs as Loops).
void InteriorColumns8(RowSet set, const unsigned char* line, const unsigned char* above, const unsigned char* below,
                      std::ptrdiff_t count, bool firstGreen, bool lineRed, Output output, unsigned char* out);
void InteriorColumns16(RowSet set, const unsigned char* line, const unsigned char* above, const unsigned char* below,
                       std::ptrdiff_t count, bool firstGreen, bool lineRed, Output output, uint32_t shift,
                       unsigned char* out);

// The same compiled for the processor family's baseline only, whatever the
// processor: the reference that the tests hold the versions above to.
void InteriorColumns8Portable(const unsigned char* line, const unsigned char* above, const unsigned char* below,
                              std::ptrdiff_t count, bool firstGreen, bool lineRed, Output output, unsigned char* out);

// The same for 16-bit words (positions in samples, two bytes each) through
// the library's 16-bit identity filter: RGB48 words of the means, or RGB24 /
// RGB32 bytes of the means shifted right (low 8 bits kept); and its baseline
// version.
void InteriorColumns16(const unsigned char* line, const unsigned char* above, const unsigned char* below,
                       std::ptrdiff_t count, bool firstGreen, bool lineRed, Output output, uint32_t shift,
                       unsigned char* out);
void InteriorColumns16Portable(const unsigned char* line, const unsigned char* above, const unsigned char* below,
                               std::ptrdiff_t count, bool firstGreen, bool lineRed, Output output, uint32_t shift,
                               unsigned char* out);

}  // namespace bayer
