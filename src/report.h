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

/// Returns the line that counts the range's tests without an answer and
/// names the first ten: those that ran and got none (`failed`, in test
/// order), then those without a test folder, from `first_without_folder`
/// on; `count` is how many there are in all.
std::string UnansweredReport(const Job& job,
                             const std::vector<std::int64_t>& failed,
                             std::int64_t first_without_folder,
                             std::int64_t count);

/// Returns what a stop says: the tests that got their answers (`done`, in
/// test order; checked, the tests that ended), as ranges, and the command
/// that goes on from the first test without one, each word as the system's
/// shell takes it back; or, where a word holds a control character, which a
/// terminal could show as another command, where to go on from.
std::string StopReport(const Job& job, const std::vector<std::int64_t>& done,
                       System system);

/// Returns, for the folders of a task that has no test folder in the range,
/// a note that names those whose names hold a number but no test folder's
/// (Test1, test_01) and the rule they miss, or "".
std::string MisnamedFolders(const std::vector<std::string>& folders,
                            const NameRules& names);

#endif  // ANSWERGEN_REPORT_H_
