#include "time_limit.h"

#include <gtest/gtest.h>

namespace {

Outcome Ran(double wall, double cpu, bool timed_out = false) {
  Outcome outcome;
  outcome.wall = wall;
  outcome.cpu = cpu;
  outcome.timed_out = timed_out;
  return outcome;
}

// Under -t 0.5 a solution has 0.5 s of processor time and a backstop of 2 s
// of wall time; whatever the run saw meanwhile, the figures it ended with
// decide, so no solution past either is ever ok.
TEST(TimeLimit, TheFiguresASolutionEndedWithDecide) {
  const TimeLimits limits = TimeLimitsFor(0.5, "0.5", true);
  EXPECT_EQ(limits.cpu_text, "0.5");
  EXPECT_EQ(limits.wall_text, "2");
  const struct {
    const char* what;
    Outcome outcome;
    PastLimit past;
  } cases[] = {
      {"well within both", Ran(0.3, 0.29), PastLimit::kNone},
      {"at its processor-time limit", Ran(0.6, 0.5), PastLimit::kNone},
      {"busy past it, ended late", Ran(4.701, 0.601), PastLimit::kCpu},
      {"ended at the timer", Ran(0.52, 0.501), PastLimit::kCpu},
      {"four threads: CPU past before wall", Ran(0.2, 0.8), PastLimit::kCpu},
      {"a sleeper, ended at the backstop", Ran(2.0, 0, true), PastLimit::kWall},
      {"a sleeper that ended of itself past it", Ran(21.259, 0.01),
       PastLimit::kWall},
      {"a sleeper just within", Ran(1.99, 0.01), PastLimit::kNone},
      {"past both: the processor time is named", Ran(3, 2, true),
       PastLimit::kCpu},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LimitPassed(c.outcome, limits), c.past) << c.what;
}

// Where the system tells no processor time, the wall clock is the limit
// itself; without -t nothing is past.
TEST(TimeLimit, WithoutProcessorTimeTheWallClockIsTheLimit) {
  const TimeLimits wall = TimeLimitsFor(1.25, "1.25", false);
  EXPECT_EQ(wall.cpu, 0);
  EXPECT_EQ(wall.wall, 1.25);
  EXPECT_EQ(wall.wall_text, "1.25");
  EXPECT_EQ(LimitPassed(Ran(1.2, 9), wall), PastLimit::kNone);
  EXPECT_EQ(LimitPassed(Ran(1.3, 0), wall), PastLimit::kWall);
  EXPECT_EQ(TimeLimitsFor(1.25, "1.25", true).wall_text, "3.5");
  EXPECT_EQ(TimeLimitsFor(0.3333, "0.3333", true).wall_text, "1.667");
  const TimeLimits none = TimeLimitsFor(0, "", true);
  EXPECT_EQ(LimitPassed(Ran(1e6, 1e6, false), none), PastLimit::kNone);
}

}  // namespace
