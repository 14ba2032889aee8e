// The table of each test's time and memory that --times shows.
#ifndef ANSWERGEN_TIMES_H_
#define ANSWERGEN_TIMES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "subprocess.h"

/// A test whose solution ran, and how that went.
struct TestTime {
  std::int64_t test;
  Outcome outcome;
};

/// Returns the table: a heading, a row for each test in the order given,
/// then the slowest test and the one that used the most memory; "" for no
/// test.
std::string TimesTable(const std::vector<TestTime>& times);

#endif  // ANSWERGEN_TIMES_H_
