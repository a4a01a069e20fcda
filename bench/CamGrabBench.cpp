// Grab benchmark of the camera library against the bare data path.
//
// The emulated interface (in this process, on 127.0.108.1) streams grey 8
// images of 1 MiB (1024 x 1024) and of 64 KiB (256 x 256) in a continuous run
// over loopback, paced at 118 MiB/s (gigabit line rate) and unpaced. Each
// round runs both paths one after the other, the order alternating:
// - bare: a UDP data link with a QvBuffer, one thread arming receptions,
//   exactly as bench_comdata_receive does;
// - camera: a connected QvGrabber whose grabbing thread fills a
//   QvImageBuffer (StartGrabbing).
// In both a reader thread takes every completed image and checks a sample of
// its pattern bytes against the image id. Per path the program prints
// frames/s, frames lost and CPU per frame (every host thread the path made
// except the reader: the reception thread and the arming thread, plus the
// camera path's idle interrupt threads; per-thread clocks), then min, median
// and max over the rounds of each figure and of camera/bare, and how often
// the grabbing thread started the continuous acquisition again after an
// image timed out, the datagrams the host's socket dropped and the resend
// requests for images the emulator no longer kept (64 MiB of images are
// kept). It exits with 1 when an image was corrupt.
//
// Usage: bench_cam_grab [seconds per run, default 2] [rounds, default 5]
// (BENCH_CASE=n runs case n alone.)

#include <arpa/inet.h>
#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "BareDataLinks.h"
#include "BenchHarness.h"
#include "EmuData.h"
#include "EmuDevice.h"
#include "QvBuffer.h"
#include "QvConfig.h"
#include "QvGrabber.h"
#include "QvImageBuffer.h"
#include "QvPerfMonitor.h"
#include "QvResultCode.h"
#include "QvResultEvent.h"
#include "UdpSocketDrops.h"

namespace {

constexpr double kLineRate = 118.0 * 1024 * 1024;
constexpr uint32_t kPayload = 8128;
const char* kAddress = "127.0.108.1";

struct Case {
  uint32_t width;
  uint32_t height;
  bool paced;
};

struct Figures {
  double framesPerSecond = 0;
  double lost = 0;
  double cpuPerFrame = 0;  // microseconds
  double restarts = 0;     // continuous acquisitions started again after a time-out
  uint64_t corrupt = 0;
  double drops = 0;       // datagrams the host's socket dropped
  double unanswered = 0;  // resend requests for images the emulator no longer kept
};

// Datagrams the kernel dropped on the host's data sockets (those connected
// to the emulator's data port).
uint64_t SocketDrops() {
  const uint32_t emulator = inet_addr(kAddress);
  return UdpSocketDrops([&](uint32_t, uint16_t, uint32_t remote, uint16_t remotePort) {
    return remote == emulator && remotePort == nvi::kDataPortBase;
  });
}

std::set<int> Threads() {
  std::set<int> tids;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] != '.') tids.insert(std::atoi(entry->d_name));
    }
    closedir(dir);
  }
  return tids;
}

// CPU seconds of the threads made since `before`, the reader excepted.
struct CpuMeter {
  std::set<int> before;
  std::atomic<int> reader{0};
  double Sum() const {
    double sum = 0;
    for (int tid : Threads())
      if (!before.count(tid) && tid != reader) sum += bench::CpuSeconds(bench::CpuClockOfThread(tid));
    return sum;
  }
};

bool SampleMatches(const uint8_t* data, uint32_t size, uint32_t imageId) {
  for (uint32_t offset = 0; offset < size; offset += 4099) {
    if (data[offset] != nvi::EmuDataChannel::PatternByte(imageId, offset)) return false;
  }
  return data[size - 1] == nvi::EmuDataChannel::PatternByte(imageId, size - 1);
}

