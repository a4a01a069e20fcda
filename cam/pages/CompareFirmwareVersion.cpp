/*
 * Turns each version into one number before comparing; equal byte pairs give identical doubles.
 */
#include "CompareFirmwareVersion.h"

int CompareFirmwareVersion(uint8_t major1, uint8_t minor1, uint8_t major2, uint8_t minor2) {
  const double first = major1 + minor1 / 1000.0;
  const double second = major2 + minor2 / 1000.0;
  if (first < second) return -1;
  if (first > second) return 1;
  return 0;
}
