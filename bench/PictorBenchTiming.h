#pragma once

// The timing the picture control's benchmarks share: each timing is the
// fastest batch within a time slice (the machine is shared: a batch that was
// preempted says nothing about the code), and rounds interleave ours and the
// peer, the order alternating, giving rates per second and the ratio of each
// round (ours / peer).

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

namespace pictorbench {

// The rounds the first argument asks for (at least 1; 5 without one).
inline int Rounds(int argc, char** argv) { return argc > 1 ? std::max(1, std::atoi(argv[1])) : 5; }

// Seconds per call: `run` in batches of `batch` for `slice` seconds, the
// fastest batch taken.
inline double Time(const std::function<void()>& run, int batch = 4, double slice = 0.2) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  double best = 1e9;
  do {
    const auto begin = Clock::now();
    for (int i = 0; i < batch; ++i) run();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - begin).count() / batch);
  } while (std::chrono::duration<double>(Clock::now() - start).count() < slice);
  return best;
}

struct Stats {
  double min, median, max;
};

inline Stats Of(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values.front(), values[values.size() / 2], values.back()};
}

// The rates of both and the ratio over interleaved rounds.
struct Comparison {
  Stats ours, peer, ratio;
};

inline Comparison Compare(int rounds, const std::function<void()>& ours, const std::function<void()>& peer,
                          int batch = 4, double slice = 0.2) {
  std::vector<double> oursRate, peerRate, ratio;
  for (int round = 0; round < rounds; ++round) {
    double a, b;
    if (round % 2 == 0) {
      a = Time(ours, batch, slice);
      b = Time(peer, batch, slice);
    } else {
      b = Time(peer, batch, slice);
      a = Time(ours, batch, slice);
    }
    oursRate.push_back(1 / a);
    peerRate.push_back(1 / b);
    ratio.push_back(b / a);
  }
  return {Of(oursRate), Of(peerRate), Of(ratio)};
}

}  // namespace pictorbench
