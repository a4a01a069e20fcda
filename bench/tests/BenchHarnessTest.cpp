// The rules of the benchmark harness: which side runs when, what stops the
// rounds, and the figures it prints (spread and ratios), on values worked
// out by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "BenchHarness.h"

namespace {

using Runs = std::vector<std::pair<int, size_t>>;  // (round, side) in the order run

// Rounds of `sides` sides that note each run; side s yields "x" = 10 * round + s.
struct Recorder {
  // The callbacks keep this object's address, so a Recorder must stay where it was built until Go
  // has returned.
  Recorder(int rounds, size_t sides) : r(rounds) {
    for (size_t s = 0; s < sides; ++s) {
      r.Side("side " + std::to_string(s), [this, s](bench::Sample& sample) {
        // The round follows from the runs noted so far, before this one is added: with 2 sides,
        // the third run sees 2 / 2 = 1. This holds as long as each side runs once per round.
        const int round = static_cast<int>(runs.size() / count);
        runs.emplace_back(round, s);
        sample.Set("x", 10.0 * round + static_cast<double>(s));
        // The figure is set before the failure is returned, so a test can see whether a failed
        // run's value is dropped.
        return !(round == failRound && s == failSide);
      });
    }
    count = sides;
  }
  bench::Rounds r;
  size_t count = 0;
  Runs runs;
  // -1 matches no round, so by default no run fails.
  int failRound = -1;
  size_t failSide = 0;
};

// Round n starts with side n modulo the number of sides and goes round from there: with 3 sides,
// round 2 runs 2, 0, 1.
TEST(BenchRounds, TwoSidesAlternateAndMoreRotate) {
  const struct {
    size_t sides;
    int rounds;
    Runs order;
  } cases[] = {
      {2, 3, {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {2, 0}, {2, 1}}},
      {3, 3, {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, {1, 0}, {2, 2}, {2, 0}, {2, 1}}},
      {4, 2, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 1}, {1, 2}, {1, 3}, {1, 0}}},
      {1, 2, {{0, 0}, {1, 0}}},
  };
  for (const auto& c : cases) {
    Recorder rec(c.rounds, c.sides);
    EXPECT_TRUE(rec.r.Go()) << c.sides;
    EXPECT_EQ(rec.runs, c.order) << c.sides << " sides";
    EXPECT_EQ(rec.r.Done(), c.rounds);
    // Each side's figures stay in round order whatever order it ran in.
    for (size_t s = 0; s < c.sides; ++s) {
      std::vector<double> expected;
      // Side 1 over three rounds must hold 1, 11, 21, although it ran first in round 1 when there
      // are two sides.
      for (int round = 0; round < c.rounds; ++round) expected.push_back(10.0 * round + static_cast<double>(s));
      EXPECT_EQ(rec.r.Of(s, "x").values, expected) << c.sides << " sides, side " << s;
    }
  }
}

// Round 1 starts with side 1, which fails, so side 0 does not run again. The 11 that side 1 had
// already set must not appear among its values.
TEST(BenchRounds, AFailedRunStopsTheRoundsAndItsRoundCountsNot) {
  Recorder rec(4, 2);
  rec.failRound = 1;
  rec.failSide = 1;  // the first of round 1
  EXPECT_FALSE(rec.r.Go());
  EXPECT_EQ(rec.runs, (Runs{{0, 0}, {0, 1}, {1, 1}}));
  EXPECT_EQ(rec.r.Done(), 1);
  EXPECT_EQ(rec.r.Of(0, "x").values, std::vector<double>{0.0});
  EXPECT_EQ(rec.r.Of(1, "x").values, std::vector<double>{1.0});
}

// The check gets the round's index once both sides have run, hence 2, 4 and 6 runs. It refuses
// round 2, so rounds 3 and 4 of the five do not start.
TEST(BenchRounds, TheCheckRunsAfterEveryRoundAndAFalseOneStops) {
  Recorder rec(5, 2);
  std::vector<std::pair<int, size_t>> checked;  // (round, runs so far)
  rec.r.Check([&](int round) {
    checked.emplace_back(round, rec.runs.size());
    return round < 2;
  });
  EXPECT_FALSE(rec.r.Go());
  EXPECT_EQ(checked, (std::vector<std::pair<int, size_t>>{{0, 2}, {1, 4}, {2, 6}}));
  // The round that failed its check was measured: its figures are kept.
  EXPECT_EQ(rec.r.Done(), 3);
  EXPECT_EQ(rec.r.Of(0, "x").values, (std::vector<double>{0, 10, 20}));
}

