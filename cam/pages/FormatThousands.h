#pragma once

// A number in groups of three digits separated by ",": 1234567 reads
// "1,234,567" (the leading group as "%u", the others as "%03u").

#include <cstdint>
#include <string>

#include "QvExport.h"

QV_EXPORT std::string FormatThousands(uint32_t value);
