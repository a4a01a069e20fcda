#pragma once

// What the grab benchmarks share about the emulated interfaces they read
// from: an interface for their child process, streaming the emulator's grey
// 8 pattern, and the check that a copied frame is that pattern.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "EmuData.h"
#include "EmuDevice.h"
#include "EmuDiscovery.h"
#include "EmuSerial.h"

// One emulated interface at `address` (MAC ending in `macLast`): its grabber
// registers at width x height, its discovery on `bootpPort`, its image
// channel and, when asked for, its UART. A part that does not start ends the
// process with 2 (it runs in the benchmark's child). One thread.
struct EmulatedInterface {
  EmulatedInterface(const char* address, uint8_t macLast, uint32_t width, uint32_t height, uint16_t bootpPort,
                    bool withSerial)
      : device(Options(address, macLast)) {
    std::string error;
    if (!device.Start(&error)) Die(error);
    device.SetPowerUpRegister(0x0C, width * height);
    device.SetPowerUpRegister(0x10, width);
    device.SetPowerUpRegister(0x14, height);
    discovery = std::make_unique<nvi::EmuDiscovery>(device, bootpPort);
    if (!discovery->Start(&error)) Die(error);
    channel = std::make_unique<nvi::EmuDataChannel>(device);
    if (!channel->Start(&error)) Die(error);
    if (withSerial) serial = std::make_unique<nvi::EmuSerial>(device);
  }
  ~EmulatedInterface() {
    serial.reset();
    channel->Stop();
    device.Stop();
  }
  static nvi::EmuOptions Options(const char* address, uint8_t macLast) {
    nvi::EmuOptions options;
    options.address = address;
    options.identity.mac[5] = macLast;
    options.interruptRepeatMs = 50;
    return options;
  }
  [[noreturn]] static void Die(const std::string& error) {
    std::fprintf(stderr, "emulator: %s\n", error.c_str());
    std::_Exit(2);
  }
  nvi::EmuDevice device;
  std::unique_ptr<nvi::EmuDiscovery> discovery;
  std::unique_ptr<nvi::EmuDataChannel> channel;
  std::unique_ptr<nvi::EmuSerial> serial;
};

// Whether each copied frame is the emulator's pattern of one of the next
// images after the last one matched (every 4099th byte and the last).
struct PatternFrameCheck {
  uint32_t lastId = 0;
  bool Check(const std::vector<uint8_t>& frame) {
    for (uint32_t id = lastId + 1; id < lastId + 64; ++id) {
      bool same = true;
      for (uint32_t offset = 0; same && offset < frame.size(); offset += 4099)
        same = frame[offset] == nvi::EmuDataChannel::PatternByte(id, offset);
      if (same && frame.back() == nvi::EmuDataChannel::PatternByte(id, static_cast<uint32_t>(frame.size() - 1))) {
        lastId = id;
        return true;
      }
    }
    return false;
  }
};
