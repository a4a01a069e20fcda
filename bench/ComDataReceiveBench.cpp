// Receive benchmark of the image data path.
//
// The emulated interface (in this process, on 127.0.29.1) streams 1 MiB images
// (1024 x 1024, 8 bit) in a continuous run to a UDP data link whose receptions
// go into a QvBuffer: a writer thread keeps receptions armed, a reader thread
// takes every completed image and checks a sample of its bytes. Each case runs
// for a fixed time and prints images received, images lost, resend requests,
// MiB/s of whole images, and the reception thread's CPU time per second of
// streaming. The paced cases send at 118 MiB/s, gigabit line rate.
//
// Usage: bench_comdata_receive [seconds per case, default 3] [case index]

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CmdLinkUDP.h"
#include "DataLinkUDP.h"
#include "DriverSharedMemory.h"
#include "EmuData.h"
#include "EmuDevice.h"
#include "QvBuffer.h"
#include "QvPerfMonitor.h"
#include "QvResultCode.h"
#include "QvResultEvent.h"
#include "QvSimpleMemoryManager.h"

namespace {

constexpr uint32_t kImageSize = 1024 * 1024;
constexpr double kLineRate = 118.0 * 1024 * 1024;
const char* kAddress = "127.0.29.1";

struct Case {
  uint32_t payload;
  bool paced;
  double loss;
};

struct Result {
  uint64_t received = 0;
  uint64_t lost = 0;
  uint64_t corrupt = 0;
  uint64_t resendRequests = 0;
  uint64_t resent = 0;
  uint64_t emulatorImages = 0;
  double seconds = 0;
  double receiverCpu = 0;  // seconds of CPU of the reception thread
};

double ThreadCpuSeconds(uint32_t tid) {
  // The per-thread CPU clock of another thread of this process.
  clockid_t clock = static_cast<clockid_t>((~static_cast<clockid_t>(tid)) << 3) | 6;
  timespec t{};
  if (clock_gettime(clock, &t) != 0) return 0;
  return t.tv_sec + t.tv_nsec * 1e-9;
}

bool SampleMatches(const uint8_t* data, uint32_t size, uint32_t imageId) {
  for (uint32_t offset = 0; offset < size; offset += 4099) {
    if (data[offset] != nvi::EmuDataChannel::PatternByte(imageId, offset)) return false;
  }
  return data[size - 1] == nvi::EmuDataChannel::PatternByte(imageId, size - 1);
}

Result Run(const Case& c, double seconds) {
  nvi::EmuOptions options;
  options.address = kAddress;
  options.interruptPort = false;
  nvi::EmuDevice device(options);
  std::string error;
  if (!device.Start(&error)) {
    std::fprintf(stderr, "emulator: %s\n", error.c_str());
    std::exit(1);
  }
  device.SetResetFlag(false);
  device.PokeRegister(nvi::kRegPacketSize, c.payload);
  device.PokeRegister(nvi::kRegImageSize, kImageSize);
  nvi::EmuDataChannel channel(device);
  channel.SetKeptImages(16);
  channel.SetRate(c.paced ? kLineRate : 0);
  nvi::EmuStreamFaults faults;
  faults.seed = 12345;
  faults.dropRate = c.loss;
  channel.SetFaults(faults);
  if (!channel.Start(&error)) {
    std::fprintf(stderr, "emulator data port: %s\n", error.c_str());
    std::exit(1);
  }

  const std::string text = std::string("[") + kAddress + "]";
  CmdLinkUDP command;
  command.Connect(QvAdapterID(), text.c_str());
  command.SetAnswerTimeout(200);
  Result result;
  {
    // The buffer outlives the link: the link ends its receptions when it goes.
    QvSimpleMemoryManager manager(64);  // outlives the buffer, whose slots use it
    QvBuffer buffer(kImageSize);
    buffer.SetQueueSize(16);
    if (std::getenv("BENCH_BIG_CACHE")) buffer.SetMemoryManager(manager);
    DataLinkUDP link(0, &command);
    link.Connect(QvAdapterID(), text.c_str());
    link.SetFirstPacketTimeout(2000);
    link.SetPacketTimeout(100);
    link.SetRequestTimeout(5000);
    link.ClearResetFlag();

    QvPerfMonitor monitor;
    monitor.StartContinuous();
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> received{0}, corrupt{0}, skipped{0};

    std::thread writer([&] {
      while (!stop) {
        void* data = nullptr;
        QvResultEvent* event = nullptr;
        uint32_t handle = 0;
        if (buffer.LockForWrite(&data, &event, &handle, 0, &monitor) != QV_RESULT_OK) continue;
        try {
          link.ReceiveImage(data, kImageSize, event, buffer.GetSharedMemory(handle), false, false, nullptr);
        } catch (...) {
          event->Signal(QV_RESULT_ABORTED);
        }
      }
    });
    std::thread reader([&] {
      uint32_t lastId = 0;
      while (!stop) {
        void* data = nullptr;
        uint32_t size = 0, handle = 0;
        uint32_t r = buffer.LockForRead(&data, &size, &handle, QvBuffer::FLAG_NO_WAIT);
        if (r != QV_RESULT_OK) {
          if (r != QV_RESULT_ABORTED && !stop && std::getenv("BENCH_VERBOSE"))
            std::fprintf(stderr, "image failed: %u\n", r);
          continue;
        }
        if (size != kImageSize || !SampleMatches(static_cast<uint8_t*>(data), size, buffer.GetReadImageID(handle))) {
          ++corrupt;
          if (std::getenv("BENCH_VERBOSE")) {
            std::fprintf(stderr, "corrupt: size %u id %u lost %u resent %u unexpected %u ignored %u start %u\n", size,
                         buffer.GetReadImageID(handle), buffer.GetReadLostPacketCount(handle),
                         buffer.GetReadExpectedResendCount(handle), buffer.GetReadUnexpectedResendCount(handle),
                         buffer.GetReadIgnoredPacketCount(handle), buffer.GetReadStartPacketCount(handle));
          }
        }
        // Images come in order, one id after the other: a jump is an image
        // that never arrived, a step back one that came twice.
        const uint32_t id = buffer.GetReadImageID(handle);
        if (lastId != 0 && id != static_cast<uint16_t>(lastId + 1)) {
          skipped += static_cast<uint16_t>(id - lastId - 1);
          if (std::getenv("BENCH_VERBOSE")) std::fprintf(stderr, "id %u after %u\n", id, lastId);
        }
        lastId = id;
        ++received;
        buffer.SignalReadEnd(handle);
      }
    });

    // Let the receptions arm, then start the continuous run.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const uint8_t start[14] = {0x09, 0x01, 0x01, 0x00, 0x04, 0x00, 0x1C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80};
    link.SendData(start, sizeof start);
    // Skip the first images (start-up), then measure.
    channel.WaitForImages(5, 5000);
    const uint64_t received0 = received, bad0 = monitor.GetBadImageCount() + skipped;
    const auto stats0 = channel.Stats();
    const double cpu0 = ThreadCpuSeconds(link.GetThreadID());
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double cpu1 = ThreadCpuSeconds(link.GetThreadID());
    const auto t1 = std::chrono::steady_clock::now();
    const uint64_t received1 = received, bad1 = monitor.GetBadImageCount() + skipped;
    const auto stats1 = channel.Stats();

    const uint8_t halt[14] = {0x09, 0x01, 0x02, 0x00, 0x04, 0x00, 0x1C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    link.SendData(halt, sizeof halt);
    stop = true;
    channel.WaitIdle(2000);
    link.AbortReceive();
    buffer.AbortRead();
    buffer.AbortWrite();
    while (writer.joinable() || reader.joinable()) {
      link.AbortReceive();
      buffer.AbortRead();
      if (writer.joinable()) writer.join();
      if (reader.joinable()) reader.join();
    }
    result.received = received1 - received0;
    result.lost = bad1 - bad0;
    result.corrupt = corrupt;
    result.resendRequests = stats1.resendRequests - stats0.resendRequests;
    result.resent = stats1.packetsResent - stats0.packetsResent;
    result.emulatorImages = stats1.imagesSent - stats0.imagesSent;
    result.seconds = std::chrono::duration<double>(t1 - t0).count();
    result.receiverCpu = cpu1 - cpu0;
  }
  channel.Stop();
  device.Stop();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  const Case cases[] = {
      {1440, true, 0.0},   {1440, true, 0.001}, {1440, true, 0.01},   {8128, true, 0.0},
      {8128, true, 0.001}, {8128, true, 0.01},  {1440, false, 0.0},   {1440, false, 0.001},
      {1440, false, 0.01}, {8128, false, 0.0},  {8128, false, 0.001}, {8128, false, 0.01},
  };
  std::printf("1 MiB images over loopback into DataLinkUDP + QvBuffer, %.1f s per case\n", seconds);
  std::fflush(stdout);
  std::printf("%-8s %-7s %-6s %9s %6s %7s %8s %9s %12s\n", "payload", "pacing", "loss", "received", "lost", "corrupt",
              "resends", "MiB/s", "rx CPU/s");
  const int only = argc > 2 ? std::atoi(argv[2]) : -1;  // one case, for profiling
  int index = 0;
  for (const Case& c : cases) {
    if (only >= 0 && index++ != only) continue;
    Result r = Run(c, seconds);
    const double mib = r.received * (kImageSize / 1048576.0) / r.seconds;
    std::printf("%-8u %-7s %5.1f%% %9llu %6llu %7llu %8llu %9.1f %9.1f ms\n", c.payload, c.paced ? "118MiB" : "none",
                c.loss * 100, static_cast<unsigned long long>(r.received), static_cast<unsigned long long>(r.lost),
                static_cast<unsigned long long>(r.corrupt), static_cast<unsigned long long>(r.resendRequests), mib,
                r.receiverCpu / r.seconds * 1000);
    std::fflush(stdout);
  }
  return 0;
}
