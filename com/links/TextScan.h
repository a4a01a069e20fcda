#pragma once

// Reading of number fields the way the C library's scanf conversions read
// them (%x, %u and their width-limited forms), without the undefined
// behaviour of out-of-range values: a number wraps modulo 2^32.

#include <cstdint>

namespace qvcom {

// Reads `count` numbers separated by `separator`, hexadecimal or decimal,
// each of at most `width` characters (0: no limit), as scanf("%x-%x-...")
// would. Returns how many fields were read before the first mismatch.
int ScanFields(const char* text, char separator, int count, bool hex, int width, uint32_t* out);

}  // namespace qvcom
