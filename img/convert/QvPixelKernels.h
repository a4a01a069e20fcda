#pragma once

// The line loops of the conversions that run on every displayed frame and
// have no table to apply: plain loops over bytes, compiled for the vector
// units of the processor where it has them (several versions of each, the
// one that fits chosen at load). They keep no state and take no lock.

#include <cstddef>
#include <cstdint>

namespace qv_kernels {

// n pixels of three bytes red, green, blue to four bytes blue, green, red, 0.
void Rgb24ToBgr0(const unsigned char* source, unsigned char* destination, size_t n);

// n grey bytes to four bytes each, all four the grey value.
void GreyToQuad(const unsigned char* source, unsigned char* destination, size_t n);

}  // namespace qv_kernels
