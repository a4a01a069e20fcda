// Cost of handing a signal from one thread to another that sleeps, with the
// waitable objects (QvEvent) against a bare std::condition_variable.
//
// Two threads pass a turn back and forth: each signals the other and sleeps
// until it is signalled back, so every half of a round trip is one thread
// woken from its sleep by another. Rounds alternate between the two forms;
// each prints the CPU of the process (only these two threads work) and the
// wall time per round trip, then min, median and max of each and of the
// ratio QvEvent / condition variable. Every round checks that each side saw
// every turn, in order; a lost or doubled turn exits with 1.
//
// Usage: bench_wake [round trips per round, default 20000] [rounds, default 5]


#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "BenchHarness.h"
#include "QvEvent.h"
#include "QvResultCode.h"

namespace {

// A side of the rounds: `body` timed, the process's CPU (only these two
// threads work) and the wall time per round trip; false when a turn was
// lost or seen twice.
template <typename Body>
bool Measure(int trips, bench::Sample& sample, Body body) {
  const bench::Stopwatch watch;
  const bool ok = body();
  const bench::Span span = watch.Elapsed();
  sample.Set("us CPU/round trip", span.processCpu / trips * 1e6);
  sample.Set("us wall/round trip", span.wall / trips * 1e6);
  return ok;
}

// Our events: `ping` wakes the partner, `pong` wakes this thread.
bool EventRound(int trips, bench::Sample& sample) {
  return Measure(trips, sample, [trips] {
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
bool ConditionRound(int trips, bench::Sample& sample) {
  return Measure(trips, sample, [trips] {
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

}  // namespace

int main(int argc, char** argv) {
  const int trips = bench::Argument(argc, argv, 1, 20000);
  const int rounds = bench::Argument(argc, argv, 2, 5);
  std::printf("%d round trips per round, %d rounds; per round trip (two wakes of a sleeping thread)\n", trips, rounds);
  bench::Rounds r(rounds);
  r.ShowRounds(true);
  const size_t event = r.Side("QvEvent", [trips](bench::Sample& s) { return EventRound(trips, s); });
  const size_t condition = r.Side("condition variable", [trips](bench::Sample& s) { return ConditionRound(trips, s); });
  if (!r.Go()) return 1;
  r.PrintSides();
  r.PrintRatio(event, condition, "us CPU/round trip");
  return 0;
}
