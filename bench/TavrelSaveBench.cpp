// Frame saving of the configuration tool: a producer thread fills a
// 1280 x 1024 grey 8 image buffer (queue 256) as fast as the saving thread
// drains it; the SavingThread saves 500 images as raw files, then 200 as
// bitmaps. Interleaved with each, on the same file system, a bare loop
// writes the same bytes from a ring of 256 images in memory (as many as the
// queue holds), one file per image with open, write and close (for
// bitmaps: the same converter, then headers, palette and rows composed in
// one block); each run starts after a sync, and which runs first alternates.
// Every file of ours is compared with the bare loop's. Five rounds of raw
// files, then five of bitmaps; prints images/s and CPU per image (ours
// without the producer's CPU), min / median / max of each and of ours /
// bare round by round.
//
//   bench_tavrel_save [--dir DIR] [--rounds N] [--raw N] [--bitmaps N]
//
// DIR defaults to the current folder; the files are deleted after each
// round (kept when one differs). The exit status is 1 when a save fails or
// a file differs.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "BenchHarness.h"
#include "DriverSharedMemory.h"
#include "QvGrayscale8.h"
#include "QvImageBuffer.h"
#include "QvPixelConverter.h"
#include "QvRGBFilter.h"
#include "QvResultEvent.h"
#include "SavingThread.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kWidth = 1280;
constexpr uint32_t kHeight = 1024;
constexpr uint32_t kGrey8 = 0x10001;
constexpr uint32_t kQueue = 256;
constexpr int kSources = 4;

struct Options {
  std::string dir = ".";
  int rounds = 5;
  uint32_t raw = 500;
  uint32_t bitmaps = 200;
};

// The images the producer sends: image id n carries source n % 4.
std::vector<std::vector<uint8_t>> Sources() {
  std::vector<std::vector<uint8_t>> sources(kSources, std::vector<uint8_t>(kWidth * kHeight));
  for (int s = 0; s < kSources; ++s)
    for (size_t i = 0; i < sources[s].size(); ++i) sources[s][i] = static_cast<uint8_t>(i * 13 + i / kWidth * 5 + s * 71);
  return sources;
}

std::string Name(const fs::path& folder, uint32_t id, const char* extension) {
  char name[32];
  std::snprintf(name, sizeof name, "%08lu.%s", static_cast<unsigned long>(id), extension);
  return (folder / name).string();
}

// Fills the buffer with ids 1, 2, ... while fewer than the queue's size
// wait for the saving thread (the buffer drops the oldest beyond that),
// until stopped; its own CPU time when done.
class Producer {
 public:
  Producer(QvImageBuffer& buffer, const std::vector<std::vector<uint8_t>>& sources, const tavrel::SavingThread& saver)
      : buffer_(buffer), sources_(sources), saver_(saver), thread_([this] { Run(); }) {}
  double Stop() {
    stop_ = true;
    thread_.join();
    return cpu_;
  }

 private:
  void Run() {
    const double start = bench::ThreadCpuSeconds();
    uint32_t id = 1;
    while (!stop_) {
      if (id - 1 - saver_.Taken() >= kQueue - 8) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        continue;
      }
      void* data = nullptr;
      QvResultEvent* event = nullptr;
      uint32_t slot = 0;
      if (buffer_.LockForWrite(&data, &event, &slot, 0, nullptr) != 0) break;
      std::memcpy(data, sources_[id % kSources].data(), kWidth * kHeight);
      buffer_.SetWriteSize(slot, kWidth * kHeight);
      buffer_.GetSharedMemory(slot)->imageId = id;
      buffer_.SignalWriteEnd(slot);
      ++id;
    }
    cpu_ = bench::ThreadCpuSeconds() - start;
  }

  QvImageBuffer& buffer_;
  const std::vector<std::vector<uint8_t>>& sources_;
  const tavrel::SavingThread& saver_;
  std::atomic<bool> stop_{false};
  double cpu_ = 0;
  std::thread thread_;
};

