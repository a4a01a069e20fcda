/*
 * Models the GPIO, look-up table and trigger FIFO registers on top of the device's plain register
 * file. The hooks share ownership of the state, so they keep working after the EmuIo object is
 * gone. Writes go through State::Write, and trigger status reads are computed on the spot, while
 * the GPIO word is poked back into the register file after each change. Calls into the device are
 * made without holding the state mutex.
 */
#include "EmuIo.h"

namespace nvi {

EmuIo::EmuIo(EmuDevice& device, size_t fifoCapacity) : device_(&device), state_(std::make_shared<State>()) {
  state_->capacity = fifoCapacity;
  std::shared_ptr<State> state = state_;
  EmuDevice* dev = &device;
  device.OnRegisterWrite([state, dev](uint32_t address, uint32_t value) { state->Write(*dev, address, value); });
  device.OnRegisterRead([state](uint32_t address, uint32_t& value) {
    if (address != kRegTriggerFifo) return false;
    std::lock_guard<std::mutex> lock(state->mutex);
    value = state->FifoStatus();
    return true;
  });
  device.OnDeviceReset([state, dev] {
    uint32_t gpio = 0;
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      state->Reset();
      gpio = state->GpioWord();
    }
    dev->PokeRegister(kRegGpio, gpio);
  });
}

void EmuIo::State::Write(EmuDevice& device, uint32_t address, uint32_t value) {
  if (address == kRegGpio) {
    uint32_t gpio = 0;
    {
      std::lock_guard<std::mutex> lock(mutex);
      // Clearing comes last, so a bit named in both halves ends up cleared. Example: control
      // 0x0005 with value 0x00020001 becomes 0x0006.
      gpioControl = static_cast<uint16_t>((gpioControl | (value >> 16)) & ~value);
      gpio = GpioWord();
    }
    // The register file holds the written word until it is given the state.
    device.PokeRegister(kRegGpio, gpio);
  } else if (address == kRegGpioLut) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!(value & 0x80000000u)) return;  // not a load word
    // The first load word after a finished load restarts the count; older entries stay until
    // overwritten.
    if (lutComplete) {
      lutComplete = false;
      lutWritten = 0;
    }
    const uint32_t index = (value >> 16) & 0xFF;
    // Bits 26-27 become outputs 16-17. Example: 0x84051234 stores 0x11234 in entry 5.
    lut[index] = (value & 0xFFFF) | (((value >> 26) & 3) << 16);
    ++lutWritten;
    lutComplete = (value & 0x20000000u) != 0;
  } else if (address == kRegTriggerFifo) {
    // The value is taken at the push, so it must be in its register before the FIFO write.
    const uint32_t triggerValue = device.PeekRegister(kRegTriggerValue);
    std::lock_guard<std::mutex> lock(mutex);
    // Only the exact word 8 empties the FIFO; 0x18 is a push.
    if (value == 8) {
      fifo.clear();
    } else if (value & 0x10) {
      if (fifo.size() >= capacity) return;  // a full FIFO takes nothing
      Trigger trigger;
      trigger.mask = static_cast<uint16_t>((value >> 8) & 0xF);
      trigger.counter = static_cast<uint8_t>(value & 1);
      trigger.value = triggerValue;
      fifo.push_back(trigger);
      counter = trigger.counter;
    }
  }
}

uint32_t EmuIo::State::FifoStatus() const {
  return (counter & 1u) | (fifo.empty() ? 2u : 0u) | (fifo.size() >= capacity ? 4u : 0u);
}

// The caller holds the mutex. The input values stay, as only SetGpioInputs changes them.
void EmuIo::State::Reset() {
  gpioControl = 0;
  lut.fill(0);
  lutWritten = 0;
  lutComplete = false;
  fifo.clear();
  counter = 0;
}

uint32_t EmuIo::LutEntry(uint8_t index) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->lut[index];
}

size_t EmuIo::LutEntriesWritten() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->lutWritten;
}

bool EmuIo::LutComplete() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->lutComplete;
}

uint16_t EmuIo::GpioControlBits() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->gpioControl;
}

void EmuIo::SetGpioInputs(uint16_t inputs) {
  uint32_t gpio = 0;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->gpioInputs = inputs;
    gpio = state_->GpioWord();
  }
  device_->PokeRegister(kRegGpio, gpio);
}

std::vector<EmuIo::Trigger> EmuIo::Triggers() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->fifo;
}

bool EmuIo::FireTrigger() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (state_->fifo.empty()) return false;
  state_->fifo.erase(state_->fifo.begin());
  return true;
}

// Needs no lock: the capacity is set before the hooks are installed and stays fixed.
size_t EmuIo::FifoCapacity() const { return state_->capacity; }

}  // namespace nvi
