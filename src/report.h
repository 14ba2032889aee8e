// What a run says of its tests at its end, or after a stop, and of a task's
// folders that are named otherwise than test folders are.
#ifndef ANSWERGEN_REPORT_H_
#define ANSWERGEN_REPORT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "job.h"
#include "names.h"
#include "system.h"
#include "test_result.h"

/// Returns the line that counts the range's tests without an answer and
/// names the first ten: those that ran and got none (of the results, in
/// test order), then the `without_folder` tests after the last test folder,
/// from `first_without_folder` on.
std::string UnansweredReport(const Job& job,
                             const std::vector<TestResult>& results,
                             std::int64_t first_without_folder,
                             std::int64_t without_folder);

/// Returns what a stop says: the tests done (those that got their answers,
/// the `up_to_date` ones among them; checked, every test that ended), as
/// ranges, and the command that goes on from the first test not done, each
/// word as the system's shell takes it back; or, where a word holds a
/// control character, which a terminal could show as another command, where
/// to go on from.
std::string StopReport(const Job& job, const std::vector<TestResult>& results,
                       const std::vector<std::int64_t>& up_to_date,
                       System system);

/// Returns, for the folders of a task that has no test folder in the range,
/// a note that names those whose names hold a number but no test folder's
/// (Test1, test_01) and the rule they miss, or "".
std::string MisnamedFolders(const std::vector<std::string>& folders,
                            const NameRules& names);

#endif  // ANSWERGEN_REPORT_H_
