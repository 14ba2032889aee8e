// One test of a run, from its heading to its stored answer.
#ifndef ANSWERGEN_TEST_H_
#define ANSWERGEN_TEST_H_

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "args.h"
#include "compare.h"
#include "disk.h"
#include "status_line.h"
#include "subprocess.h"
#include "texts.h"
#include "transcript.h"

/// A folder that tests' solutions run in, one after another, and whether its
/// P.OUT is known to be gone. A solution is started only then, so that what
/// is stored is what it wrote; it is looked at before the slot's first
/// solution and after any test that did not get its answer stored.
struct Slot {
  std::string folder;  // "" for the working folder
  bool output_gone = true;
};

/// The digests of a test's stored answer, where --changed keeps them: of the
/// input as its solution read it, of the output it stored, and of a Python
/// script as its interpreter read it.
struct AnswerDigests {
  std::string input;
  std::string answer;
  std::string script;
};

/// What the tests of a run work with.
struct Workspace {
  const Job& job;
  SubprocessSet& programs;
  Disk& disk;
  Transcript& transcript;
  bool keyboard;       // whether a solution that shares the console has one
  StatusLine& status;  // where a run of tests at once tells how it goes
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
        slot_(slot),
        block_(transcript_.Open(number)) {}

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

  /// Returns the test's part of the transcript.
  const Block& block() const { return block_; }

  /// Returns how its solution's run went, where it ran to an end.
  const std::optional<Outcome>& solution() const { return solution_; }

  /// Returns how the test ended, in a word or two (kVerdictOk, ...).
  const std::string& verdict() const { return verdict_; }

  /// Returns the digests of what it stored, with --changed; "" for those
  /// that could not be taken.
  const AnswerDigests& digests() const { return digests_; }

 private:
  using Step = std::optional<int> (Test::*)(const Outcome& ended);

  std::optional<int> FetchInput(const Outcome& cleared);
  std::optional<int> StartSolution(const Outcome& fetched);
  std::optional<int> StoreAnswer(const Outcome& solved);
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

  // Adds the command to the programs; `next` goes on after it.
  std::optional<int> Run(const std::string& command, Step next);
  // Ends a test whose solution was not started: says why, with how it
  // ended in a word (the verdict), and in a check `checked`, the text of
  // its line ("" for the verdict's phrase and why).
  std::optional<int> EndUnsolved(const std::string& why,
                                 const std::string& verdict,
                                 const std::string& checked = "");
  // Ends a test whose solution ran but whose output is not stored (in a
  // check: does not agree, or was not compared), saying so as above; the
  // output is removed.
  std::optional<int> EndUnanswered(const std::string& why,
                                   const std::string& verdict,
                                   const std::string& checked = "");
  // Says how a test that did not get its answer (or, checked, did not
  // agree) ended: why, on standard error, in a run that makes answers; a
  // check's line, `checked` or else the verdict's phrase and why.
  void Judge(const std::string& why, const std::string& verdict,
             const std::string& checked);
  // Deletes whatever stands at the slot's P.OUT. Returns whether it is gone.
  bool RemoveOutput();
  std::string Output() const;
  // Whether the solution failed of its memory limit, as far as is known.
  bool RanOutOfMemory(const Outcome& solved) const;
  // Says that the solution ran under a memory limit, where it did.
  std::string UnderLimit() const;
  // Says that the solution may have read the keyboard, where it may.
  std::string KeyboardNote(const Outcome& solved) const;
  // Says that the solution's disk is full, where it is.
  std::string DiskNote();

  const Job& job_;
  SubprocessSet& programs_;
  Disk& disk_;
  Transcript& transcript_;
  bool keyboard_;
  Slot& slot_;
  Block block_;
  Step next_ = nullptr;
  bool writing_files_ = false;  // whether the awaited program writes to files
  bool live_wanted_ = false;    // whether the block goes live at its end
  std::optional<Outcome> solution_;
  // A check's two files while they are compared, beside the run's other
  // tests, and how they compared.
  std::unique_ptr<FileReader> answer_read_, output_read_;
  Comparison comparison_;
  std::string verdict_ = kVerdictOk;
  AnswerDigests digests_;
};

#endif  // ANSWERGEN_TEST_H_
