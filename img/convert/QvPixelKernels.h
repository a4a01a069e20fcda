#pragma once

// The line loops of the conversions that run on every displayed frame and
// have no table to apply: the shared pixel rows (img/bayer/rows/PixelRows.h:
// a plain loop, AVX2 and AVX-512 F, BW, VL rows, the widest the processor has
// chosen once by its feature bits) in the converters' layouts. Every set
// gives the same bytes. They keep no state and take no lock.

#include <cstddef>
#include <cstdint>

namespace qv_kernels {

enum class KernelSet { Plain = 0, Avx2 = 1, Avx512 = 2 };

// Whether this processor (and this build) runs a set; the widest it runs.
bool KernelSetAvailable(KernelSet set);
KernelSet BestKernelSet();

// Whether the lines of a frame whose destination is `frameBytes` long go
// out with streaming stores: from 4 MiB on (beyond what the caches of a
// core keep), where the stores then take no read of the lines they fill.
bool StreamFrame(size_t frameBytes);

// n pixels of three bytes red, green, blue to four bytes blue, green, red, 0;
// streamed where `stream` (the same bytes).
void Rgb24ToBgr0(const unsigned char* source, unsigned char* destination, size_t n, bool stream = false);

// n grey bytes to four bytes each, all four the grey value.
void GreyToQuad(const unsigned char* source, unsigned char* destination, size_t n, bool stream = false);

// The same with a set named (an unavailable one gives the plain loops).
void Rgb24ToBgr0(KernelSet set, const unsigned char* source, unsigned char* destination, size_t n,
                 bool stream = false);
void GreyToQuad(KernelSet set, const unsigned char* source, unsigned char* destination, size_t n,
                bool stream = false);

}  // namespace qv_kernels
