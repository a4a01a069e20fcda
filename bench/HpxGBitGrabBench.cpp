// Grab benchmark of HpxGBit against the camera library's own grab loop.
//
// A child process runs two identical emulated interfaces (127.0.113.1 and
// 127.0.113.2, unpaced) that stream grey 8 frames of 640 x 480 (1440-byte
// packets) and of 1280 x 1024 (8128-byte packets). This process runs the
// live loop of a caller two ways, in interleaved rounds whose order
// alternates:
// - kgrab: libHpxGBit.so on the first interface: GRAB_NOWAIT,
//   GET_STATUS_WAIT, kgrab_getbufptr, copy of the frame out;
// - direct: a QvGrabber on the second interface, connected and set up as
//   kgrab_open does it: Grab with FLAG_NO_WAIT, wait for the result event,
//   copy of the frame out.
// Every copied frame is checked against the emulator's pattern. Per path and
// round the program prints frames/s and the process's CPU per frame (the
// emulators run in the child), then min, median and max of each and of the
// kgrab/direct ratios. It exits with 1 on a failed grab or a frame that
// is not the emulator's.
//
// Usage: bench_hpxgbit_grab [frames per round, default 300] [rounds, default 7]
// The host network is faked (one adapter "02-00-00-00-00-01" at
// 127.0.0.1/8 on loopback); broadcasts go to the emulators only.

#include <arpa/inet.h>
#include <net/if.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchHarness.h"
#include "EmulatedInterface.h"
#include "HpxGBit.h"
#include "QvCameraInterface.h"
#include "QvCameraRegistry.h"
#include "QvChannel.h"
#include "QvComTestEquipment.h"
#include "QvConfig.h"
#include "QvDevice.h"
#include "QvGrabber.h"
#include "QvHostNetwork.h"
#include "QvResultCode.h"
#include "QvResultEvent.h"
#include "QvSharedMemory.h"

namespace {

const char* const kAdapterMac = "02-00-00-00-00-01";
const char* const kKgrabAddress = "127.0.113.1";
const char* const kDirectAddress = "127.0.113.2";
const char* const kKgrabMac = "00-50-C2-10-00-01";
const char* const kDirectMac = "00-50-C2-10-00-02";
constexpr uint16_t kBootpPort = 10069;

struct Case {
  uint32_t width;
  uint32_t height;
  uint32_t packetSize;
};

// The host's one adapter on loopback; nobody answers ARP but the adapter.
class LoopbackNetwork : public HostNetworkSource {
 public:
  LoopbackNetwork() {
    adapter_.id = QvAdapterID(kAdapterMac);
    adapter_.address = ::inet_addr("127.0.0.1");
    adapter_.mask = ::inet_addr("255.0.0.0");
    adapter_.interfaceIndex = ::if_nametoindex("lo");
    adapter_.name = "lo";
  }
  std::vector<HostAdapterInfo> ListAdapters() override { return {adapter_}; }
  bool Resolve(const HostAdapterInfo&, uint32_t address, uint32_t, uint8_t mac[6]) override {
    if (address != adapter_.address) return false;
    for (unsigned long i = 0; i < 6; ++i) mac[i] = adapter_.id.GetIdentifier(i);
    return true;
  }
  bool Flush(const HostAdapterInfo&) override { return true; }

 private:
  HostAdapterInfo adapter_;
};

// ---- the child: two emulated interfaces until the pipe closes ----

// Forks the child; the returned descriptor ends it when closed.
int StartEmulators(const Case& c, pid_t& child) {
  int ready[2], stop[2];
  if (::pipe(ready) != 0 || ::pipe(stop) != 0) return -1;
  child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    ::close(ready[0]);
    ::close(stop[1]);
    {
      EmulatedInterface kgrab(kKgrabAddress, 0x01, c.width, c.height, kBootpPort, false);
      EmulatedInterface direct(kDirectAddress, 0x02, c.width, c.height, kBootpPort, false);
      char byte = 1;
      if (::write(ready[1], &byte, 1) != 1) std::_Exit(2);
      while (::read(stop[0], &byte, 1) > 0) {
      }
    }
    std::_Exit(0);
  }
  ::close(ready[1]);
  ::close(stop[0]);
  char byte = 0;
  const bool up = ::read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);
  if (!up) {
    ::close(stop[1]);
    return -1;
  }
  return stop[1];
}

