/*
 * Does the rescaler arithmetic: a measured period becomes an input frequency, which selects a
 * granularity, while a wanted frequency becomes clock cycles, for which a factor and divider are
 * searched. The functions share no state. Reference arguments are written only on success.
 */
#include "IoRegisters.h"

#include <cmath>

#include "QvResultCode.h"

namespace IoRegisters {

namespace {
constexpr double kClockCycleSeconds = 30.0;  // times 1e-9: the 30 ns system clock
const char* const kNoInput = "Input frequency to slow or no input assigned to rescaler.";
const char* const kTooSlow = "Input frequency too slow.";
}  // namespace

RescalerResult RescalerInputFrequency(uint32_t setup, uint32_t count, uint32_t size, double& frequency) {
  if (count == size) return {QV_RESULT_NOT_FOUND, kNoInput};
  const uint32_t divider = setup >> 16;
  const uint32_t factor = RescalerFactor(setup >> 8 & 3);
  if (factor != 0 && divider * count < factor) return {QV_RESULT_NOT_FOUND, kTooSlow};
  const uint32_t periodUnits = count & 0xFFFF;
  // A period of no units is no measurement; its "frequency" would be infinite.
  if (periodUnits == 0) return {QV_RESULT_NOT_FOUND, kNoInput};
  // A count of 1000 at granularity code 1 lasts 1000 * 30 * 4 ns = 120 us, so about 8333 Hz.
  const double period = periodUnits * kClockCycleSeconds * RescalerGranularityCycles(setup >> 5 & 3) * 1e-9;
  frequency = 1.0 / period;
  return {};
}

uint8_t RescalerGranularityFor(double inputFrequency, uint16_t sizeKind) {
  static constexpr double kThresholds[2][3] = {{509, 2035, 8138}, {32, 128, 509}};
  uint8_t granularity = 3;
  if (sizeKind > 1) return granularity;
  for (int k = 0; k < 3; ++k) {
    // The thresholds ascend, so the last one reached wins: 3000 Hz with size kind 0 sets 2, then
    // 1.
    if (kThresholds[sizeKind][k] <= inputFrequency) granularity = static_cast<uint8_t>(2 - k);
  }
  return granularity;
}

bool RescalerTargetCycles(double frequency, uint32_t& cycles) {
  // Written as a negation so that NaN is refused too.
  if (!(frequency > 0)) return false;
  const double nanoseconds = std::ceil((1.0 / frequency) * 1e9);
  if (!(nanoseconds < 4294967296.0)) return false;
  // 1000 Hz is 1000000 ns, giving 33333 + 1 = 33334 cycles.
  cycles = static_cast<uint32_t>(nanoseconds) / 30 + 1;
  return true;
}

bool RescalerBestFactor(uint32_t cycles, uint8_t granularity, uint32_t measured, uint32_t size, uint8_t& multiplicator,
                        uint16_t& divider) {
  // Unsigned 32-bit arithmetic throughout, with truncating division.
  const uint32_t g = RescalerGranularityCycles(granularity);
  uint32_t best = 0x0FFFFFFF;
  bool found = false;
  for (uint32_t m = 0; m < 3; ++m) {
    const uint32_t f = RescalerFactor(m);
    const uint32_t denominator = g * measured;
    if (denominator == 0) continue;
    // For 33334 cycles, g 1, measured 1000 and size 65535, code 0 gives divider 8533 and out
    // 33332, code 1 gives 533 and 33312, and code 2 exceeds the size, so code 0 wins.
    const uint32_t d = f * cycles / denominator;
    if (d == 0 || d >= size) continue;
    const uint32_t out = g * d * measured / f;
    if (out <= 1) continue;
    const uint32_t diff = out > cycles ? out - cycles : cycles - out;
    if (diff < best) {
      best = diff;
      multiplicator = static_cast<uint8_t>(m);
      divider = static_cast<uint16_t>(d);
      found = true;
    }
  }
  return found;
}

}  // namespace IoRegisters
