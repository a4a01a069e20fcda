#pragma once

// The time-out calculator's formulas: the first-packet, packet and request
// time-outs of a device entry from the image size S, the link type L, the
// longest request time T, the packet size P and, in line-scan mode, the lines
// N of one image. Plain function; any thread.

#include <cstdint>

namespace tavrel {

struct TimeoutInputs {
  uint32_t imageSize = 0;       // S, bytes
  int linkType = 0;             // L: 0 gigabit (100000000 B/s), anything else 10000000 B/s
  uint32_t maxRequestTime = 0;  // T, ms
  uint32_t packetSize = 0;      // P, bytes
  bool lineScan = false;
  uint32_t lines = 1;  // N
};

struct TimeoutResults {
  uint32_t firstPacket = 0;
  uint32_t packet = 0;
  uint32_t request = 0;
};

// Real divisions in double, truncated toward zero. While an input would
// divide by zero (a packet size of 0, or more lines than image bytes in
// line-scan mode) every result is 0; a first-packet time below 0 gives 0; a
// result beyond 32 bits is held at 4294967295.
TimeoutResults ComputeTimeouts(const TimeoutInputs& in);

}  // namespace tavrel
