// Writes a record file of 4 GiB through OpenN / WriteN / CloseN with the
// buffers the recording software uses (400 x 0x40000), in blocks of 1 MiB,
// and prints the rate, the CPU time per GiB and the longest WriteN call.
// OpenN returns before the ring's pages are present (the kernel zeroes each
// fresh page, and may compact memory for huge pages: milliseconds to
// seconds); the writer makes them present while it has nothing to write.
// The program prints how long OpenN took and when the first WriteN came
// back, and when the writer had gone through the ring. The rate and the CPU
// per GiB count the whole recording, from OpenN's call to CloseN's return,
// the ring's preparation in it (a recording pays it every time); the steady
// rate after the preparation is printed beside them. In each round, fio
// writes the same amount to the same folder with direct I/O through
// io_uring, blocks of 1 MiB and 4 MiB at queue depths 4 and 16; the program
// prints our rate over the best fio of the round and the CPU per GiB of
// both, and min / median / max over the rounds.
// fio writes from its own buffers and copies nothing, while WriteN must copy
// each block into the ring before it returns (the caller may reuse its
// buffer at once). So each round also copies the same bytes, in blocks of
// the same size, into a ring of the same size (its pages made present in the
// time counted, as ours are), once with memcpy and once with streaming
// stores, and prints
// our CPU per GiB over that of fio plus the cheaper copy: the bare path that
// does the same work. The CPU target is judged on that ratio; the ratio over
// fio alone is printed beside it. The three (ours, fio, the copies) run in
// the harness's rounds, their order rotating round by round; a failed write,
// a wrong file or a wrong copy stops the rounds.
//
//   bench_recstream [--dir DIR] [--size BYTES] [--rounds N] [--no-fio]
//
// DIR defaults to the current folder; the files are deleted afterwards.
// The exit status is 1 when a write fails or the file comes out wrong.

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <immintrin.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchHarness.h"
#include "FioWrite.h"
#include "CRecStream.h"
#include "RecStream.h"
#include "RecStreamLibrary.h"

namespace {

constexpr uint32_t kBufferSize = 0x40000;
constexpr uint32_t kBuffers = 400;

struct Options {
  std::string dir = ".";
  uint64_t size = 4ull << 30;
  int rounds = 3;
  bool fio = true;
};

struct Result {
  double seconds = 0;
  double userSeconds = 0;
  double systemSeconds = 0;
  double longestWriteMs = 0;
  double longestAtOnceMs = 0;  // longest call that found room in the ring
  uint64_t waited = 0;         // calls that found the ring too full
  double openSeconds = 0;
  double openCpuSeconds = 0;
  double firstWriteSeconds = 0;  // from OpenN's call to the first WriteN's return
  double prepareSeconds = 0;     // until the writer had made the ring present
  double prepareCpuSeconds = 0;
  double closeSeconds = 0;
  uint64_t timedBytes = 0;  // written after the ring was present (all but the first block)
  double wholeSeconds = 0;  // from OpenN's call to CloseN's return
  double wholeCpuSeconds = 0;
  bool ok = false;
};

// User and system CPU seconds of the whole process (both threads).
struct Cpu {
  double user;
  double system;
};

Cpu CpuSeconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return {static_cast<double>(ru.ru_utime.tv_sec) + static_cast<double>(ru.ru_utime.tv_usec) / 1e6,
          static_cast<double>(ru.ru_stime.tv_sec) + static_cast<double>(ru.ru_stime.tv_usec) / 1e6};
}

double MiBs(uint64_t bytes, double seconds) {
  return seconds > 0 ? static_cast<double>(bytes) / 1048576.0 / seconds : 0;
}

