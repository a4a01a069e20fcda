// Saves a recording of 1280 x 1024 and of 640 x 480 frames, served from
// memory by a stand-in frame read-out, through the file dialog's raw saver
// (DoRawDataAutoSaveFileActions: the frame copied into RecStream's ring, a
// yield per frame, the drain and the header) into a .rec file of about
// 4 GiB, once frame by frame and once in 16 MB blocks. Interleaved with each
// round, a bare loop writes the same bytes (head area and frames) from one
// thread with direct I/O in 4 MiB pwrite calls, and fio (direct, io_uring,
// 4 MiB, queue depth 4) writes the same amount when it is installed. Every
// file is checked (length, each frame's number). The runs of a round
// rotate. Prints MiB/s and CPU per GiB of each, min / median / max over the
// rounds and ours / bare round by round. Then the
// bitmap series of FilesBitmapBench.cpp in the same folder (--no-bitmaps
// leaves it out, --bitmaps-only runs it alone).
//
//   bench_files_save [--dir DIR] [--size BYTES] [--rounds N] [--no-fio]
//                    [--no-bitmaps | --bitmaps-only]
//
// DIR defaults to the current folder; the files are deleted afterwards. The
// exit status is 1 when a save fails or a file comes out wrong.

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AppState.h"
#include "BenchHarness.h"
#include "FioWrite.h"
#include "FilesBitmapBench.h"
#include "CamState.h"
#include "FilesState.h"
#include "channel/WaitService.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/Neighbours.h"
#include "params/CamParTable.h"
#include "save/RawSaver.h"

namespace {

constexpr int64_t kHead = 0x140000;
constexpr size_t kBareChunk = 4u << 20;

struct Options {
  std::string dir = ".";
  int64_t size = int64_t{4} << 30;
  int rounds = 5;
  bool fio = true;
  bool raw = true;
  bool bitmaps = true;
};

// The message loop's yields: nothing else runs.
class NoWaits : public WaitService {
 public:
  void SetTimer(Timer, int32_t, bool) override {}
  void DoEvents() override {}
  void Sleep(uint32_t) override {}
};

// Frames from memory: one buffer whose first four bytes carry the frame's
// number.
class MemoryFrames : public FrameReadout {
 public:
  explicit MemoryFrames(int64_t bytes) : frame_(static_cast<size_t>(bytes)) {
    for (size_t i = 0; i < frame_.size(); ++i) frame_[i] = static_cast<uint8_t>(i * 7 + 3);
  }
  int32_t ReadFrameRetry(int32_t frame) override {
    std::memcpy(frame_.data(), &frame, sizeof frame);
    SetStoreFrameAddress(reinterpret_cast<intptr_t>(frame_.data()));
    return 0;
  }
  const std::vector<uint8_t>& Bytes() const { return frame_; }

 private:
  std::vector<uint8_t> frame_;
};

class Boxes : public RawSaverView {
 public:
  std::string from, to, stem;
  std::string FromText() const override { return from; }
  std::string ToText() const override { return to; }
  std::string SearchSpecText() const override { return stem; }
  std::string FileExtensionText() const override { return ".rec"; }
};

struct Result {
  double mibs = 0;
  double cpuPerGiB = 0;
  bool ok = false;
};

Result Rate(int64_t bytes, double seconds, double cpu) {
  Result r;
  r.mibs = seconds > 0 ? static_cast<double>(bytes) / 1048576.0 / seconds : 0;
  r.cpuPerGiB = cpu / (static_cast<double>(bytes) / 1073741824.0);
  r.ok = true;
  return r;
}

// The file holds the head area and frames 1..frames, each stamped with its number.
bool CheckFile(const std::string& name, int64_t frameBytes, int32_t frames) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::lseek(fd, 0, SEEK_END) == kHead + frameBytes * frames;
  for (int32_t k = 1; ok && k <= frames; ++k) {
    int32_t stamp = 0;
    ok = ::pread(fd, &stamp, sizeof stamp, kHead + (k - 1) * frameBytes) == sizeof stamp && stamp == k;
  }
  ::close(fd);
  return ok;
}

