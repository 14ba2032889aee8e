// What --changed adds to a run that makes answers: it finds the tests whose
// answers are up to date by the task's record, so that only the others
// run, and afterwards keeps the record of the answers the run stored.
#ifndef ANSWERGEN_CHANGED_H_
#define ANSWERGEN_CHANGED_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console.h"
#include "disk.h"
#include "job.h"
#include "record.h"
#include "subprocess.h"
#include "test_result.h"

class ChangedTests {
 public:
  ChangedTests(const Job& job, SubprocessSet& programs, Disk& disk,
               Console& console)
      : job_(job), programs_(programs), disk_(disk), console_(console) {}

  /// Reads the record (one that cannot be read is set aside, and a line
  /// says so), learns what makes the answers now (the compiler's version
  /// by its command, written into the folder given; where it cannot be
  /// learnt, a line says so), and digests the inputs and answers of those
  /// of the tests given (the range's that have a test folder) that have a
  /// line of this maker. Returns those whose input and answer are those of
  /// their lines, in test order.
  std::vector<std::int64_t> FindUpToDate(const std::vector<std::int64_t>& tests,
                                         const std::string& folder);

  /// Notes the source's digest as it is compiled, and afterwards whether it
  /// is still the same; where it is not, no answer of the run gets a line,
  /// and a line says so.
  void Compiling();
  void Compiled();

  /// Gives each test that ran its line anew: those that got their answers
  /// one with the digests their tests took, the others none, and writes the
  /// record in place of the old one where it changed. Returns whether the
  /// record is kept; where it is not, a line says so.
  bool Keep(const std::vector<TestResult>& results);

 private:
  void ReadRecord();
  // Returns the digest of what makes the answers now, or nothing (and a
  // line says so) where it cannot be told.
  std::optional<std::string> Maker(const std::string& folder);
  // Returns the first line of what the compiler's (or the interpreter's)
  // version command writes, or nothing where it fails.
  std::optional<std::string> VersionLine(const std::string& folder);

  const Job& job_;
  SubprocessSet& programs_;
  Disk& disk_;
  Console& console_;
  AnswerRecord record_;
  bool changed_ = false;  // whether the record differs from its file
  std::optional<std::string> version_;  // the compiler's version line
  std::string compiled_;  // the digest of the source compiled, "" unknown
};

#endif  // ANSWERGEN_CHANGED_H_