// ---- the measurement ----

// One run of a path: `frames` grabs, each copy checked; frames/s and the
// process's CPU per frame. False on a failed grab or a wrong frame.
template <typename GrabOne>
bool Run(int frames, std::vector<uint8_t>& copy, PatternFrameCheck& check, bench::Sample& sample, GrabOne grabOne) {
  const bench::Stopwatch watch;
  for (int n = 0; n < frames; ++n) {
    if (!grabOne(copy.data()) || !check.Check(copy)) return false;
  }
  const bench::Span span = watch.Elapsed();
  sample.Set("frames/s", frames / span.wall);
  sample.Set("CPU us/frame", span.processCpu / frames * 1e6);
  return true;
}

// The camera library's own loop, set up as kgrab_open sets up a camera.
struct Direct {
  bool Connect(const Case& c) {
    config.AddDevice();
    config.GoLast();
    config.SetName("Direct");
    config.SetIndex(0);
    config.SetDeviceType("Standard CameraLink Camera");
    config.SetAccessMode(QvConfig::MODE_UDP);
    config.SetAdapterID(QvAdapterID(kAdapterMac));
    config.SetAnswerTimeOut(100);
    config.SetFirstPacketTimeOut(0);
    config.SetPacketTimeOut(0);
    config.SetRequestTimeOut(5000);
    config.SetMulticast(false, false);
    config.SetMulticastAddress("");
    config.SetPacketSize(c.packetSize);
    config.SetMACAddress(kDirectMac);
    config.SetAddress((std::string("[") + kDirectAddress + "]").c_str());
    if (grabber.Connect(config, QvDevice::FLAG_SET_IP_ON_CONNECT) != QV_RESULT_OK) return false;
    QvCameraRegistry registry;
    QvCameraInterface* created = nullptr;
    if (registry.FindCamera("Standard CameraLink Camera") != QV_RESULT_OK ||
        registry.CreateCamera(&created, &grabber) != QV_RESULT_OK || created == nullptr)
      return false;
    camera.reset(created);
    grabber.GetDevice().SetInterPacketDelay(100);
    camera->SetSizeX(static_cast<uint16_t>(c.width));
    camera->SetSizeY(static_cast<uint16_t>(c.height));
    camera->SetDecimationX(1);
    camera->SetDecimationY(1);
    camera->SetBinningX(1);
    camera->SetBinningY(1);
    camera->SetTapQuantity(2);
    if (camera->UpdateToCamera(false) != QV_RESULT_OK) return false;
    frame.resize(c.width * c.height);
    return true;
  }
  bool GrabOne(uint8_t* out) {
    done.Reset();
    if (grabber.Grab(QvChannel(0, ""), frame.data(), static_cast<uint32_t>(frame.size()), &done,
                     memory.GetSharedMemory(), QvGrabber::FLAG_NO_WAIT) != QV_RESULT_OK)
      return false;
    if (done.WaitUntilSignaled() != QV_RESULT_OK) return false;
    std::memcpy(out, frame.data(), frame.size());
    return true;
  }
  ~Direct() {
    camera.reset();
    grabber.Disconnect();
  }
  QvConfig config;
  QvGrabber grabber;
  QvSharedMemory memory;
  QvResultEvent done{true, false};
  std::unique_ptr<QvCameraInterface> camera;
  std::vector<uint8_t> frame;
};