Result RunOurs(const Options& o, int32_t width, int32_t height, int32_t count, bool blocks) {
  ResetAppState();
  ResetCamState();
  ResetFilesState();
  AppState& app = App();
  app.gaCamPar(0, CP_LineLen) = width;
  app.gaCamPar(0, CP_NumLin) = height;
  app.gstrDataPath = o.dir;
  app.gaCamParRecords[0].lngFrameRate = 1000;
  Cam().CamVers.lngSequenceCount = 1;
  FilesState& st = FilesMod();
  st.gstrLastFilePath = o.dir;
  st.gbolMbBlocks = blocks;
  st.gintMbBlocks = 16;
  Boxes boxes;
  boxes.from = "1";
  boxes.to = std::to_string(count);
  boxes.stem = "files_save_bench_" + std::to_string(::getpid());
  RawSaver& saver = *st.fileDialogSaver;
  saver.SetView(&boxes);
  saver.bSaveFlag = true;
  saver.mlngFramesStored = 0;
  app.gLastAction = 8;
  int32_t stored = 0;
  const bench::Stopwatch watch;
  const int32_t result = saver.DoRawDataAutoSaveFileActions(1, 100, "", 0, stored);
  const bench::Span span = watch.Elapsed();
  const double seconds = span.wall, cpu = span.processCpu;
  app.gLastAction = 0;
  const int64_t frameBytes = int64_t{width} * height;
  const std::string name = o.dir + "/" + boxes.stem + ".rec";
  Result r = Rate(kHead + frameBytes * count, seconds, cpu);
  r.ok = result == 0 && stored == count && CheckFile(name, frameBytes, count);
  if (!r.ok) std::fprintf(stderr, "save failed: result %d, %d of %d frames stored\n", result, stored, count);
  ::unlink(name.c_str());
  saver.SetView(nullptr);
  return r;
}

Result RunBare(const Options& o, MemoryFrames& frames, int32_t count) {
  const std::string name = o.dir + "/files_save_bench_bare_" + std::to_string(::getpid()) + ".rec";
  const int64_t frameBytes = static_cast<int64_t>(frames.Bytes().size());
  void* raw = nullptr;
  if (posix_memalign(&raw, 4096, kBareChunk) != 0) return {};
  std::unique_ptr<uint8_t, decltype(&std::free)> chunk(static_cast<uint8_t*>(raw), &std::free);
  const bench::Stopwatch watch;
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_DIRECT | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  const int64_t total = kHead + frameBytes * count;
  std::vector<uint8_t> frame = frames.Bytes();
  for (int64_t at = 0; ok && at < total;) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(kBareChunk, total - at));
    // The same bytes as the .rec: zeros in the head, then frames stamped 1, 2 ...
    for (size_t i = 0; i < n;) {
      const int64_t pos = at + static_cast<int64_t>(i);
      if (pos < kHead) {
        const size_t z = static_cast<size_t>(std::min<int64_t>(kHead - pos, static_cast<int64_t>(n - i)));
        std::memset(chunk.get() + i, 0, z);
        i += z;
        continue;
      }
      const int64_t k = (pos - kHead) / frameBytes, offset = (pos - kHead) % frameBytes;
      const int32_t number = static_cast<int32_t>(k + 1);
      std::memcpy(frame.data(), &number, sizeof number);
      const size_t c = static_cast<size_t>(std::min<int64_t>(frameBytes - offset, static_cast<int64_t>(n - i)));
      std::memcpy(chunk.get() + i, frame.data() + offset, c);
      i += c;
    }
    ok = ::pwrite(fd, chunk.get(), n, at) == static_cast<ssize_t>(n);
    at += static_cast<int64_t>(n);
  }
  if (fd >= 0) {
    ok = ok && ::fdatasync(fd) == 0;
    ::close(fd);
  }
  const bench::Span span = watch.Elapsed();
  Result r = Rate(total, span.wall, span.processCpu);
  r.ok = ok && CheckFile(name, frameBytes, count);
  ::unlink(name.c_str());
  return r;
}

