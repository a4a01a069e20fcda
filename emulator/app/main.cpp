// nvi-emulator: runs one emulated network video interface by hand.
//   nvi-emulator --address 127.0.0.N [--mac AA-BB-CC-DD-EE-FF] [--module M]
//                [--firmware MAJOR.MINOR] [--vendor V] [--channels N]
//                [--camera MODEL [--fault FAULT]... [--store FILE]] [--host-interrupt MS]
// Every data channel streams the synthetic pattern; with --camera an
// emulated camera sits behind UART 0 and sends its frames on data channel 0
// instead: as the camera does, only while it writes live or a host reads a
// frame out, so an idle camera sends none. "--fault live-at-connect" leaves
// it writing live, for a program that sends the camera no commands (the
// configuration tool). --host-interrupt raises a host PC interrupt every MS
// milliseconds (its words: a counter and the mask 0x00010000). --store keeps
// the camera's permanent store in FILE, so that the camera of a later run
// powers up with what ":pc" stored.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Clock.h"
#include "EmuCamera.h"
#include "EmuCameraModel.h"
#include "EmuCameraUart.h"
#include "EmuData.h"
#include "EmuDevice.h"
#include "EmuIo.h"  // I/O blocks model (look-up table, trigger FIFO)
#include "EmuSerial.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void OnSignal(int) { stopRequested = 1; }

int Usage() {
  std::fprintf(stderr,
               "usage: nvi-emulator --address 127.0.0.N [--mac AA-BB-CC-DD-EE-FF] [--module M]\n"
               "                    [--firmware MAJOR.MINOR] [--vendor V] [--channels N]\n"
               "                    [--camera MODEL [--fault FAULT]... [--store FILE]] [--host-interrupt MS]\n");
  return 2;
}

