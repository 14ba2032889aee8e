// The table of each test's time and memory that --times shows.
#ifndef ANSWERGEN_TIMES_H_
#define ANSWERGEN_TIMES_H_

#include <string>
#include <vector>

#include "test_result.h"

/// Returns the table: a heading, a row for each test in the order given
/// (dashes for the times of one whose solution did not run to an end) with
/// how it ended, then the slowest test and the one that used the most
/// memory of those that ran; "" for no test.
std::string TimesTable(const std::vector<TestResult>& results);

#endif  // ANSWERGEN_TIMES_H_
