// Cost of handing a signal from one thread to another that sleeps, with the
// waitable objects (QvEvent) against a bare std::condition_variable.
//
// Two threads pass a turn back and forth: each signals the other and sleeps
// until it is signalled back, so every half of a round trip is one thread
// woken from its sleep by another. Rounds alternate between the two forms;
// each prints the CPU of the process (getrusage; only these two threads
// work) and the wall time per round trip, then min, median and max of the
// ratio QvEvent / condition variable. Every round checks that each side saw
// every turn, in order; a lost or doubled turn exits with 1.
//
// Usage: bench_wake [round trips per round, default 20000] [rounds, default 5]

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "QvEvent.h"
#include "QvResultCode.h"

namespace {

double ProcessCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

struct Figures {
  double cpuMicroseconds = 0;   // per round trip
  double wallMicroseconds = 0;  // per round trip
  bool ok = false;
};

template <typename Body>
Figures Measure(int trips, Body body) {
  const double cpu0 = ProcessCpuSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  const bool ok = body();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  Figures f;
  f.cpuMicroseconds = (ProcessCpuSeconds() - cpu0) / trips * 1e6;
  f.wallMicroseconds = wall / trips * 1e6;
  f.ok = ok;
  return f;
}

// Our events: `ping` wakes the partner, `pong` wakes this thread.
Figures EventRound(int trips) {
  return Measure(trips, [trips] {
    QvEvent ping(false, false);
    QvEvent pong(false, false);
    int seen = 0;
    int turn = 0;  // written by the side that holds the turn only
    bool inOrder = true;
    std::thread partner([&] {
      for (int i = 0; i < trips; ++i) {
        if (ping.WaitUntilSignaled() != QV_RESULT_OK) return;
        if (turn != 2 * i + 1) inOrder = false;
        ++turn;
        ++seen;
        pong.Signal();
      }
    });
    int back = 0;
    for (int i = 0; i < trips; ++i) {
      ++turn;
      ping.Signal();
      if (pong.WaitUntilSignaled() != QV_RESULT_OK) break;
      if (turn != 2 * i + 2) inOrder = false;
      ++back;
    }
    partner.join();
    return inOrder && seen == trips && back == trips;
  });
}

// The same with one mutex and one condition variable per direction.
Figures ConditionRound(int trips) {
  return Measure(trips, [trips] {
    std::mutex lock;
    std::condition_variable toPartner, toMain;
    int turn = 0;
    int seen = 0;
    bool inOrder = true;
    std::thread partner([&] {
      for (int i = 0; i < trips; ++i) {
        std::unique_lock<std::mutex> hold(lock);
        toPartner.wait(hold, [&] { return turn % 2 == 1; });
        if (turn != 2 * i + 1) inOrder = false;
        ++turn;
        ++seen;
        hold.unlock();
        toMain.notify_one();
      }
    });
    int back = 0;
    for (int i = 0; i < trips; ++i) {
      std::unique_lock<std::mutex> hold(lock);
      ++turn;
      hold.unlock();
      toPartner.notify_one();
      hold.lock();
      toMain.wait(hold, [&] { return turn % 2 == 0; });
      if (turn != 2 * i + 2) inOrder = false;
      ++back;
    }
    partner.join();
    return inOrder && seen == trips && back == trips;
  });
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int trips = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  std::printf("%d round trips per round, %d rounds; per round trip (two wakes of a sleeping thread)\n", trips, rounds);
  std::vector<double> cpuRatio, event, condition;
  for (int round = 0; round < rounds; ++round) {
    Figures e, c;
    if (round % 2 == 0) {
      e = EventRound(trips);
      c = ConditionRound(trips);
    } else {
      c = ConditionRound(trips);
      e = EventRound(trips);
    }
    if (!e.ok || !c.ok) {
      std::fprintf(stderr, "round %d: a turn was lost or seen twice (%s)\n", round, e.ok ? "condition variable" : "QvEvent");
      return 1;
    }
    std::printf("  round %d: QvEvent %7.2f us CPU %7.2f us wall   condition variable %7.2f us CPU %7.2f us wall\n", round,
                e.cpuMicroseconds, e.wallMicroseconds, c.cpuMicroseconds, c.wallMicroseconds);
    event.push_back(e.cpuMicroseconds);
    condition.push_back(c.cpuMicroseconds);
    cpuRatio.push_back(e.cpuMicroseconds / c.cpuMicroseconds);
  }
  std::printf("  CPU per round trip, medians: QvEvent %.2f us, condition variable %.2f us\n", Median(event),
              Median(condition));
  std::printf("  QvEvent / condition variable CPU   min %.3f  median %.3f  max %.3f\n",
              *std::min_element(cpuRatio.begin(), cpuRatio.end()), Median(cpuRatio),
              *std::max_element(cpuRatio.begin(), cpuRatio.end()));
  return 0;
}