// Repeats `abort` until `ended` is set: an abort reaches only a thread that
// already waits, so a single one can come too early.
void AbortUntil(const std::atomic<bool>& ended, const std::function<void()>& abort) {
  while (!ended) {
    abort();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// The reader of both paths: every completed image, checked; ids in order.
struct Reader {
  Reader(QvBuffer& buffer, uint32_t size, CpuMeter& meter) : buffer(buffer), size(size) {
    thread = std::thread([this, &meter] {
      meter.reader = static_cast<int>(gettid());
      uint32_t lastId = 0;
      while (!stop) {
        void* data = nullptr;
        uint32_t got = 0, handle = 0;
        if (this->buffer.LockForRead(&data, &got, &handle, QvBuffer::FLAG_NO_WAIT) != QV_RESULT_OK) continue;
        const uint32_t id = this->buffer.GetReadImageID(handle);
        if (got != this->size || !SampleMatches(static_cast<uint8_t*>(data), got, id)) ++corrupt;
        if (lastId != 0 && id != static_cast<uint16_t>(lastId + 1)) skipped += static_cast<uint16_t>(id - lastId - 1);
        lastId = id;
        ++received;
        this->buffer.SignalReadEnd(handle);
      }
      ended = true;
    });
  }
  void Stop() {
    stop = true;
    // The reader may pass its stop test just before an abort and then wait
    // for a write that never comes: abort until it has ended.
    AbortUntil(ended, [this] { buffer.AbortRead(); });
    thread.join();
  }
  QvBuffer& buffer;
  uint32_t size;
  std::atomic<bool> stop{false}, ended{false};
  std::atomic<uint64_t> received{0}, corrupt{0}, skipped{0};
  std::thread thread;
};

struct Emulator {
  Emulator(const Case& c, uint32_t imageSize) : device(Options()), channel(device) {
    std::string error;
    if (!device.Start(&error)) {
      std::fprintf(stderr, "emulator: %s\n", error.c_str());
      std::exit(2);
    }
    device.PokeRegister(nvi::kRegPacketSize, kPayload);
    device.PokeRegister(nvi::kRegImageSize, imageSize);
    // The interface's image memory answers resend requests: 64 MiB of
    // images, whatever their size, so that a small image is not forgotten
    // within a millisecond of an unpaced run while the host socket still
    // holds many after it.
    channel.SetKeptImages(std::max<uint32_t>(16, (64u << 20) / (c.width * c.height)));
    channel.SetRate(c.paced ? kLineRate : 0);
    if (!channel.Start(&error)) {
      std::fprintf(stderr, "emulator data port: %s\n", error.c_str());
      std::exit(2);
    }
  }
  ~Emulator() {
    channel.Stop();
    device.Stop();
  }
  static nvi::EmuOptions Options() {
    nvi::EmuOptions options;
    options.address = kAddress;
    return options;
  }
  nvi::EmuDevice device;
  nvi::EmuDataChannel channel;
};

// Runs the measurement window: `lost` gives the frames lost so far.
Figures Measure(Emulator& emulator, Reader& reader, const CpuMeter& meter, const std::function<uint64_t()>& lost,
                double seconds) {
  emulator.channel.WaitForImages(5, 5000);  // start-up left out
  const uint64_t received0 = reader.received, lost0 = lost() + reader.skipped;
  const double cpu0 = meter.Sum();
  const uint64_t drops0 = SocketDrops();
  const nvi::EmuStreamStats s0 = emulator.channel.Stats();
  const auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double cpu1 = meter.Sum();
  const uint64_t drops1 = SocketDrops();
  const nvi::EmuStreamStats s1 = emulator.channel.Stats();
  const auto t1 = std::chrono::steady_clock::now();
  const uint64_t received1 = reader.received, lost1 = lost() + reader.skipped;
  Figures f;
  const double elapsed = std::chrono::duration<double>(t1 - t0).count();
  const uint64_t frames = received1 - received0;
  f.framesPerSecond = frames / elapsed;
  f.lost = static_cast<double>(lost1 - lost0);
  f.cpuPerFrame = frames ? (cpu1 - cpu0) / frames * 1e6 : 0;
  f.drops = static_cast<double>(drops1 - drops0);
  f.unanswered = static_cast<double>(s1.resendsUnknown - s0.resendsUnknown);
  return f;
}

Figures RunBare(const Case& c, double seconds) {
  const uint32_t size = c.width * c.height;
  Emulator emulator(c, size);
  emulator.device.SetResetFlag(false);
  CpuMeter meter;
  meter.before = Threads();
  Figures f;
  {
    QvBuffer buffer(size);
    buffer.SetQueueSize(16);
    BareDataLinks links(kAddress, 2000, 100, 5000);
    DataLinkUDP& link = links.Link();
    QvPerfMonitor monitor;
    monitor.StartContinuous();
    std::atomic<bool> stop{false}, writerEnded{false};
    std::thread writer([&] {
      ArmReceptions(buffer, link, size, monitor, stop);
      writerEnded = true;
    });
    Reader reader(buffer, size, meter);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const uint8_t start[14] = {0x09, 0x01, 0x01, 0x00, 0x04, 0x00, 0x1C, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0xC0};
    link.SendData(start, sizeof start);
    f = Measure(
        emulator, reader, meter, [&] { return uint64_t{monitor.GetBadImageCount()}; }, seconds);
    const uint8_t halt[14] = {0x09, 0x01, 0x02, 0x00, 0x04, 0x00, 0x1C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    link.SendData(halt, sizeof halt);
    stop = true;
    emulator.channel.WaitIdle(2000);
    AbortUntil(writerEnded, [&] {
      link.AbortReceive();
      buffer.AbortWrite();
    });
    writer.join();
    link.AbortReceive();
    reader.Stop();
    f.corrupt = reader.corrupt;
  }
  return f;
}

Figures RunCamera(const Case& c, double seconds) {
  const uint32_t size = c.width * c.height;
  Emulator emulator(c, 0);
  CpuMeter meter;
  meter.before = Threads();
  Figures f;
  QvImageBuffer buffer(c.width, c.height, 0x10001);
  buffer.SetQueueSize(16);
  {
    QvGrabber grabber;
    grabber.SetSizeX(static_cast<uint16_t>(c.width));
    grabber.SetSizeY(static_cast<uint16_t>(c.height));
    QvConfig config;
    config.AddDevice();
    config.SetAddress((std::string("[") + kAddress + "]").c_str());
    config.SetMACAddress("00-50-C2-10-00-01");
    config.SetPacketSize(kPayload);
    config.SetFirstPacketTimeOut(2000);
    config.SetPacketTimeOut(100);
    config.SetRequestTimeOut(5000);
    if (grabber.Connect(config, QvGrabber::FLAG_REUSE_SETTINGS) != QV_RESULT_OK) {
      std::fprintf(stderr, "grabber: could not connect\n");
      std::exit(2);
    }
    const QvChannel channel(0, "");
    Reader reader(buffer, size, meter);
    if (grabber.StartGrabbing(channel, buffer) != QV_RESULT_OK) {
      std::fprintf(stderr, "grabber: could not start grabbing\n");
      std::exit(2);
    }
    QvPerfMonitor& monitor = grabber.GetPerformanceMonitor(channel);
    f = Measure(
        emulator, reader, meter, [&] { return uint64_t{monitor.GetBadImageCount()}; }, seconds);
    grabber.StopGrabbing(channel);
    reader.Stop();
    f.corrupt = reader.corrupt;
    uint64_t words = 0;
    for (uint32_t word : emulator.channel.ControlWords()) words += (word & 0x80000000u) != 0;
    f.restarts = words > 0 ? static_cast<double>(words - 1) : 0;
  }
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  const int rounds = bench::Argument(argc, argv, 2, 5);
  const Case cases[] = {
      {1024, 1024, true},
      {256, 256, true},
      {1024, 1024, false},
      {256, 256, false},
  };
  std::printf("grey 8 images over loopback: bare data path against the camera library's grabbing thread\n");
  std::printf("%.1f s per run, %d rounds, order alternating\n", seconds, rounds);
  uint64_t corrupt = 0;
  // The figures of a run (the restarts only the camera path has).
  auto side = [&](Figures (*run)(const Case&, double), const Case& c, bool camera) {
    return [&corrupt, run, &c, seconds, camera](bench::Sample& sample) {
      const Figures f = run(c, seconds);
      sample.Set("frames/s", f.framesPerSecond);
      sample.Set("frames lost", f.lost);
      sample.Set("CPU us/frame", f.cpuPerFrame);
      if (camera) sample.Set("restarts", f.restarts);
      sample.Set("socket drops", f.drops);
      sample.Set("resends unknown", f.unanswered);
      corrupt += f.corrupt;
      return true;
    };
  };
  const char* only = std::getenv("BENCH_CASE");  // one case (0 to 3), for profiling
  int index = 0;
  for (const Case& c : cases) {
    if (only && std::atoi(only) != index++) continue;
    bench::Rounds r(rounds);
    const size_t bare = r.Side("bare", side(RunBare, c, false));
    const size_t camera = r.Side("camera", side(RunCamera, c, true));
    r.Go();
    std::printf("%u x %u (%u KiB), %s\n", c.width, c.height, c.width * c.height / 1024,
                c.paced ? "paced at 118 MiB/s" : "unpaced");
    r.PrintSides();
    r.PrintRatio(camera, bare, "frames/s");
    r.PrintRatio(camera, bare, "CPU us/frame");
    std::fflush(stdout);
  }
  if (corrupt) {
    std::printf("%llu corrupt images\n", static_cast<unsigned long long>(corrupt));
    return 1;
  }
  return 0;
}