Result RunOurs(const Options& o, uint32_t block) {
  Result r;
  const std::string name = o.dir + "/recstream_bench_" + std::to_string(getpid()) + ".rec";
  std::vector<uint8_t> data(block);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);
  if (BuffersizeN(kBufferSize) != 0 || BuffersN(kBuffers) != 0) {
    std::fprintf(stderr, "buffer settings refused\n");
    return r;
  }
  const Cpu cpuBeforeOpen = CpuSeconds();
  const auto tBeforeOpen = std::chrono::steady_clock::now();
  int32_t opened = OpenN(name.c_str(), 1310720, 0, 2);
  if (opened < 0) {
    std::fprintf(stderr, "OpenN(%s) = %d\n", name.c_str(), opened);
    return r;
  }
  const auto tOpened = std::chrono::steady_clock::now();
  const Cpu cpuOpened = CpuSeconds();
  uint64_t written = 0;
  uint64_t counter = 1;
  std::memcpy(data.data(), &counter, sizeof counter);
  const uint32_t firstBlock = static_cast<uint32_t>(std::min<uint64_t>(block, o.size));
  if (int32_t rc = WriteN(data.data(), firstBlock, firstBlock); rc < 0) {
    std::fprintf(stderr, "first WriteN = %d\n", rc);
    CloseN();
    unlink(name.c_str());
    return r;
  }
  written = firstBlock;
  const auto tFirst = std::chrono::steady_clock::now();
  if (!RecStreamWriter().WaitRingPrepared(600000)) {
    std::fprintf(stderr, "the writer did not make the ring present within 600 s\n");
  }
  const auto t0 = std::chrono::steady_clock::now();
  const Cpu cpu0 = CpuSeconds();
  double longest = 0;
  double longestAtOnce = 0;
  uint64_t waited = 0;
  while (written < o.size) {
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(block, o.size - written));
    ++counter;
    std::memcpy(data.data(), &counter, sizeof counter);
    const bool room = GetWriteN(0) > n;
    const auto w0 = std::chrono::steady_clock::now();
    int32_t rc = WriteN(data.data(), n, n);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - w0).count();
    longest = std::max(longest, ms);
    if (room) {
      longestAtOnce = std::max(longestAtOnce, ms);
    } else {
      ++waited;
    }
    if (rc < 0) {
      std::fprintf(stderr, "WriteN = %d after %llu bytes\n", rc, static_cast<unsigned long long>(written));
      CloseN();
      unlink(name.c_str());
      return r;
    }
    written += n;
  }
  const auto tClose = std::chrono::steady_clock::now();
  int32_t closed = CloseN();
  const auto t1 = std::chrono::steady_clock::now();
  const Cpu cpu1 = CpuSeconds();
  struct stat st {};
  bool sizeOk = stat(name.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_size) == o.size;
  // Spot check: the first block's counter (written while the ring was being
  // made present), a middle one's and the last one's sit where they belong.
  bool contentOk = false;
  if (sizeOk) {
    FILE* f = std::fopen(name.c_str(), "rb");
    if (f != nullptr) {
      contentOk = true;
      for (uint64_t n : {uint64_t{1}, (counter + 1) / 2, counter}) {
        uint64_t stamp = 0;
        std::fseek(f, static_cast<long>((n - 1) * block), SEEK_SET);
        contentOk = contentOk && std::fread(&stamp, sizeof stamp, 1, f) == 1 && stamp == n;
      }
      std::fclose(f);
    }
  }
  unlink(name.c_str());
  if (closed != 0 || !sizeOk || !contentOk) {
    std::fprintf(stderr, "CloseN = %d, size %s, content %s\n", closed, sizeOk ? "right" : "WRONG",
                 contentOk ? "right" : "WRONG");
    return r;
  }
  r.seconds = std::chrono::duration<double>(t1 - t0).count();
  r.userSeconds = cpu1.user - cpu0.user;
  r.systemSeconds = cpu1.system - cpu0.system;
  r.longestWriteMs = longest;
  r.longestAtOnceMs = longestAtOnce;
  r.waited = waited;
  r.openSeconds = std::chrono::duration<double>(tOpened - tBeforeOpen).count();
  r.openCpuSeconds = (cpuOpened.user + cpuOpened.system) - (cpuBeforeOpen.user + cpuBeforeOpen.system);
  r.firstWriteSeconds = std::chrono::duration<double>(tFirst - tBeforeOpen).count();
  r.prepareSeconds = std::chrono::duration<double>(t0 - tBeforeOpen).count();
  r.prepareCpuSeconds = (cpu0.user + cpu0.system) - (cpuBeforeOpen.user + cpuBeforeOpen.system);
  r.timedBytes = o.size - firstBlock;
  r.closeSeconds = std::chrono::duration<double>(t1 - tClose).count();
  r.wholeSeconds = std::chrono::duration<double>(t1 - tBeforeOpen).count();
  r.wholeCpuSeconds = (cpu1.user + cpu1.system) - (cpuBeforeOpen.user + cpuBeforeOpen.system);
  r.ok = true;
  return r;
}

