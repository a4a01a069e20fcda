#pragma once

// The I/O blocks of the emulated interface. Most of them are plain registers
// that the register file keeps as written (pulse generators, GPIO, function
// select, assignments, debouncers, rescalers, delayers, counters, timestamp
// counter). This model adds what is more than plain state:
// - the look-up table loaded one entry per write of register 0x74;
// - the timestamp trigger FIFO behind register 0xE8: a read gives bit 0 the
//   counter selection of the queued triggers, bit 1 empty, bit 2 full; a
//   write with bit 4 pushes a trigger (mask bits 8-11, counter bit 0, value
//   from register 0xEC), the value 8 empties the FIFO.
// - the GPIO register 0x64: a write sets the control bits of its high half
//   and clears those of its low half; the register then reads the control
//   bits in its high half and the input values a test set (SetGpioInputs) in
//   its low half. A device reset clears the control bits.
// Read-only measurements (rescaler period 0xC8, counter value 0xD8, running
// timestamp 0xE4) are whatever a test pokes into the register file.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "EmuDevice.h"

namespace nvi {

enum : uint32_t {
  kRegGpio = 0x64,
  kRegGpioLut = 0x74,
  kRegTriggerFifo = 0xE8,
  kRegTriggerValue = 0xEC,
};

class EmuIo {
 public:
  struct Trigger {
    uint16_t mask = 0;
    uint8_t counter = 0;
    uint32_t value = 0;
  };

  // Attaches the model to `device` (before Start); it stays attached for the
  // device's life, whatever happens to this object.
  explicit EmuIo(EmuDevice& device, size_t fifoCapacity = 16);

  // Entry i of the look-up table: outputs q0-q17 in bits 0-17.
  uint32_t LutEntry(uint8_t index) const;
  // Entries written since the last completed load, and whether the last
  // write carried the end bit.
  size_t LutEntriesWritten() const;
  bool LutComplete() const;

  // The GPIO control bits, and the input values the register reports.
  uint16_t GpioControlBits() const;
  void SetGpioInputs(uint16_t inputs);

  std::vector<Trigger> Triggers() const;
  // The device fires the oldest trigger (its timestamp was reached).
  bool FireTrigger();
  size_t FifoCapacity() const;

 private:
  struct State {
    mutable std::mutex mutex;
    uint16_t gpioControl = 0;
    uint16_t gpioInputs = 0;
    std::array<uint32_t, 256> lut{};
    size_t lutWritten = 0;
    bool lutComplete = false;
    std::vector<Trigger> fifo;
    size_t capacity = 16;
    uint8_t counter = 0;  // counter selection of the queued triggers

    void Write(EmuDevice& device, uint32_t address, uint32_t value);
    // The GPIO register as it reads now (called with the mutex held).
    uint32_t GpioWord() const { return uint32_t{gpioControl} << 16 | gpioInputs; }
    uint32_t FifoStatus() const;
    void Reset();
  };

  EmuDevice* device_;
  std::shared_ptr<State> state_;
};

}  // namespace nvi
