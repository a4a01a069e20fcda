// Writes a record file of 4 GiB through OpenN / WriteN / CloseN with the
// buffers the recording software uses (400 x 0x40000), in blocks of 1 MiB
// and of 2.7 MB, and prints the rate, the process's CPU time and the longest
// WriteN call. In the same run fio writes the same amount to the same file
// system with direct I/O through io_uring, at our buffer size and queue
// depth 4, and the program prints our rate over fio's.
//
//   recstream_bench [--dir DIR] [--size BYTES] [--repeat N] [--no-fio]
//
// DIR defaults to the current folder; the files are deleted afterwards.

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "RecStream.h"

namespace {

constexpr uint32_t kBufferSize = 0x40000;
constexpr uint32_t kBuffers = 400;

struct Options {
  std::string dir = ".";
  uint64_t size = 4ull << 30;
  int repeat = 1;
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
  double openCpuSeconds = 0;  // mostly the ring's fresh pages
  double closeSeconds = 0;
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
  const Cpu cpu0 = CpuSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  int32_t opened = OpenN(name.c_str(), 1310720, 0, 2);
  if (opened < 0) {
    std::fprintf(stderr, "OpenN(%s) = %d\n", name.c_str(), opened);
    return r;
  }
  const auto tOpen = std::chrono::steady_clock::now();
  const Cpu cpuOpen = CpuSeconds();
  uint64_t written = 0;
  uint64_t counter = 0;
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
  // Spot check: the last block's counter sits where it belongs.
  bool contentOk = false;
  if (sizeOk) {
    FILE* f = std::fopen(name.c_str(), "rb");
    uint64_t stamp = 0;
    if (f != nullptr) {
      std::fseek(f, static_cast<long>((counter - 1) * block), SEEK_SET);
      contentOk = std::fread(&stamp, sizeof stamp, 1, f) == 1 && stamp == counter;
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
  r.openSeconds = std::chrono::duration<double>(tOpen - t0).count();
  r.openCpuSeconds = (cpuOpen.user + cpuOpen.system) - (cpu0.user + cpu0.system);
  r.closeSeconds = std::chrono::duration<double>(t1 - tClose).count();
  r.ok = true;
  return r;
}

// fio's write rate in MiB/s (0 when fio cannot be run) and its CPU share.
double RunFio(const Options& o, double& cpuPercent) {
  const std::string name = o.dir + "/recstream_bench_fio_" + std::to_string(getpid()) + ".bin";
  const std::string cmd = "fio --name=recstream --filename='" + name + "' --rw=write --size=" + std::to_string(o.size) +
                          " --direct=1 --ioengine=io_uring --bs=" + std::to_string(kBufferSize) +
                          " --iodepth=4 --fallocate=none --end_fsync=1 --output-format=terse --terse-version=3 "
                          "2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  if (p != nullptr) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  unlink(name.c_str());
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t i = 0; i <= out.size(); ++i) {
    if (i == out.size() || out[i] == ';') {
      fields.push_back(out.substr(start, i - start));
      start = i + 1;
    }
  }
  // Terse version 3: field 48 is the write rate in KiB/s, 88 and 89 the
  // user and system CPU shares.
  if (fields.size() < 89) {
    return 0;
  }
  cpuPercent = std::atof(fields[87].c_str()) + std::atof(fields[88].c_str());
  return std::atof(fields[47].c_str()) / 1024.0;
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
    } else if (a == "--repeat" && i + 1 < argc) {
      o.repeat = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--no-fio") {
      o.fio = false;
    } else {
      std::fprintf(stderr, "usage: %s [--dir DIR] [--size BYTES] [--repeat N] [--no-fio]\n", argv[0]);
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
  std::printf("recstream_bench: %.0f MiB per run to %s (%.1f GiB free), ring %u x %u bytes\n", o.size / 1048576.0,
              o.dir.c_str(), avail / 1073741824.0, kBuffers, kBufferSize);

  const uint32_t blocks[] = {1048576, 2700000};
  double best[2] = {0, 0};
  for (int b = 0; b < 2; ++b) {
    for (int rep = 0; rep < o.repeat; ++rep) {
      Result r = RunOurs(o, blocks[b]);
      if (!r.ok) {
        return 1;
      }
      const double rate = MiBs(o.size, r.seconds);
      best[b] = std::max(best[b], rate);
      const double cpu = r.userSeconds + r.systemSeconds;
      std::printf(
          "RecStream block %7u: %8.1f MiB/s  %.2f s  CPU %.2f s (user %.2f, system %.2f; %.1f %% of one core)\n"
          "    longest WriteN %.2f ms, %llu of %llu calls found the ring full; longest call with room %.3f ms\n"
          "    OpenN %.3f s (CPU %.2f s), CloseN %.3f s\n",
          blocks[b], rate, r.seconds, cpu, r.userSeconds, r.systemSeconds, 100.0 * cpu / r.seconds, r.longestWriteMs,
          static_cast<unsigned long long>(r.waited),
          static_cast<unsigned long long>((o.size + blocks[b] - 1) / blocks[b]), r.longestAtOnceMs, r.openSeconds,
          r.openCpuSeconds, r.closeSeconds);
      std::fflush(stdout);
    }
  }
  if (!o.fio) {
    return 0;
  }
  double fioBest = 0;
  for (int rep = 0; rep < o.repeat; ++rep) {
    double cpu = 0;
    double rate = RunFio(o, cpu);
    if (rate <= 0) {
      std::printf("fio could not be run (install the Debian package fio)\n");
      return 0;
    }
    fioBest = std::max(fioBest, rate);
    std::printf("fio io_uring direct bs=%u iodepth=4: %8.1f MiB/s  (CPU %.1f %% of one core)\n", kBufferSize, rate,
                cpu);
    std::fflush(stdout);
  }
  for (int b = 0; b < 2; ++b) {
    std::printf("ratio RecStream/fio, block %7u: %.3f\n", blocks[b], best[b] / fioBest);
  }
  return 0;
}
