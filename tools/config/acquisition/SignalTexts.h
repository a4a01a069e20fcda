#pragma once

// The signal generator's read-back texts: the delay and width times and the
// time unit of pulse generator 0 from its device values (granularity g makes
// a unit of (g + 1) x 30 ns). Widget-free; any thread.

#include <QString>
#include <cstdint>

namespace tavrel {

struct SignalTexts {
  QString delay;        // "30,000 nanoseconds"
  QString width;        // "30 nanoseconds"
  QString granularity;  // "Number of PCI clock cycles (30 ns) = 30 ns"
};

SignalTexts MakeSignalTexts(uint16_t delay, uint16_t width, uint8_t granularity);

}  // namespace tavrel
