#pragma once

// What the factory holds, in its order (identifiers, then pairs by source and
// destination). For the library's own checks; not exported.

#include <cstdint>
#include <utility>
#include <vector>

std::vector<uint32_t> QvRegisteredPixelTypes();
std::vector<std::pair<uint32_t, uint32_t>> QvRegisteredConverterPairs();