bool ParseMac(const char* text, uint8_t mac[6]) {
  unsigned v[6];
  char sep[5];
  if (std::sscanf(text, "%2x%c%2x%c%2x%c%2x%c%2x%c%2x", &v[0], &sep[0], &v[1], &sep[1], &v[2], &sep[2], &v[3], &sep[3],
                  &v[4], &sep[4], &v[5]) != 11)
    return false;
  for (int i = 0; i < 6; ++i) mac[i] = static_cast<uint8_t>(v[i]);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  nvi::EmuOptions options;
  options.address.clear();
  std::string cameraModel;
  std::vector<std::string> faults;
  std::string traceFile;
  std::string storeFile;
  unsigned long interruptMs = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (value == nullptr) return Usage();
    if (arg == "--address") {
      options.address = value;
    } else if (arg == "--mac") {
      if (!ParseMac(value, options.identity.mac)) return Usage();
    } else if (arg == "--module") {
      options.identity.moduleId = static_cast<uint8_t>(std::strtoul(value, nullptr, 0));
    } else if (arg == "--vendor") {
      options.identity.vendorId = static_cast<uint8_t>(std::strtoul(value, nullptr, 0));
    } else if (arg == "--channels") {
      options.identity.channelCount = static_cast<uint8_t>(std::strtoul(value, nullptr, 0));
    } else if (arg == "--firmware") {
      unsigned major = 0, minor = 0;
      if (std::sscanf(value, "%u.%u", &major, &minor) != 2) return Usage();
      options.identity.versionMajor = static_cast<uint8_t>(major);
      options.identity.versionMinor = static_cast<uint8_t>(minor);
    } else if (arg == "--camera") {
      cameraModel = value;
    } else if (arg == "--fault") {
      faults.push_back(value);
    } else if (arg == "--trace") {
      traceFile = value;
    } else if (arg == "--store") {
      storeFile = value;
    } else if (arg == "--host-interrupt") {
      interruptMs = std::strtoul(value, nullptr, 0);
      if (interruptMs == 0) return Usage();
    } else {
      return Usage();
    }
    ++i;
  }
  if (options.address.rfind("127.", 0) != 0) {
    std::fprintf(stderr, "nvi-emulator: the address must be a loopback address 127.x.y.z\n");
    return 2;
  }
  const nvi::EmuCameraRow* cameraRow = nullptr;
  if (!cameraModel.empty() && !(cameraRow = nvi::EmuCameraModel::Find(cameraModel))) {
    std::fprintf(stderr, "nvi-emulator: no camera model \"%s\"\n", cameraModel.c_str());
    return 2;
  }
  if ((!faults.empty() || !traceFile.empty() || !storeFile.empty()) && !cameraRow) return Usage();
  nvi::EmuDevice device(options);
  nvi::EmuIo io(device);  // I/O blocks: attached before Start
  std::string error;
  // The camera: behind UART 0, its frames on data channel 0. Everything is
  // in place before the device answers its first command, so that a host
  // which sees the device never talks to a UART without its camera.
  std::unique_ptr<nvi::EmuSerial> serial;
  std::vector<std::unique_ptr<nvi::EmuDataChannel>> channels;
  const unsigned channelCount = options.identity.channelCount == 0 ? 1 : options.identity.channelCount;
  for (unsigned n = 0; n < channelCount; ++n) {
    channels.push_back(std::make_unique<nvi::EmuDataChannel>(device, static_cast<uint16_t>(n)));
  }
  std::shared_ptr<nvi::EmuCamera> camera;
  if (cameraRow) {
    camera = std::make_shared<nvi::EmuCamera>(
        *cameraRow, std::make_shared<nvi::EmuCameraClock>(nvi::EmuCameraClock::Kind::STEADY));
    if (!storeFile.empty() && !camera->SetStoreFile(storeFile, &error)) {
      std::fprintf(stderr, "nvi-emulator: %s\n", error.c_str());
      return 2;
    }
    for (const std::string& fault : faults) {
      if (!camera->ApplyFault(fault, &error)) {
        std::fprintf(stderr, "nvi-emulator: %s\n", error.c_str());
        return 2;
      }
    }
    serial = std::make_unique<nvi::EmuSerial>(device);
    nvi::EmuCameraUart::Attach(*serial, camera, channels[0].get());
  }
  const auto stopChannels = [&channels] {
    for (auto& channel : channels) channel->Stop();
  };
  for (auto& channel : channels) {
    if (!channel->Start(&error)) {
      std::fprintf(stderr, "nvi-emulator: %s\n", error.c_str());
      stopChannels();
      return 1;
    }
  }
  if (!device.Start(&error)) {
    std::fprintf(stderr, "nvi-emulator: %s\n", error.c_str());
    stopChannels();
    return 1;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::printf("nvi-emulator: device on %s (ports 20200, 20201), %u data channel%s%s%s; Ctrl-C ends it\n",
              options.address.c_str(), channelCount, channelCount == 1 ? "" : "s", cameraRow ? ", camera " : "",
              cameraRow ? cameraRow->name.c_str() : "");
  std::fflush(stdout);
  if (camera) {
    // The control lines; the thread ends with the process.
    std::thread([camera] {
      std::string line;
      while (std::getline(std::cin, line)) {
        std::string answer;
        if (line.rfind("fault ", 0) == 0) {
          std::string why;
          answer = camera->ApplyFault(line.substr(6), &why) ? "ok" : "error " + why;
        } else if (!line.empty()) {
          answer = "error unknown command";
        }
        if (!answer.empty()) {
          std::printf("%s\n", answer.c_str());
          std::fflush(stdout);
        }
      }
    }).detach();
  }
  uint32_t interrupts = 0;
  unsigned long sinceInterrupt = 0;
  while (!stopRequested) {
    qv::platform::SleepMilliseconds(interruptMs != 0 && interruptMs < 100 ? interruptMs : 100);
    if (interruptMs == 0) continue;
    sinceInterrupt += interruptMs < 100 ? interruptMs : 100;
    if (sinceInterrupt < interruptMs) continue;
    sinceInterrupt = 0;
    device.RaiseInterruptWords(0x10000, {++interrupts, 0x00010000});
  }
  stopChannels();
  device.Stop();
  if (camera && !traceFile.empty()) {
    std::ofstream out(traceFile, std::ios::trunc);
    for (const nvi::EmuCameraTraceEntry& entry : camera->Trace()) {
      out << entry.time / 1000000 << "\t" << entry.text << "\t" << entry.reply << "\n";
    }
  }
  std::fflush(stdout);
  // The control thread may still wait on standard input.
  std::_Exit(0);
}
