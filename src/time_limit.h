// What -t holds a solution to: the processor time it spends, as the judges
// count it, with a wall-clock backstop for one that sleeps or waits; or,
// where the system tells no processor time, the wall clock alone. A verdict
// of time rests on the figures a solution ended with, never on when the run
// looked at it.
#ifndef ANSWERGEN_TIME_LIMIT_H_
#define ANSWERGEN_TIME_LIMIT_H_

#include <string>

#include "subprocess.h"

struct TimeLimits {
  double cpu = 0;   // seconds of processor time; 0 for none
  double wall = 0;  // seconds of the run's clock, less held time; 0 for none
  std::string cpu_text, wall_text;  // each as a line says it: "0.5", "2"
};

/// Returns the limits of -t `seconds` (`text` as given; 0 for no limit):
/// `seconds` of processor time and a backstop of twice that and a second,
/// or, where the system tells no processor time, `seconds` of wall time.
TimeLimits TimeLimitsFor(double seconds, const std::string& text,
                         bool processor_time_told);

/// Which limit a solution passed, as its figures show.
enum class PastLimit { kNone, kCpu, kWall };

/// Returns the limit the figures passed, the processor time's first: its
/// processor time above the limit, or its wall time above the backstop or
/// ended there.
PastLimit LimitPassed(const Outcome& outcome, const TimeLimits& limits);

#endif  // ANSWERGEN_TIME_LIMIT_H_