// fio writing the same amount: direct, io_uring, 4 MiB at queue depth 4.
Result RunFio(const Options& o, int64_t bytes) {
  const bench::FioFigures f = bench::FioWrite(o.dir + "/files_save_bench_fio_" + std::to_string(::getpid()) + ".bin",
                                              static_cast<uint64_t>(bytes), 4u << 20, 4);
  Result r;
  r.mibs = f.mibs;
  r.cpuPerGiB = f.cpuPerGiB;
  r.ok = f.ok;
  return r;
}

// A side of the rounds: the run's MiB/s and CPU per GiB.
bench::Rounds::Run Side(std::function<Result()> run) {
  return [run = std::move(run)](bench::Sample& sample) {
    const Result r = run();
    if (!r.ok) return false;
    sample.Set("MiB/s", r.mibs);
    sample.Set("CPU s/GiB", r.cpuPerGiB);
    return true;
  };
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--dir" && i + 1 < argc) {
      o.dir = argv[++i];
    } else if (a == "--size" && i + 1 < argc) {
      o.size = std::atoll(argv[++i]);
    } else if (a == "--rounds" && i + 1 < argc) {
      o.rounds = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--no-fio") {
      o.fio = false;
    } else if (a == "--no-bitmaps") {
      o.bitmaps = false;
    } else if (a == "--bitmaps-only") {
      o.raw = false;
    } else {
      std::fprintf(stderr,
                   "usage: %s [--dir DIR] [--size BYTES] [--rounds N] [--no-fio] [--no-bitmaps | --bitmaps-only]\n",
                   argv[0]);
      return 2;
    }
  }
  // The picture control of the bitmap series is a widget.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt(argc, argv);
  NoWaits waits;
  CamControl::InstallWaitService(&waits);
  bool failed = false;
  struct Geometry {
    int32_t width, height;
  } geometries[] = {{1280, 1024}, {640, 480}};
  for (const Geometry& g : geometries) {
    if (!o.raw) break;
    const int64_t frameBytes = int64_t{g.width} * g.height;
    const int32_t count = static_cast<int32_t>(std::max<int64_t>(1, (o.size - kHead) / frameBytes));
    const int64_t bytes = kHead + frameBytes * count;
    MemoryFrames frames(frameBytes);
    Neighbours set;
    set.frames = &frames;
    InstallNeighbours(set);
    std::printf("%d x %d: %d frames, %.2f GiB per file, %d rounds (bare loop: O_DIRECT 4 MiB pwrite; fio: io_uring "
                "direct 4 MiB QD 4)\n",
                g.width, g.height, count, static_cast<double>(bytes) / 1073741824.0, o.rounds);
    bench::Rounds r(o.rounds);
    r.ShowRounds(true);
    const size_t single = r.Side("saver, frame by frame",
                                 Side([&] { return RunOurs(o, g.width, g.height, count, false); }));
    const size_t bare = r.Side("bare loop", Side([&] { return RunBare(o, frames, count); }));
    const size_t blocks = r.Side("saver, 16 MB blocks",
                                 Side([&] { return RunOurs(o, g.width, g.height, count, true); }));
    if (o.fio) {
      // fio yields no figures where it is not installed.
      r.Side("fio", [&](bench::Sample& sample) {
        const Result f = RunFio(o, bytes);
        if (f.ok) {
          sample.Set("MiB/s", f.mibs);
          sample.Set("CPU s/GiB", f.cpuPerGiB);
        }
        return true;
      });
    }
    failed = !r.Go() || failed;
    r.PrintSides();
    std::printf("  (target: saver / bare >= 0.95)\n");
    r.PrintRatio(single, bare, "MiB/s");
    r.PrintRatio(blocks, bare, "MiB/s");
    r.PrintRatio(single, bare, "CPU s/GiB");
    r.PrintRatio(blocks, bare, "CPU s/GiB");
  }
  InstallNeighbours({});
  if (o.bitmaps) failed = !RunBitmapSeriesBench(o.dir, o.rounds) || failed;
  CamControl::InstallWaitService(nullptr);
  if (failed) std::printf("a save or a file check failed\n");
  return failed ? 1 : 0;
}
