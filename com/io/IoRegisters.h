#pragma once

// Register addresses and register words of the device's I/O and timing
// blocks: pulse generators, GPIO, function select, look-up table, input
// assignments, debouncers, rescalers, delayers, counters, the timestamp
// counter and its trigger FIFO. The device operations check their arguments
// and then write or read these words; the packing lives here.

#include <cstdint>

namespace IoRegisters {

// Pulse generators 0 to 3.
inline constexpr uint32_t REG_PULSE_TIMING[4] = {0x20, 0x28, 0x80, 0x88};
inline constexpr uint32_t REG_PULSE_CONTROL[4] = {0x24, 0x2C, 0x84, 0x8C};
inline constexpr uint32_t REG_GPIO = 0x64;
inline constexpr uint32_t REG_GPIO_FUNCTION = 0x70;
inline constexpr uint32_t REG_GPIO_LUT = 0x74;
inline constexpr uint32_t REG_GPIO_CONFIG = 0x78;
inline constexpr uint32_t REG_DEBOUNCE_0_1 = 0x94;
inline constexpr uint32_t REG_DEBOUNCE_2_3 = 0xCC;
inline constexpr uint32_t REG_DELAYER = 0x90;
inline constexpr uint32_t REG_RESCALER_SETUP = 0xC0;
inline constexpr uint32_t REG_RESCALER_BACKUP = 0xC4;
inline constexpr uint32_t REG_RESCALER_PERIOD = 0xC8;
inline constexpr uint32_t REG_COUNTER_SETUP = 0xD0;
inline constexpr uint32_t REG_COUNTER_COMPARE = 0xD4;
inline constexpr uint32_t REG_COUNTER_VALUE = 0xD8;
inline constexpr uint32_t REG_TIMESTAMP_SETUP = 0xDC;
inline constexpr uint32_t REG_TIMESTAMP_SET_VALUE = 0xE0;
inline constexpr uint32_t REG_TIMESTAMP_VALUE = 0xE4;
inline constexpr uint32_t REG_TIMESTAMP_TRIGGER_FIFO = 0xE8;
inline constexpr uint32_t REG_TIMESTAMP_TRIGGER_VALUE = 0xEC;

// Trigger FIFO status bits (read) and the word that empties it (write).
inline constexpr uint32_t FIFO_COUNTER_BIT = 0x1;
inline constexpr uint32_t FIFO_EMPTY_BIT = 0x2;
inline constexpr uint32_t FIFO_FULL_BIT = 0x4;
inline constexpr uint32_t FIFO_CLEAR = 8;

// The flags word of the trigger FIFO writes: a bit the command link ignores.
inline constexpr uint32_t TRIGGER_WRITE_FLAGS = 1;

// ---- pulse generators ----
constexpr uint32_t PulseTiming(uint16_t delay, uint16_t width) { return uint32_t{width} << 16 | delay; }
constexpr uint32_t PulseControl(uint8_t granularity, bool periodic, uint8_t triggerMode) {
  return (uint32_t{triggerMode} & 7) << 18 | uint32_t{periodic} << 16 | granularity;
}

// ---- GPIO ----
constexpr uint32_t GpioWord(uint16_t high, uint16_t low) { return uint32_t{high} << 16 | low; }

// Assignment n (0 to 15): its low two bits at 2n, its high two at 16 + 2n.
constexpr uint32_t GpioConfig(const uint8_t (&assignments)[8]) {
  uint32_t word = 0;
  for (uint32_t n = 0; n < 8; ++n) {
    word |= (uint32_t{assignments[n]} & 3) << (2 * n) | (uint32_t{assignments[n]} >> 2 & 3) << (16 + 2 * n);
  }
  return word;
}
constexpr uint8_t GpioConfigAssignment(uint32_t word, uint32_t n) {
  return static_cast<uint8_t>((word >> (16 + 2 * n) & 3) * 4 + (word >> (2 * n) & 3));
}

// Selector n (0 to 3) in bits 2n to 2n + 1.
constexpr uint32_t GpioFunction(const uint8_t (&selectors)[16]) {
  uint32_t word = 0;
  for (uint32_t n = 0; n < 16; ++n) word |= (uint32_t{selectors[n]} & 3) << (2 * n);
  return word;
}
constexpr uint8_t GpioFunctionSelector(uint32_t word, uint32_t n) { return static_cast<uint8_t>(word >> (2 * n) & 3); }

// One look-up-table entry: outputs q0-q15 in bits 0-15, the index in 16-23,
// q16 and q17 in 26-27, bit 29 on the last entry (index 255), bit 31 always.
constexpr uint32_t LutEntryWord(uint8_t index, uint32_t outputs) {
  return 0x80000000u | (index == 255 ? 0x20000000u : 0u) | (outputs >> 16 & 3) << 26 | uint32_t{index} << 16 |
         (outputs & 0xFFFF);
}

constexpr uint32_t DebounceWord(uint16_t first, uint16_t second) { return uint32_t{second} << 16 | first; }

// ---- rescalers ----
constexpr uint32_t RescalerSetup(uint16_t divider, uint8_t multiplicator, uint8_t granularity, uint8_t input) {
  return uint32_t{divider} << 16 | (uint32_t{multiplicator} & 3) << 8 | (uint32_t{granularity} & 3) << 5 |
         (uint32_t{input} & 7);
}
constexpr uint32_t RescalerBackup(uint16_t window, uint8_t backupInput, bool backupEnabled) {
  return (uint32_t{window} & 0xFFF) << 16 | (uint32_t{backupInput} & 3) << 4 | uint32_t{backupEnabled};
}

// Divider limit of a rescaler size kind: 4095, 65535, or 0 for another kind.
constexpr uint32_t RescalerSize(uint16_t sizeKind) { return sizeKind == 0 ? 4095 : sizeKind == 1 ? 65535 : 0; }

// Clock cycles per period unit of granularity codes 0 to 3, and the factors of
// multiplication codes 0 to 2 (code 3 has none: 0).
constexpr uint32_t RescalerGranularityCycles(uint32_t code) {
  constexpr uint32_t cycles[4] = {1, 4, 16, 256};
  return cycles[code & 3];
}
constexpr uint32_t RescalerFactor(uint32_t code) {
  constexpr uint32_t factors[4] = {256, 16, 4096, 0};
  return factors[code & 3];
}

// Outcome of the rescaler arithmetic; `code` 0 is success, else the message
// goes with it.
struct RescalerResult {
  uint32_t code = 0;
  const char* message = nullptr;
};

// The input frequency in Hz from the setup word (0xC0) and the measured
// period (0xC8) of a rescaler whose divider limit is `size`.
RescalerResult RescalerInputFrequency(uint32_t setup, uint32_t count, uint32_t size, double& frequency);

// The granularity code for a measured input frequency: finer for a faster
// input, by the thresholds of the size kind.
uint8_t RescalerGranularityFor(double inputFrequency, uint16_t sizeKind);

// The wanted output period in clock cycles for `frequency` Hz; false when the
// frequency is not above 0 or its period does not fit 32 bits.
bool RescalerTargetCycles(double frequency, uint32_t& cycles);

// The multiplication code and divider that bring the output period nearest
// `cycles`, for the granularity code `granularity` and the measured period
// `measured`; the smaller code wins a tie. False when no code gives a usable
// divider.
bool RescalerBestFactor(uint32_t cycles, uint8_t granularity, uint32_t measured, uint32_t size, uint8_t& multiplicator,
                        uint16_t& divider);

// ---- delayers, counters, timestamps ----
constexpr uint32_t DelayerWord(uint16_t delay, uint8_t reference, uint8_t input) {
  return uint32_t{delay} << 16 | (uint32_t{reference} & 7) << 4 | (uint32_t{input} & 7);
}
constexpr uint32_t CounterWord(uint8_t upEvent, uint8_t downEvent, uint8_t clearEvent, uint8_t clearInput) {
  return uint32_t{clearInput} << 16 | uint32_t{clearEvent} << 8 | uint32_t{downEvent} << 4 | upEvent;
}
constexpr uint32_t TimestampSetup(uint8_t granularity, uint8_t setMode, uint8_t setInput, uint8_t clearMode,
                                  uint8_t clearInput, uint8_t counterSelect) {
  return uint32_t{granularity} | uint32_t{setMode} << 3 | uint32_t{setInput} << 6 | uint32_t{clearMode} << 10 |
         uint32_t{clearInput} << 13 | uint32_t{counterSelect} << 17;
}
constexpr uint32_t TriggerPush(uint16_t mask, uint8_t counter) { return (uint32_t{mask} & 15) << 8 | counter | 0x10; }

}  // namespace IoRegisters
