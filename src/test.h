// One test of a run, from its heading to its stored answer (or, checked, to
// the line that says how its output compares), ending in its result.
#ifndef ANSWERGEN_TEST_H_
#define ANSWERGEN_TEST_H_

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "compare.h"
#include "disk.h"
#include "job.h"
#include "subprocess.h"
#include "test_result.h"
#include "time_limit.h"
#include "transcript.h"

/// A folder that tests' solutions run in, one after another, and whether its
/// SUM.OUT is known to be gone. A solution is started only then, so that
/// what is stored is what it wrote; it is looked at before the slot's first
/// solution and after any test that did not get its answer stored.
struct Slot {
  std::string folder;  // "" for the working folder
  bool output_gone = true;
};

/// What the tests of a run work with.
struct Workspace {
  const Job& job;
  SubprocessSet& programs;
  Disk& disk;
  Transcript& transcript;
  bool keyboard;           // whether a solution that shares the console has one
  TimeLimits time_limits;  // what -t holds each solution to
};

/// A test's steps in their order. Each step that runs a program ends there,
/// and the next goes on once that program has ended.
class Test {
 public:
  Test(const Workspace& workspace, std::int64_t number, Slot& slot)
      : job_(workspace.job),
        programs_(workspace.programs),
        disk_(workspace.disk),
        transcript_(workspace.transcript),
        keyboard_(workspace.keyboard),
        time_limits_(workspace.time_limits),
        slot_(slot),
        block_(transcript_.Open(number)) {
    result_.test = number;
  }

  /// Carries out the steps up to the first program. Returns that program's
  /// number, or nothing when the test is done.
  std::optional<int> Begin();

  /// Goes on after the program the test waited for has ended. Returns the
  /// next program's number, or nothing when the test is done.
  std::optional<int> Resume(const Outcome& ended);

  /// Writes what its solution wrote, as the solution is relayed.
  void Relay(const Chunk& chunk) { transcript_.Relay(block_, chunk); }

  /// Puts out what its block holds, and the rest as it comes: at once, or
  /// once the program that writes to the block's files has ended.
  void MakeLive();

  /// Puts out what is left of its block.
  void PutOut() { transcript_.PutOut(block_); }

  /// Returns whether its block goes out as it is written.
  bool live() const { return block_.live; }

  /// Returns its result: once it is done, how it ended.
  const TestResult& result() const { return result_; }

 private:
  using Step = std::optional<int> (Test::*)(const Outcome& ended);

  std::optional<int> FetchInput(const Outcome& cleared);
  std::optional<int> StartSolution(const Outcome& fetched);
  std::optional<int> DigestScript(const Outcome& digested);
  std::optional<int> LaunchSolution(const Outcome& digested);
  std::optional<int> StoreAnswer(const Outcome& solved);
  std::optional<int> MoveAnswer(const Outcome& digested);
  std::optional<int> CheckAnswer(const Outcome& moved);
  // Where the run checks answers rather than making them: the first step,
  // which finds the stored answer, and the last, which compares the
  // output with it.
  std::optional<int> FindStoredAnswer();
  std::optional<int> CompareOutput();
  // Compares the two open files, which it closes, until the flag is set.
  // Returns 0.
  int CompareFiles(const std::atomic<bool>& stopped);
  std::optional<int> JudgeComparison(const Outcome& compared);

  // Puts the digest of the file (following a link only where asked) in
  // *digest, "" where it has none, and goes on with `next`: at once where
  // the file is small, else once the work beside the other tests is done.
  std::optional<int> Digest(const std::string& name, bool follow_links,
                            std::string* digest, Step next);
  // Adds the command to the programs; `next` goes on after it.
  std::optional<int> Run(const std::string& command, Step next);
  // Ends a test whose solution was not started: says why, with its verdict,
  // and in a check `checked`, the text of its line ("" for the verdict's
  // phrase and why).
  std::optional<int> EndUnsolved(Verdict verdict, const std::string& why,
                                 const std::string& checked = "");
  // Ends a test whose solution ran but whose output is not stored (in a
  // check: does not agree, or was not compared), saying so as above; the
  // output is removed.
  std::optional<int> EndUnanswered(Verdict verdict, const std::string& why,
                                   const std::string& checked = "");
  // Gives the test its verdict and says why: on standard error, in a run
  // that makes answers; a check's line, `checked` or else the verdict's
  // phrase and why.
  void Judge(Verdict verdict, const std::string& why,
             const std::string& checked);
  // Deletes whatever stands at the slot's SUM.OUT. Returns whether it is
  // gone.
  bool RemoveOutput();
  std::string Output() const;
  // Whether the solution failed of its memory limit, as far as is known.
  bool RanOutOfMemory(const Outcome& solved) const;
  // Says that the solution may have read the keyboard, where it may.
  std::string KeyboardNote(const Outcome& solved) const;
  // Says that the solution's disk is full, where it is.
  std::string DiskNote();

  const Job& job_;
  SubprocessSet& programs_;
  Disk& disk_;
  Transcript& transcript_;
  bool keyboard_;
  const TimeLimits time_limits_;
  Slot& slot_;
  Block block_;
  Step next_ = nullptr;
  bool writing_files_ = false;  // whether the awaited program writes to files
  bool live_wanted_ = false;    // whether the block goes live at its end
  // A check's two files while they are compared, beside the run's other
  // tests, and how they compared.
  std::unique_ptr<FileReader> answer_read_, output_read_;
  std::unique_ptr<FileReader> digest_read_;  // a file being digested
  Comparison comparison_;
  TestResult result_;
};

#endif  // ANSWERGEN_TEST_H_
