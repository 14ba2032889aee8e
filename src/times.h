// The table of each test's time and memory that --times shows.
#ifndef ANSWERGEN_TIMES_H_
#define ANSWERGEN_TIMES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "subprocess.h"

/// A test, how its solution's run went where it ran to an end, and how the
/// test ended.
struct TestTime {
  std::int64_t test;
  std::optional<Outcome> outcome;
  std::string verdict;
};

/// Returns the table: a heading, a row for each test in the order given
/// (dashes for the times of one whose solution did not run), then the
/// slowest test and the one that used the most memory of those that ran;
/// "" for no test.
std::string TimesTable(const std::vector<TestTime>& times);

#endif  // ANSWERGEN_TIMES_H_