struct FioResult {
  double mibs = 0;       // 0 when fio cannot be run
  double cpuPerGiB = 0;  // user and system seconds per GiB written
};

// One fio job like ours: the same size to the same folder, direct I/O
// through io_uring, block size bs at queue depth depth, synced at the end.
FioResult RunFio(const Options& o, uint32_t bs, int depth) {
  const bench::FioFigures f =
      bench::FioWrite(o.dir + "/recstream_bench_fio_" + std::to_string(getpid()) + ".bin", o.size, bs, depth);
  return {f.mibs, f.cpuPerGiB};
}

// A copy of n bytes (a multiple of 64, the target 16-byte aligned) with
// streaming stores, which leave the target out of the caches.
void StreamingCopy(uint8_t* to, const uint8_t* from, size_t n) {
  for (size_t i = 0; i < n; i += 64) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 48));
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), a);
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 16), b);
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 32), c);
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 48), d);
  }
  _mm_sfence();
}

// CPU seconds per GiB of copying size bytes in blocks of block bytes into a
// ring of ring bytes, whose pages are made present first (counted in, as
// our ring's preparation is), with memcpy or with streaming stores. The copy
// is checked at the end; a negative result means it came out wrong.
double CopyCpuPerGiB(uint64_t size, uint32_t block, size_t ring, bool streaming) {
  std::vector<uint8_t> source(block);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 7 + 3);
  timespec c0{}, c1{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
  std::vector<uint8_t> target(ring, 1);
  size_t at = 0;
  size_t last = 0;
  uint64_t counter = 0;
  for (uint64_t done = 0; done < size; done += block) {
    ++counter;
    std::memcpy(source.data(), &counter, sizeof counter);
    if (at + block > ring) at = 0;
    if (streaming) {
      StreamingCopy(target.data() + at, source.data(), block);
    } else {
      std::memcpy(target.data() + at, source.data(), block);
    }
    last = at;
    at += block;
  }
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
  if (std::memcmp(target.data() + last, source.data(), block) != 0) return -1;
  const double seconds = static_cast<double>(c1.tv_sec - c0.tv_sec) + static_cast<double>(c1.tv_nsec - c0.tv_nsec) / 1e9;
  return seconds / (static_cast<double>(size) / 1073741824.0);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--dir" && i + 1 < argc) {
      o.dir = argv[++i];
    } else if (a == "--size" && i + 1 < argc) {
      o.size = std::strtoull(argv[++i], nullptr, 0);
    } else if (a == "--rounds" && i + 1 < argc) {
      o.rounds = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--no-fio") {
      o.fio = false;
    } else {
      std::fprintf(stderr, "usage: %s [--dir DIR] [--size BYTES] [--rounds N] [--no-fio]\n", argv[0]);
      return 2;
    }
  }
  struct statvfs vfs {};
  if (statvfs(o.dir.c_str(), &vfs) != 0) {
    std::perror(o.dir.c_str());
    return 1;
  }
  const uint64_t avail = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  if (avail < o.size + o.size / 10 + (1ull << 30)) {
    std::fprintf(stderr, "%s has %.1f GiB free; %.1f GiB are needed\n", o.dir.c_str(), avail / 1073741824.0,
                 (o.size + o.size / 10 + (1ull << 30)) / 1073741824.0);
    return 1;
  }
  std::printf("bench_recstream: %.0f MiB per run to %s (%.1f GiB free), ring %u x %u bytes\n", o.size / 1048576.0,
              o.dir.c_str(), avail / 1073741824.0, kBuffers, kBufferSize);

  constexpr uint32_t kBlock = 1048576;
  struct FioCase {
    uint32_t bs;
    int depth;
  };
  const FioCase fioCases[] = {{1u << 20, 4}, {1u << 20, 16}, {4u << 20, 4}, {4u << 20, 16}};
  // The sides of a round: ours, the best of the fio jobs and the memcpy of
  // the same bytes, the order rotating round by round. When fio cannot be
  // run, its side and the copy yield nothing from then on and only ours is
  // measured.
  bool fioRan = o.fio;
  bench::Rounds rounds(o.rounds);
  int oursRound = 0;
  const size_t ours = rounds.Side("RecStream", [&](bench::Sample& sample) {
    const int round = ++oursRound;
    const Result r = RunOurs(o, kBlock);
    if (!r.ok) return false;
    // The whole recording, the ring's preparation in it; and the steady
    // part after it.
    const double wholeRate = MiBs(o.size, r.wholeSeconds);
    const double wholeCpuPerGiB = r.wholeCpuSeconds / (static_cast<double>(o.size) / 1073741824.0);
    const double rate = MiBs(r.timedBytes, r.seconds);
    const double gib = static_cast<double>(r.timedBytes) / 1073741824.0;
    const double cpuPerGiB = (r.userSeconds + r.systemSeconds) / gib;
    std::printf(
        "round %d RecStream block %u: %8.1f MiB/s  %.2f s  CPU %.3f s/GiB from OpenN to CloseN\n"
        "    after the ring was present: %8.1f MiB/s  %.2f s  CPU %.3f s/GiB (user %.2f s, system %.2f s)\n"
        "    longest WriteN %.2f ms, %llu of %llu calls found the ring full; longest call with room %.3f ms\n"
        "    OpenN %.3f s (CPU %.3f s), first WriteN back %.3f s after OpenN was called; ring present after %.3f s\n"
        "    (CPU %.2f s in all, before the clock); CloseN %.3f s\n",
        round, kBlock, wholeRate, r.wholeSeconds, wholeCpuPerGiB, rate, r.seconds, cpuPerGiB, r.userSeconds,
        r.systemSeconds, r.longestWriteMs,
        static_cast<unsigned long long>(r.waited), static_cast<unsigned long long>((o.size + kBlock - 1) / kBlock),
        r.longestAtOnceMs, r.openSeconds, r.openCpuSeconds, r.firstWriteSeconds, r.prepareSeconds,
        r.prepareCpuSeconds, r.closeSeconds);
    std::fflush(stdout);
    sample.Set("MiB/s", wholeRate);
    sample.Set("CPU s/GiB", wholeCpuPerGiB);
    sample.Set("steady MiB/s", rate);
    sample.Set("steady CPU s/GiB", cpuPerGiB);
    sample.Set("longest WriteN ms", r.longestWriteMs);
    sample.Set("longest WriteN with room ms", r.longestAtOnceMs);
    sample.Set("ring present s", r.prepareSeconds);
    return true;
  });
  if (!o.fio) {
    if (!rounds.Go()) return 1;
    rounds.PrintSides();
    return 0;
  }
  int fioRound = 0;
  const size_t fio = rounds.Side("best fio of the round", [&](bench::Sample& sample) {
    const int round = ++fioRound;
    if (!fioRan) return true;
    FioResult best;
    const FioCase* bestCase = nullptr;
    for (const FioCase& c : fioCases) {
      const FioResult f = RunFio(o, c.bs, c.depth);
      if (f.mibs <= 0) {
        std::printf("fio could not be run (install the Debian package fio)\n");
        fioRan = false;
        return true;
      }
      std::printf("round %d fio io_uring direct bs %uM QD %2d: %8.1f MiB/s  CPU %.3f s/GiB\n", round, c.bs >> 20,
                  c.depth, f.mibs, f.cpuPerGiB);
      std::fflush(stdout);
      if (f.mibs > best.mibs) {
        best = f;
        bestCase = &c;
      }
    }
    std::printf("round %d best fio: bs %uM QD %d\n", round, bestCase->bs >> 20, bestCase->depth);
    sample.Set("MiB/s", best.mibs);
    sample.Set("CPU s/GiB", best.cpuPerGiB);
    return true;
  });
  int copyRound = 0;
  const size_t copy = rounds.Side("the cheaper copy into a ring", [&](bench::Sample& sample) {
    const int round = ++copyRound;
    if (!fioRan) return true;
    const size_t ring = static_cast<size_t>(kBuffers) * kBufferSize;
    const double memcpyPerGiB = CopyCpuPerGiB(o.size, kBlock, ring, false);
    const double streamingPerGiB = CopyCpuPerGiB(o.size, kBlock, ring, true);
    if (memcpyPerGiB < 0 || streamingPerGiB < 0) {
      std::fprintf(stderr, "the comparator's copy came out wrong\n");
      return false;
    }
    std::printf("round %d copy of the same bytes into a ring: memcpy CPU %.3f s/GiB, streaming stores %.3f s/GiB\n",
                round, memcpyPerGiB, streamingPerGiB);
    sample.Set("memcpy CPU s/GiB", memcpyPerGiB);
    sample.Set("streaming CPU s/GiB", streamingPerGiB);
    sample.Set("CPU s/GiB", std::min(memcpyPerGiB, streamingPerGiB));
    return true;
  });
  if (!rounds.Go()) return 1;
  rounds.PrintSides();
  // Round by round: our rate over the best fio's, our CPU per GiB over that
  // fio's plus the cheaper copy's (the same work on both sides: the target),
  // and over that fio's alone.
  const bench::Series oursCpu = rounds.Of(ours, "CPU s/GiB");
  const bench::Series fioCpu = rounds.Of(fio, "CPU s/GiB");
  const bench::Series copyCpu = rounds.Of(copy, "CPU s/GiB");
  bench::Series fioAndCopy{"that fio + the cheaper copy", "CPU s/GiB", {}};
  for (size_t i = 0; i < fioCpu.values.size() && i < copyCpu.values.size(); ++i) {
    fioAndCopy.Add(fioCpu.values[i] + copyCpu.values[i]);
  }
  bench::Series rate = bench::Ratio(rounds.Of(ours, "MiB/s"), rounds.Of(fio, "MiB/s"));
  rate.name = "RecStream / best fio of the round";
  rate.unit = "MiB/s ratio (target: median >= 1.0, min >= 0.9)";
  bench::Series cpu = bench::Ratio(oursCpu, fioCpu);
  cpu.name = "RecStream / that fio alone";
  cpu.unit = "CPU per GiB ratio (fio copies nothing)";
  bench::Series cpuCopy = bench::Ratio(oursCpu, fioAndCopy);
  cpuCopy.name = "RecStream / that fio + the cheaper copy";
  cpuCopy.unit = "CPU per GiB ratio (the same work on both sides; target <= 1.2)";
  if (rate.Spread().empty) return 0;
  bench::Print(rate);
  bench::Print(cpuCopy);
  bench::Print(cpu);
  const bool met = rate.Spread().median >= 1.0 && rate.Spread().min >= 0.9 && cpuCopy.Spread().max <= 1.2;
  std::printf("%s\n", met ? "targets met" : "targets NOT met");
  return 0;
}