bool KgrabGrabOne(uint8_t* out, uint32_t size) {
  if (kgrab_grab(GRAB_NOWAIT, 0) != 0 || kgrab_grab(GET_STATUS_WAIT, 0) != 0) return false;
  const void* frame = kgrab_getbufptr(0);
  if (frame == nullptr) return false;
  std::memcpy(out, frame, size);
  return true;
}

void Write(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

// One case: the emulators, kgrab_open and the direct connection, then the
// rounds. False on a failure.
bool RunCase(const Case& c, int frames, int rounds, const std::filesystem::path& folder) {
  pid_t child = 0;
  const int stop = StartEmulators(c, child);
  if (stop < 0) {
    std::fprintf(stderr, "the emulators did not start\n");
    return false;
  }
  bool ok = true;
  {
    // The open text names the ini file in its third part, as the main
    // application's does, so that an "hpxgb.ini" in the program folder (the
    // application writes one there) is not read in its place; the profile
    // section is the second and the third part.
    const std::filesystem::path ini = folder / "hpxgb.ini";
    const std::string section = "cam;" + ini.string();
    Write(folder / "bench.cam", "[" + section + "]\r\nLinelen=" + std::to_string(c.width) +
                                    "\r\nNumlin=" + std::to_string(c.height) + "\r\n");
    Write(ini, std::string("[CAMERA_REL]\r\nAdapterMAC=") + kAdapterMac + "\r\nCameraMAC00=" + kKgrabMac +
                   "\r\n[TORVIK_PARAMS]\r\nAnswerTimeOut=100\r\nPacketSize=" + std::to_string(c.packetSize) + "\r\n");
    const std::string text = (folder / "bench.cam").string() + ";" + section;
    const int32_t opened = kgrab_open(text.c_str(), 0);
    Direct direct;
    if (opened != 0) {
      std::fprintf(stderr, "kgrab_open: %d\n", opened);
      ok = false;
    } else if (!direct.Connect(c)) {
      std::fprintf(stderr, "the direct grabber did not connect\n");
      ok = false;
    }
    const uint32_t size = c.width * c.height;
    std::vector<uint8_t> copy(size);
    PatternFrameCheck kgrabCheck, directCheck;
    std::printf("%u x %u, %u-byte packets, %d frames per round\n", c.width, c.height, c.packetSize, frames);
    bench::Rounds r(rounds);
    r.ShowRounds(true);
    const size_t kgrab = r.Side("kgrab", [&](bench::Sample& sample) {
      return Run(frames, copy, kgrabCheck, sample, [&](uint8_t* out) { return KgrabGrabOne(out, size); });
    });
    const size_t own = r.Side("direct", [&](bench::Sample& sample) {
      return Run(frames, copy, directCheck, sample, [&](uint8_t* out) { return direct.GrabOne(out); });
    });
    if (ok && !r.Go()) {
      std::fprintf(stderr, "a failed grab or a frame that is not the emulator's\n");
      ok = false;
    }
    if (ok) {
      r.PrintSides();
      r.PrintRatio(kgrab, own, "frames/s");
      r.PrintRatio(kgrab, own, "CPU us/frame");
    }
    kgrab_close(0);
  }
  ::close(stop);
  int status = 0;
  ::waitpid(child, &status, 0);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = bench::Argument(argc, argv, 1, 300);
  const int rounds = bench::Argument(argc, argv, 2, 7);
  char pattern[] = "/tmp/bench-hpxgbit-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 2;
  const std::filesystem::path folder = pattern;
  QvDevice::SetFallbackPause(50);
  QvComTestEquipment::UseHostNetwork(std::make_shared<LoopbackNetwork>());
  QvComTestEquipment::RedirectBroadcasts({kKgrabAddress, kDirectAddress});
  QvComTestEquipment::RedirectBroadcastPort(68, kBootpPort);

  bool ok = true;
  for (const Case& c : {Case{640, 480, 1440}, Case{1280, 1024, 8128}}) ok = RunCase(c, frames, rounds, folder) && ok;

  QvComTestEquipment::Reset();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return ok ? 0 : 1;
}
