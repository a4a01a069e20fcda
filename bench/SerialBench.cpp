// bench_serial: how fast bytes travel through the device's serial ports when
// the device is the emulated interface on a loopback address (no line speed
// is modelled, so the figures are the host's cost per byte: one register
// write per UART byte, and one register read per poll when polling).
//   bench_serial [bytes, default 2000] [rounds, default 3]
// There is no other implementation on this machine to compare with; the
// figures compare the three ways with each other, in interleaved rounds
// (the two UART echoes: interrupts / polling). Exit 1 when a transfer fails
// or an echo differs.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchHarness.h"
#include "EmuDevice.h"
#include "EmuSerial.h"
#include "QvConfig.h"
#include "QvDevice.h"

namespace {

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

// The UART echo: `bytes` in pieces of 16, as a camera command and its answer
// would go, each answer compared with what was sent.
bool UartEcho(const char* name, const char* address, bool interrupts, unsigned bytes, bench::Sample& sample) {
  Setup s(address, interrupts);
  std::vector<uint8_t> out(bytes), in(bytes);
  for (unsigned i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(i);
  const bench::Stopwatch watch;
  for (unsigned at = 0; at < bytes; at += 16) {
    const unsigned n = std::min(16u, bytes - at);
    unsigned got = n;
    if (s.device->SendCommand(QvDevice::PORT_SERIAL_0, out.data() + at, n, 0) != 0 ||
        s.device->ReceiveAnswer(QvDevice::PORT_SERIAL_0, in.data() + at, &got, 0) != 0) {
      std::fprintf(stderr, "%s: transfer failed at byte %u\n", name, at);
      return false;
    }
  }
  sample.Set("bytes/s", bytes / watch.Elapsed().wall);
  if (in != out) std::fprintf(stderr, "%s: the echo differs\n", name);
  return in == out;
}

// USRT transfers of `bytes`, 20 of them.
bool UsrtSend(const char* address, unsigned bytes, bench::Sample& sample) {
  Setup s(address, true);
  std::vector<uint8_t> out(bytes, 0x5A);
  const int transfers = 20;
  const bench::Stopwatch watch;
  for (int r = 0; r < transfers; ++r)
    if (s.device->SendCommand(QvDevice::PORT_USRT_0, out.data(), bytes, 0) != 0) {
      std::fprintf(stderr, "usrt: transfer failed\n");
      return false;
    }
  sample.Set("bytes/s", bytes * transfers / watch.Elapsed().wall);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned bytes = argc > 1 ? static_cast<unsigned>(std::strtoul(argv[1], nullptr, 0)) : 2000;
  const int rounds = bench::Argument(argc, argv, 2, 3);
  std::printf("UART echo of %u bytes in pieces of 16, USRT 20 transfers of 4096 bytes, %d rounds\n", bytes, rounds);
  bench::Rounds r(rounds);
  const size_t interrupts = r.Side("UART echo, interrupts", [&](bench::Sample& s) {
    return UartEcho("UART echo, interrupts", "127.0.49.1", true, bytes, s);
  });
  const size_t polling = r.Side("UART echo, polling", [&](bench::Sample& s) {
    return UartEcho("UART echo, polling", "127.0.49.2", false, bytes, s);
  });
  r.Side("USRT chunks of 256", [&](bench::Sample& s) { return UsrtSend("127.0.49.3", 4096, s); });
  if (!r.Go()) return 1;
  r.PrintSides();
  r.PrintRatio(interrupts, polling, "bytes/s");
  return 0;
}
