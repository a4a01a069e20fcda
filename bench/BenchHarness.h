#pragma once

// The harness of every benchmark program in this folder.
//
// - Clocks: wall time (steady clock) and CPU time of the process and of the
//   calling thread; a Stopwatch reads all three at once.
// - Rounds: the sides of a comparison (ours and its comparators), each run
//   once per round, the order rotating by one every round (two sides
//   alternate), so that neither side always runs on a warm or a cold
//   machine. Each run of a side yields its figures by name ("frames/s",
//   "CPU us/frame", ...); a check hook runs after every round and stops the
//   rounds when the output came out wrong.
// - Printing, one line format for every figure and every ratio:
//     "  <what>   min <v>  median <v>  max <v>  <unit>"
//   A ratio is taken round by round (ours / comparator in the same round)
//   and printed in the same line format, its unit "<figure> ratio".

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// ---- clocks ----

inline double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// CPU seconds of a clock: CLOCK_PROCESS_CPUTIME_ID, CLOCK_THREAD_CPUTIME_ID
// or the clock of another thread (pthread_getcpuclockid); 0 when unreadable.
inline double CpuSeconds(clockid_t clock) {
  timespec t{};
  if (::clock_gettime(clock, &t) != 0) return 0;
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline double ProcessCpuSeconds() { return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }
inline double ThreadCpuSeconds() { return CpuSeconds(CLOCK_THREAD_CPUTIME_ID); }

// The CPU clock of a thread of this process by its kernel thread id.
inline clockid_t CpuClockOfThread(int tid) {
  return static_cast<clockid_t>((~static_cast<clockid_t>(tid)) << 3) | 6;
}

// What a stretch of work took: wall seconds and the CPU seconds of the
// process and of the thread that made the stopwatch.
struct Span {
  double wall = 0;
  double processCpu = 0;
  double threadCpu = 0;
};

class Stopwatch {
 public:
  Stopwatch() { Restart(); }
  void Restart() {
    m_start = {WallSeconds(), ProcessCpuSeconds(), ThreadCpuSeconds()};
  }
  Span Elapsed() const {
    return {WallSeconds() - m_start.wall, ProcessCpuSeconds() - m_start.processCpu,
            ThreadCpuSeconds() - m_start.threadCpu};
  }

 private:
  Span m_start;
};

// Seconds per call of `run`: called in batches of `batch` for `slice`
// seconds, the fastest batch taken (on a shared machine a batch that was
// preempted says nothing about the code).
inline double FastestBatch(const std::function<void()>& run, int batch = 4, double slice = 0.2) {
  const double start = WallSeconds();
  double best = std::numeric_limits<double>::infinity();
  do {
    const double begin = WallSeconds();
    for (int i = 0; i < batch; ++i) run();
    best = std::min(best, (WallSeconds() - begin) / batch);
  } while (WallSeconds() - start < slice);
  return best;
}

// Calls per second of `run`, called again and again until `seconds` passed.
inline double CallsPerSecond(const std::function<void()>& run, double seconds) {
  int calls = 0;
  const double start = WallSeconds();
  double elapsed = 0;
  do {
    run();
    ++calls;
    elapsed = WallSeconds() - start;
  } while (elapsed < seconds);
  return calls / elapsed;
}

// ---- statistics ----

// No value: a round in which a side did not yield that figure.
inline constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

struct Stats {
  double min = 0, median = 0, max = 0;
  bool empty = true;
};

// Min, median (the mean of the two middle values for an even count) and
// max of the values, those without a value left out.
inline Stats Of(std::vector<double> values) {
  values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return std::isnan(v); }), values.end());
  Stats s;
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  s.min = values.front();
  s.max = values.back();
  s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  s.empty = false;
  return s;
}

inline double Median(const std::vector<double>& values) { return Of(values).median; }

// ---- series and the line format ----

// One figure over the rounds, a value per round (kNone where it is missing).
struct Series {
  std::string name;  // what: a side, or "a / b" for a ratio
  std::string unit;  // the figure
  std::vector<double> values;

  void Add(double value) { values.push_back(value); }
  Stats Spread() const { return Of(values); }
};

// The one line every figure is printed in.
inline void PrintLine(const std::string& what, const Stats& s, const std::string& unit) {
  if (s.empty) return;
  std::printf("  %-44s min %11.3f  median %11.3f  max %11.3f%s%s\n", what.c_str(), s.min, s.median, s.max,
              unit.empty() ? "" : "  ", unit.c_str());
}

inline void Print(const Series& s) { PrintLine(s.name, s.Spread(), s.unit); }