TEST(BenchRounds, AFigureMissingInARoundKeepsTheRoundsInLine) {
  bench::Rounds r(3);
  int runs = 0;
  // "rate" only in rounds 1 and 2 of side 0; side 1 yields it every round.
  const size_t a = r.Side("a", [&](bench::Sample& s) {
    // Both sides advance the same counter, so runs 0 and 1 give round 0, and 2 and 3 give round 1,
    // whichever side goes first.
    const int round = runs++ / 2;
    if (round > 0) s.Set("rate", 6.0 * round);
    return true;
  });
  const size_t b = r.Side("b", [&](bench::Sample& s) {
    const int round = runs++ / 2;
    s.Set("rate", 2.0 + round);
    return true;
  });
  ASSERT_TRUE(r.Go());
  // Values must pair by round. If the gap in round 0 were closed up, side a's 6 would be divided
  // by side b's 2 instead of its 3.
  const bench::Series ratio = bench::Ratio(r.Of(a, "rate"), r.Of(b, "rate"));
  ASSERT_EQ(ratio.values.size(), 3u);
  EXPECT_TRUE(std::isnan(ratio.values[0]));
  EXPECT_DOUBLE_EQ(ratio.values[1], 6.0 / 3.0);
  EXPECT_DOUBLE_EQ(ratio.values[2], 12.0 / 4.0);
  EXPECT_EQ(ratio.name, "a / b");
  EXPECT_EQ(ratio.unit, "rate ratio");
  // The spread skips the NaN of round 0 and covers 2 and 3, so the median is 2.5.
  const bench::Stats s = ratio.Spread();
  EXPECT_DOUBLE_EQ(s.min, 2.0);
  EXPECT_DOUBLE_EQ(s.median, 2.5);
  EXPECT_DOUBLE_EQ(s.max, 3.0);
  // Both sides yield the figure, yet its name is listed once.
  EXPECT_EQ(r.Figures(), std::vector<std::string>{"rate"});
}

// Missing values are left out before the median is taken: 7, 1 and 4 remain of five, giving 4.
// With nothing left, the result is marked empty and its figures are 0.
TEST(BenchStats, MinMedianMax) {
  const double none = bench::kNone;
  const struct {
    std::vector<double> values;
    bool empty;
    double min, median, max;
  } cases[] = {
      {{5}, false, 5, 5, 5},
      {{3, 1, 2}, false, 1, 2, 3},
      {{4, 1, 3, 2}, false, 1, 2.5, 4},  // even: the mean of the middle two
      {{7, none, 1, none, 4}, false, 1, 4, 7},
      {{none}, true, 0, 0, 0},
      {{}, true, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const bench::Stats s = bench::Of(c.values);
    EXPECT_EQ(s.empty, c.empty) << c.values.size();
    EXPECT_DOUBLE_EQ(s.min, c.min) << c.values.size();
    EXPECT_DOUBLE_EQ(s.median, c.median) << c.values.size();
    EXPECT_DOUBLE_EQ(s.max, c.max) << c.values.size();
  }
}

TEST(BenchStats, RatiosLeaveOutZeroAndMissingComparators) {
  const bench::Series ours{"ours", "frames/s", {10, 20, 30, 40}};
  const bench::Series peer{"peer", "frames/s", {5, 0, bench::kNone, 80, 99}};
  const bench::Series r = bench::Ratio(ours, peer);
  ASSERT_EQ(r.values.size(), 4u);
  EXPECT_DOUBLE_EQ(r.values[0], 2.0);
  EXPECT_TRUE(std::isnan(r.values[1]));
  EXPECT_TRUE(std::isnan(r.values[2]));
  EXPECT_DOUBLE_EQ(r.values[3], 0.5);
  EXPECT_DOUBLE_EQ(r.Spread().median, 1.25);
}

// The text is compared exactly, so a change of column width or precision fails here. The ratios
// are 1 / 2 and 3 / 2, and the series without values prints no line.
TEST(BenchLine, OneFormatForFiguresAndRatios) {
  testing::internal::CaptureStdout();
  bench::Print({"ours", "frames/s", {1, 3, 2}});
  bench::PrintRatio({"ours", "frames/s", {1, 3}}, {"peer", "frames/s", {2, 2}});
  bench::Print({"nothing", "frames/s", {}});
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "  ours                                         min       1.000  median       2.000  max       3.000  "
            "frames/s\n"
            "  ours / peer                                  min       0.500  median       1.000  max       1.500  "
            "frames/s ratio\n");
}

}  // namespace
