/*
 * Recurses on the leading digits and appends the last three: "1,234" plus ",567".
 */
#include "FormatThousands.h"

#include <cstdio>

std::string FormatThousands(uint32_t value) {
  if (value < 1000) return std::to_string(value);
  char group[8];
  std::snprintf(group, sizeof group, ",%03u", static_cast<unsigned>(value % 1000));
  return FormatThousands(value / 1000) + group;
}