// Round by round a / b (rounds where either has no value, or b is 0, left
// out).
inline Series Ratio(const Series& a, const Series& b) {
  Series r{a.name + " / " + b.name, a.unit + " ratio", {}};
  const size_t n = std::min(a.values.size(), b.values.size());
  for (size_t i = 0; i < n; ++i) {
    const double x = a.values[i], y = b.values[i];
    r.values.push_back(std::isnan(x) || std::isnan(y) || y == 0 ? kNone : x / y);
  }
  return r;
}

inline void PrintRatio(const Series& a, const Series& b) { Print(Ratio(a, b)); }

// A heading above a group of lines (a case of a benchmark).
inline void Heading(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline void Heading(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::printf("\n");
  std::fflush(stdout);
}

// ---- the runner ----

// The figures one run of a side yields, by name.
class Sample {
 public:
  void Set(const std::string& figure, double value) {
    for (auto& [name, v] : m_figures) {
      if (name == figure) {
        v = value;
        return;
      }
    }
    m_figures.emplace_back(figure, value);
  }
  const std::vector<std::pair<std::string, double>>& Figures() const { return m_figures; }

 private:
  std::vector<std::pair<std::string, double>> m_figures;
};

class Rounds {
 public:
  using Run = std::function<bool(Sample&)>;

  explicit Rounds(int count) : m_count(std::max(1, count)) {}

  // A side: its name and one run of it, which yields its figures and
  // returns false when it failed or its output was wrong. Its index.
  size_t Side(std::string name, Run run) {
    m_sides.push_back({std::move(name), std::move(run), {}});
    return m_sides.size() - 1;
  }

  // The output check after every round (given the round, from 0); false
  // stops the rounds.
  void Check(std::function<bool(int)> check) { m_check = std::move(check); }

  // Prints the figures of every round as it ends (off by default).
  void ShowRounds(bool show) { m_showRounds = show; }

  // The rounds: each runs every side once, round r starting with side
  // r mod sides. False when a run or the check failed (no rounds after it).
  bool Go() {
    const size_t n = m_sides.size();
    for (int round = 0; round < m_count && n > 0; ++round) {
      std::vector<Sample> samples(n);
      for (size_t k = 0; k < n; ++k) {
        const size_t side = (k + static_cast<size_t>(round)) % n;
        if (!m_sides[side].run(samples[side])) {
          std::fprintf(stderr, "round %d: %s failed or its output was wrong\n", round + 1,
                       m_sides[side].name.c_str());
          return false;
        }
      }
      for (size_t side = 0; side < n; ++side) Record(side, round, samples[side]);
      if (m_showRounds) PrintRound(round, samples);
      m_done = round + 1;
      if (m_check && !m_check(round)) {
        std::fprintf(stderr, "round %d: the output check failed\n", round + 1);
        return false;
      }
    }
    return true;
  }

  int Count() const { return m_count; }
  int Done() const { return m_done; }
  size_t SideCount() const { return m_sides.size(); }
  const std::string& Name(size_t side) const { return m_sides[side].name; }

  // Figure `figure` of a side over the rounds done (empty when it never
  // yielded it).
  Series Of(size_t side, const std::string& figure) const {
    for (const Series& s : m_sides[side].series) {
      if (s.unit == figure) return s;
    }
    return {m_sides[side].name, figure, {}};
  }

  void Print(size_t side, const std::string& figure) const { bench::Print(Of(side, figure)); }
  void PrintRatio(size_t side, size_t comparator, const std::string& figure) const {
    bench::PrintRatio(Of(side, figure), Of(comparator, figure));
  }
  // Round by round a side's figure over the best of its comparators in
  // that round (the highest value where higher is better, else the lowest):
  // the headline against the strongest peer. Named "<side> / best of
  // <comparators>".
  Series RatioToBest(size_t side, const std::vector<size_t>& comparators, const std::string& figure,
                     bool higherIsBetter = true) const {
    const Series ours = Of(side, figure);
    Series best{"", figure, {}};
    std::string names;
    for (size_t c : comparators) {
      const Series peer = Of(c, figure);
      names += (names.empty() ? "" : ", ") + m_sides[c].name;
      if (best.values.size() < peer.values.size()) best.values.resize(peer.values.size(), kNone);
      for (size_t i = 0; i < peer.values.size(); ++i) {
        const double v = peer.values[i];
        if (std::isnan(v)) continue;
        double& b = best.values[i];
        if (std::isnan(b) || (higherIsBetter ? v > b : v < b)) b = v;
      }
    }
    best.name = "best of " + names;
    Series ratio = Ratio(ours, best);
    ratio.name = ours.name + " / best of " + names;
    return ratio;
  }
  void PrintRatioToBest(size_t side, const std::vector<size_t>& comparators, const std::string& figure,
                        bool higherIsBetter = true) const {
    bench::Print(RatioToBest(side, comparators, figure, higherIsBetter));
  }
  // Every figure of every side, side by side.
  void PrintSides() const {
    for (const auto& figure : Figures()) {
      for (size_t side = 0; side < m_sides.size(); ++side) Print(side, figure);
    }
  }
  // The names of the figures in the order they first came.
  std::vector<std::string> Figures() const {
    std::vector<std::string> names;
    for (const SideEntry& side : m_sides) {
      for (const Series& s : side.series) {
        if (std::find(names.begin(), names.end(), s.unit) == names.end()) names.push_back(s.unit);
      }
    }
    return names;
  }

 private:
  struct SideEntry {
    std::string name;
    Run run;
    std::vector<Series> series;
  };

  void Record(size_t side, int round, const Sample& sample) {
    SideEntry& entry = m_sides[side];
    for (const auto& [figure, value] : sample.Figures()) {
      auto it = std::find_if(entry.series.begin(), entry.series.end(),
                             [&](const Series& s) { return s.unit == figure; });
      if (it == entry.series.end()) {
        entry.series.push_back({entry.name, figure, {}});
        it = entry.series.end() - 1;
      }
      it->values.resize(static_cast<size_t>(round), kNone);
      it->values.push_back(value);
    }
  }

  void PrintRound(int round, const std::vector<Sample>& samples) const {
    std::printf("  round %d:", round + 1);
    for (size_t side = 0; side < samples.size(); ++side) {
      std::printf("%s %s", side == 0 ? "" : ";", m_sides[side].name.c_str());
      for (const auto& [figure, value] : samples[side].Figures()) std::printf(" %.3f %s", value, figure.c_str());
    }
    std::printf("\n");
    std::fflush(stdout);
  }

  int m_count;
  int m_done = 0;
  bool m_showRounds = false;
  std::vector<SideEntry> m_sides;
  std::function<bool(int)> m_check;
};

// Two calls compared by the fastest batch of each (FastestBatch): their
// rates in `unit` (calls per second) and the ratio ours / comparator,
// printed under `what`. False when the rounds failed.
inline bool CompareCalls(const std::string& what, int rounds, const std::string& oursName,
                         const std::function<void()>& ours, const std::string& peerName,
                         const std::function<void()>& peer, const std::string& unit, int batch = 4,
                         double slice = 0.2) {
  Rounds r(rounds);
  r.Side(oursName, [&](Sample& s) {
    s.Set(unit, 1 / FastestBatch(ours, batch, slice));
    return true;
  });
  r.Side(peerName, [&](Sample& s) {
    s.Set(unit, 1 / FastestBatch(peer, batch, slice));
    return true;
  });
  const bool ok = r.Go();
  Heading("%s", what.c_str());
  r.Print(0, unit);
  r.Print(1, unit);
  r.PrintRatio(0, 1, unit);
  return ok;
}

// Ours against several calls, each by its fastest batch (FastestBatch):
// every rate in `unit`, the ratio to each peer, and the headline over the
// fastest peer of each round. False when the rounds failed.
inline bool CompareCallsWithPeers(const std::string& what, int rounds, const std::string& oursName,
                                  const std::function<void()>& ours,
                                  const std::vector<std::pair<std::string, std::function<void()>>>& peers,
                                  const std::string& unit, int batch = 4, double slice = 0.2) {
  Rounds r(rounds);
  r.Side(oursName, [&](Sample& s) {
    s.Set(unit, 1 / FastestBatch(ours, batch, slice));
    return true;
  });
  std::vector<size_t> sides;
  for (const auto& [name, call] : peers) {
    sides.push_back(r.Side(name, [&call = call, &unit, batch, slice](Sample& s) {
      s.Set(unit, 1 / FastestBatch(call, batch, slice));
      return true;
    }));
  }
  const bool ok = r.Go();
  Heading("%s", what.c_str());
  for (size_t side = 0; side < r.SideCount(); ++side) r.Print(side, unit);
  for (size_t side : sides) r.PrintRatio(0, side, unit);
  if (sides.size() > 1) r.PrintRatioToBest(0, sides, unit);
  return ok;
}

// Positional argument `index` as a number, at least `least`; `fallback`
// where there is none.
inline int Argument(int argc, char** argv, int index, int fallback, int least = 1) {
  return argc > index ? std::max(least, std::atoi(argv[index])) : fallback;
}

}  // namespace bench
