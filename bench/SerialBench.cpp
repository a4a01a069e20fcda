// bench_serial: how fast bytes travel through the device's serial ports when
// the device is the emulated interface on a loopback address (no line speed
// is modelled, so the figures are the host's cost per byte: one register
// write per UART byte, and one register read per poll when polling).
//   bench_serial [bytes]   (default 2000)
// There is no other implementation on this machine to compare with; the
// figures compare the three ways with each other.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "EmuDevice.h"
#include "EmuSerial.h"
#include "QvConfig.h"
#include "QvDevice.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Setup {
  Setup(const char* address, bool interrupts) {
    nvi::EmuOptions options;
    options.address = address;
    options.interruptPort = interrupts;
    emulator = std::make_unique<nvi::EmuDevice>(options);
    std::string error;
    if (!emulator->Start(&error)) {
      std::fprintf(stderr, "emulator: %s\n", error.c_str());
      std::exit(1);
    }
    serial = std::make_unique<nvi::EmuSerial>(*emulator);
    peer = std::make_shared<nvi::EmuScriptedPeer>();
    peer->SetEcho(true);
    serial->AttachPeer(0, peer);
    config.AddDevice();
    config.SetAddress((std::string("[") + address + "]").c_str());
    config.SetAnswerTimeOut(200);
    device.reset(new QvDevice());
    if (device->Connect(config, QvDevice::FLAG_COMMAND_ONLY) != 0) {
      std::fprintf(stderr, "connect failed\n");
      std::exit(1);
    }
  }
  ~Setup() {
    device.reset();
    serial.reset();
    emulator.reset();
  }
  std::unique_ptr<nvi::EmuDevice> emulator;
  std::unique_ptr<nvi::EmuSerial> serial;
  std::shared_ptr<nvi::EmuScriptedPeer> peer;
  QvConfig config;
  std::unique_ptr<QvDevice> device;
};

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

void UartEcho(const char* name, const char* address, bool interrupts, unsigned bytes) {
  Setup s(address, interrupts);
  std::vector<uint8_t> out(bytes), in(bytes);
  for (unsigned i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(i);
  const auto start = Clock::now();
  // In pieces of 16 bytes, as a camera command and its answer would go.
  for (unsigned at = 0; at < bytes; at += 16) {
    const unsigned n = std::min(16u, bytes - at);
    unsigned got = n;
    if (s.device->SendCommand(QvDevice::PORT_SERIAL_0, out.data() + at, n, 0) != 0 ||
        s.device->ReceiveAnswer(QvDevice::PORT_SERIAL_0, in.data() + at, &got, 0) != 0) {
      std::fprintf(stderr, "%s: transfer failed at byte %u\n", name, at);
      return;
    }
  }
  const double t = Seconds(start);
  std::printf("%-28s %7u bytes  %8.3f s  %10.0f bytes/s  %s\n", name, bytes, t, bytes / t,
              in == out ? "echo intact" : "ECHO DIFFERS");
}

void UsrtSend(const char* address, unsigned bytes) {
  Setup s(address, true);
  std::vector<uint8_t> out(bytes, 0x5A);
  const int rounds = 20;
  const auto start = Clock::now();
  for (int r = 0; r < rounds; ++r)
    if (s.device->SendCommand(QvDevice::PORT_USRT_0, out.data(), bytes, 0) != 0) {
      std::fprintf(stderr, "usrt: transfer failed\n");
      return;
    }
  const double t = Seconds(start);
  std::printf("%-28s %7u bytes  %8.3f s  %10.0f bytes/s  (%d transfers)\n", "USRT chunks of 256", bytes * rounds, t,
              bytes * rounds / t, rounds);
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned bytes = argc > 1 ? static_cast<unsigned>(std::strtoul(argv[1], nullptr, 0)) : 2000;
  UartEcho("UART echo, interrupts", "127.0.49.1", true, bytes);
  UartEcho("UART echo, polling", "127.0.49.2", false, bytes);
  UsrtSend("127.0.49.3", 4096);
  return 0;
}
