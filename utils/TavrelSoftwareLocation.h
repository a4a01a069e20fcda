#pragma once

// The folder in which the software is installed: the value of the environment
// variable DRAVENOR_ROOT, copied unchanged (no separator added). Results: 0;
// 25 when the variable is not set (or empty); 4 when the value and its
// terminator do not fit into `size` characters. The buffer is left as it was
// on failure. A free function: its result is all it reports.

#include <cstdint>

#include "QvExport.h"

QV_EXPORT uint32_t TavrelSoftwareLocation(char* buffer, uint32_t size);