bool Ours(int format, uint32_t count, const fs::path& folder, QvImageBuffer& buffer,
          const std::vector<std::vector<uint8_t>>& sources, const QvPixelConverter& converter,
          const QvPixelType& destination, bench::Sample& sample) {
  // The previous run's images, written or still pending, are dropped.
  buffer.Wait();
  buffer.ClearQueue();
  tavrel::SaveJob job;
  job.format = format;
  job.count = count;
  job.folder = folder.string();
  const QvRGBFilter filter(8);
  const bench::Stopwatch watch;
  uint32_t failed = 0;
  double producerCpu = 0;
  {
    tavrel::SavingThread thread(std::move(job), buffer, &converter, destination, filter, nullptr, 0);
    Producer producer(buffer, sources, thread);
    thread.StartThread();
    thread.WaitUntilSignaled(0xFFFFFFFF);
    const double elapsed = watch.Elapsed().wall;
    producerCpu = producer.Stop();
    failed = thread.Failed();
    sample.Set("images/s", count / elapsed);
  }
  sample.Set("CPU ms/image", (watch.Elapsed().processCpu - producerCpu) / count * 1e3);
  if (failed != 0) std::fprintf(stderr, "%u images not saved\n", failed);
  return failed == 0;
}

// A grey bitmap composed by hand: file header, information header, grey
// palette, rows bottom up padded to 4.
std::vector<uint8_t> BitmapBytes(const uint8_t* pixels) {
  const uint32_t row = (kWidth + 3) & ~3u;
  const uint32_t offset = 14 + 40 + 1024;
  std::vector<uint8_t> out(offset + size_t{row} * kHeight, 0);
  auto put = [&](size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put(2, static_cast<uint32_t>(out.size()), 4);
  put(10, offset, 4);
  put(14, 40, 4);
  put(18, kWidth, 4);
  put(22, kHeight, 4);
  put(26, 1, 2);
  put(28, 8, 2);
  put(34, row * kHeight, 4);
  put(46, 256, 4);
  for (uint32_t i = 0; i < 256; ++i) put(54 + 4 * i, i * 0x010101u, 4);
  for (uint32_t y = 0; y < kHeight; ++y)
    std::memcpy(out.data() + offset + size_t{row} * y, pixels + size_t{kHeight - 1 - y} * kWidth, kWidth);
  return out;
}

// The bare loop's images: as many as the queue holds, each in memory of
// its own like the buffer's slots, image id n in ring[n % 256].
std::vector<std::vector<uint8_t>> Ring(const std::vector<std::vector<uint8_t>>& sources) {
  std::vector<std::vector<uint8_t>> ring(kQueue);
  for (uint32_t i = 0; i < kQueue; ++i) ring[i] = sources[i % kSources];
  return ring;
}

bool Bare(bool bitmap, uint32_t count, const fs::path& folder, const std::vector<std::vector<uint8_t>>& ring,
          const QvPixelConverter& converter, bench::Sample& sample) {
  const QvRGBFilter filter(8);
  std::vector<uint8_t> frame(kWidth * kHeight);
  const bench::Stopwatch watch;
  for (uint32_t id = 1; id <= count; ++id) {
    const uint8_t* image = ring[id % kQueue].data();
    std::vector<uint8_t> bytes;
    if (bitmap) {
      if (converter.Convert(filter, image, kWidth, kHeight, frame.data(), kWidth, kHeight, kWidth, kHeight, 0, 0) != 0)
        return false;
      bytes = BitmapBytes(frame.data());
    }
    const int fd = ::open(Name(folder, id, bitmap ? "bmp" : "raw").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const void* data = bitmap ? static_cast<const void*>(bytes.data()) : image;
    const size_t size = bitmap ? bytes.size() : size_t{kWidth} * kHeight;
    const bool written = ::write(fd, data, size) == static_cast<ssize_t>(size);
    if (::close(fd) != 0 || !written) return false;
  }
  const bench::Span span = watch.Elapsed();
  sample.Set("images/s", count / span.wall);
  sample.Set("CPU ms/image", span.threadCpu / count * 1e3);
  return true;
}

std::string Contents(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Our saves hold ids 1..count as the bare loop's do (the first image the
// saving thread takes is the producer's first).
bool SameFiles(const fs::path& ours, const fs::path& bare, uint32_t count, const char* extension) {
  for (uint32_t id = 1; id <= count; ++id) {
    const std::string a = Contents(Name(ours, id, extension));
    if (a.empty() || a != Contents(Name(bare, id, extension))) {
      std::fprintf(stderr, "%s differs from the bare loop's\n", Name(ours, id, extension).c_str());
      return false;
    }
  }
  return true;
}

Options Parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--dir") options.dir = argv[i + 1];
    else if (name == "--rounds") options.rounds = std::max(1, std::atoi(argv[i + 1]));
    else if (name == "--raw") options.raw = static_cast<uint32_t>(std::max(1, std::atoi(argv[i + 1])));
    else if (name == "--bitmaps") options.bitmaps = static_cast<uint32_t>(std::max(1, std::atoi(argv[i + 1])));
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  const fs::path root = fs::path(options.dir) / ("tavrel_save_bench." + std::to_string(::getpid()));
  const fs::path oursFolder = root / "ours";
  const fs::path bareFolder = root / "bare";
  QvImageBuffer buffer(kWidth, kHeight, kGrey8);
  if (buffer.SetQueueSize(kQueue) != 0) return 1;
  const QvGrayscale8 destination(false);
  if (!buffer.GetFormat().HasConverterTo(destination)) return 1;
  const QvPixelConverter& converter = buffer.GetFormat().GetConverterTo(destination);
  const std::vector<std::vector<uint8_t>> sources = Sources();
  const std::vector<std::vector<uint8_t>> ring = Ring(sources);
  std::printf("bench_tavrel_save: %u x %u grey 8, queue %u, %u raw + %u bitmaps per round, %d rounds, in %s\n",
              kWidth, kHeight, kQueue, options.raw, options.bitmaps, options.rounds, root.c_str());
  bool ok = true;
  for (bool bitmap : {false, true}) {
    const uint32_t count = bitmap ? options.bitmaps : options.raw;
    // Each run starts in fresh folders with no dirty pages; which goes
    // first alternates. Our files are compared with the bare loop's.
    auto fresh = [&] {
      fs::remove_all(root);
      fs::create_directories(oursFolder);
      fs::create_directories(bareFolder);
    };
    bench::Rounds r(options.rounds);
    const size_t ours = r.Side("saving thread", [&](bench::Sample& sample) {
      ::sync();
      return Ours(bitmap ? tavrel::SaveJob::BITMAP : tavrel::SaveJob::RAW, count, oursFolder, buffer, sources,
                  converter, destination, sample);
    });
    const size_t bare = r.Side("bare loop", [&](bench::Sample& sample) {
      ::sync();
      return Bare(bitmap, count, bareFolder, ring, converter, sample);
    });
    r.Check([&](int) {
      if (!SameFiles(oursFolder, bareFolder, count, bitmap ? "bmp" : "raw")) return false;
      fresh();
      return true;
    });
    fresh();
    ok = r.Go();
    if (!ok) break;
    bench::Heading("%s", bitmap ? "bitmap files" : "raw files");
    r.PrintSides();
    r.PrintRatio(ours, bare, "images/s");
    r.PrintRatio(ours, bare, "CPU ms/image");
    const double rate = bench::Ratio(r.Of(ours, "images/s"), r.Of(bare, "images/s")).Spread().median;
    const double cpu = bench::Ratio(r.Of(ours, "CPU ms/image"), r.Of(bare, "CPU ms/image")).Spread().median;
    std::printf("  target (medians of the ratios): images/s >= 1.0x or CPU <= 1.2x: %s\n",
                rate >= 1.0 || cpu <= 1.2 ? "met" : "NOT met");
  }
  if (!ok) {
    std::fprintf(stderr, "bench_tavrel_save: a save failed or a file differs (files kept in %s)\n", root.c_str());
    return 1;
  }
  fs::remove_all(root);
  return 0;
}
