#pragma once

// fio as the comparator of the writing benchmarks: one job writing `bytes`
// sequentially into `file` with direct I/O through io_uring, block size `bs`
// at queue depth `depth`, synced at the end; the file is removed after it.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

struct FioFigures {
  double mibs = 0;       // write rate; 0 when fio could not be run
  double cpuPerGiB = 0;  // user and system CPU seconds per GiB written
  bool ok = false;
};

inline FioFigures FioWrite(const std::string& file, uint64_t bytes, uint64_t bs, int depth) {
  const std::string cmd = "fio --name=bench --filename='" + file + "' --rw=write --size=" + std::to_string(bytes) +
                          " --direct=1 --ioengine=io_uring --bs=" + std::to_string(bs) +
                          " --iodepth=" + std::to_string(depth) +
                          " --fallocate=none --end_fsync=1 --output-format=terse --terse-version=3 2>/dev/null";
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  ::unlink(file.c_str());
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t i = 0; i <= out.size(); ++i) {
    if (i == out.size() || out[i] == ';') {
      fields.push_back(out.substr(start, i - start));
      start = i + 1;
    }
  }
  // Terse version 3 (fields counted from 1): 48 the write rate in KiB/s,
  // 50 the write run time in ms, 88 and 89 the user and system CPU in per
  // cent of the run time.
  FioFigures f;
  if (fields.size() < 89) return f;
  const double seconds = std::atof(fields[49].c_str()) / 1000.0;
  const double cpuSeconds = (std::atof(fields[87].c_str()) + std::atof(fields[88].c_str())) / 100.0 * seconds;
  f.mibs = std::atof(fields[47].c_str()) / 1024.0;
  f.cpuPerGiB = cpuSeconds / (static_cast<double>(bytes) / 1073741824.0);
  f.ok = f.mibs > 0;
  return f;
}

}  // namespace bench
