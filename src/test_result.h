// The one result of a test: made where the test ends, handed by the schedule
// to the run in test order, and read by what the run says and keeps of it.
#ifndef ANSWERGEN_TEST_RESULT_H_
#define ANSWERGEN_TEST_RESULT_H_

#include <cstdint>
#include <optional>
#include <string>

#include "subprocess.h"
#include "verdict.h"

/// The digests of a test's stored answer, where --changed keeps them: of the
/// input as its solution read it, of the output it stored, and of a Python
/// script as its interpreter read it; "" for those that could not be taken.
struct AnswerDigests {
  std::string input;
  std::string answer;
  std::string script;
};

struct TestResult {
  std::int64_t test = 0;
  Verdict verdict = Verdict::kOk;
  std::string reason;  // where it is not ok, why, as its line says it
  // How its solution's run went, where it ran to an end: its status, the
  // signal or exception that ended it, its times and memory.
  std::optional<Outcome> solution;
  AnswerDigests digests;  // of what it stored, with --changed
};

#endif  // ANSWERGEN_TEST_RESULT_H_
