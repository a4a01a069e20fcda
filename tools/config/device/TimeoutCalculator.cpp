#include "TimeoutCalculator.h"

#include <cmath>

namespace tavrel {

namespace {

uint32_t Truncated(double value) {
  if (!(value > 0.0)) return 0;  // negative or not a number
  if (value >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(value);
}

}  // namespace

TimeoutResults ComputeTimeouts(const TimeoutInputs& in) {
  TimeoutResults out;
  const uint32_t lines = in.lines != 0 ? in.lines : 1;
  // The formulas have no result while they would divide by zero.
  if (in.packetSize == 0 || (in.lineScan && in.imageSize / lines == 0)) return out;
  const double rate = in.linkType == 0 ? 100000000.0 : 10000000.0;
  const double S = in.imageSize;
  const double T = in.maxRequestTime;
  out.firstPacket = Truncated(T - (S / rate) * 1000.0);
  const uint32_t packets = in.imageSize / in.packetSize + (in.imageSize % in.packetSize != 0 ? 1 : 0);
  uint32_t packet = packets != 0 ? Truncated(T / packets) : 0;
  if (in.lineScan) {
    const uint32_t lineBytes = in.imageSize / lines;
    packet = Truncated((static_cast<double>(in.packetSize) / lineBytes) * packet);
  }
  // Held at the largest value like the other results, not wrapped.
  if (in.linkType == 1) packet = packet > 0xFFFFFFFFu / 10 ? 0xFFFFFFFFu : packet * 10;
  if (packet < 20) packet = 20;
  out.packet = packet;
  out.request = in.maxRequestTime;
  return out;
}

}  // namespace tavrel
