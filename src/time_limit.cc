/*
 * Turns the seconds of -t into limits and their texts, then weighs a solution's final figures
 * against them, a limit of 0 never being passed.
 */
#include "time_limit.h"

#include <cstdio>

namespace {

// Seconds as a line says them: to the millisecond, without trailing zeros.
std::string Seconds(double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  // The point stops the stripping of zeros, so "10.000" becomes "10", not "1".
  std::string shown = text;
  while (shown.back() == '0') shown.pop_back();
  if (shown.back() == '.') shown.pop_back();
  return shown;
}

}  // namespace

TimeLimits TimeLimitsFor(double seconds, const std::string& text,
                         bool processor_time_told) {
  TimeLimits limits;
  if (seconds <= 0) return limits;
  if (!processor_time_told) {
    limits.wall = seconds;
    limits.wall_text = text;
    return limits;
  }
  limits.cpu = seconds;
  limits.cpu_text = text;
  // With 0.5 seconds of processor time the wall limit is 2, shown as "2".
  limits.wall = 2 * seconds + 1;
  limits.wall_text = Seconds(limits.wall);
  return limits;
}

PastLimit LimitPassed(const Outcome& outcome, const TimeLimits& limits) {
  if (limits.cpu > 0 && outcome.cpu > limits.cpu) return PastLimit::kCpu;
  if (limits.wall > 0 && (outcome.timed_out || outcome.wall > limits.wall))
    return PastLimit::kWall;
  return PastLimit::kNone;
}
