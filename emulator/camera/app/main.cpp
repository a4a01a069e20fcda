// camera-emulator: runs one emulated camera behind a pseudo-terminal, for a
// host that opens the printed slave path as its COM port (19200,8,N,1).
//   camera-emulator --model MODEL --pty [--fault FAULT]... [--store FILE]
// The first line on standard output is the slave path. --store keeps the
// camera's permanent store in FILE across runs.

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "EmuCamera.h"
#include "EmuCameraModel.h"
#include "EmuCameraPty.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void OnSignal(int) { stopRequested = 1; }

int Usage() {
  std::string models;
  for (const nvi::EmuCameraRow& row : nvi::EmuCameraModel::Rows()) models += " " + row.name;
  std::fprintf(stderr,
               "usage: camera-emulator --model MODEL --pty [--fault FAULT]... [--store FILE]\nmodels:%s\nfaults: %s\n",
               models.c_str(), nvi::EmuCamera::FaultHelp().c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string model;
  bool pty = false;
  std::vector<std::string> faults;
  std::string storeFile;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--pty") {
      pty = true;
      continue;
    }
    if (i + 1 >= argc) return Usage();
    if (arg == "--model")
      model = argv[++i];
    else if (arg == "--fault")
      faults.push_back(argv[++i]);
    else if (arg == "--store")
      storeFile = argv[++i];
    else
      return Usage();
  }
  const nvi::EmuCameraRow* row = nvi::EmuCameraModel::Find(model);
  if (!row || !pty) return Usage();
  auto camera = std::make_shared<nvi::EmuCamera>(
      *row, std::make_shared<nvi::EmuCameraClock>(nvi::EmuCameraClock::Kind::STEADY));
  std::string error;
  if (!storeFile.empty() && !camera->SetStoreFile(storeFile, &error)) {
    std::fprintf(stderr, "camera-emulator: %s\n", error.c_str());
    return 2;
  }
  for (const std::string& fault : faults) {
    if (!camera->ApplyFault(fault, &error)) {
      std::fprintf(stderr, "camera-emulator: %s\n", error.c_str());
      return 2;
    }
  }
  nvi::EmuCameraPty line(camera);
  if (!line.Start(&error)) {
    std::fprintf(stderr, "camera-emulator: %s\n", error.c_str());
    return 1;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::printf("%s\n", line.SlavePath().c_str());
  std::fflush(stdout);
  std::fprintf(stderr, "camera-emulator: model %s on %s; Ctrl-C ends it\n", row->name.c_str(),
               line.SlavePath().c_str());
  while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  line.Stop();
  return 0;
}
