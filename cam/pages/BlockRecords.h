#pragma once

// The per-block records of the timing and counting pages, one per block of
// the device in block order: filled from the device when a page is made and
// written back when it is applied. Plain values.

#include <cstdint>

struct PulseGeneratorRecord {
  uint16_t delay = 0;
  uint16_t width = 0;
  uint8_t granularity = 0;  // the device's value; shown plus one
  uint8_t periodic = 0;     // 0 or 1
  uint8_t triggerMode = 0;
};

struct RescalerRecord {
  uint8_t granularity = 0;
  uint8_t multiplicator = 0;
  uint16_t divider = 0;
  uint8_t input = 0;
  uint8_t backupEnabled = 0;  // 0 or 1
  uint8_t backupInput = 0;
  uint16_t backupWindow = 0;
};

struct DelayerRecord {
  uint16_t delay = 0;
  uint8_t reference = 0;
  uint8_t input = 0;
};

struct CounterRecord {
  uint8_t upEvent = 0;
  uint8_t downEvent = 0;
  uint8_t clearEvent = 0;
  uint8_t clearInput = 0;
  uint32_t compareValue = 0;
};
