#include "run.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>

#include "texts.h"

namespace {

// What a slot needs to run a test: the folder its solution runs in, and
// whether its P.OUT is known to be gone. A solution is started only then,
// so that what is stored is what it wrote; it is checked before the slot's
// first solution and after any that did not get its answer stored.
struct Slot {
  std::string folder;  // "" for the working folder
  bool output_gone = true;
};

// A test from its start until its block is out.
struct Test {
  std::int64_t number = 0;
  std::size_t slot = 0;
  Streams streams;      // its block's files; "" where it writes straight out
  std::string failure;  // the line that says why it got no answer, if held
  bool ran = false;     // whether its solution ran to an end
  bool done = false;    // whether all of its steps are over
  Outcome outcome;
};

class Run {
 public:
  Run(const Job& job, CommandInterpreter& interpreter, Console& console)
      : job_(job), sh_(interpreter), console_(console) {}

  ExitStatus Go() {
    // Nothing is compiled or touched until the folder is known to be fit.
    if (!TakeLock()) return Stopped() ? EndStopped() : Refused();
    if (!ReadTaskFolder() || !ClearWorkingFolder() || !MakeSlots())
      return Refused();

    const bool compiled = Compile();
    if (compiled) {
      RunTests();
      if (!Stopped()) ReportTestsWithoutFolder();
    }
    CleanUp();
    if (Stopped()) return EndStopped();
    if (job_.times) ReportTimes();
    if (failed_ > 0)
      console_.WriteError("answergen: " + std::to_string(failed_) + " of " +
                          std::to_string(job_.last - job_.first + 1) +
                          " tests got no answer\n");
    console_.Write(kClosingMessage);
    const bool intact = console_.OutputIntact() && !blocks_lost_;
    if (!intact)
      console_.WriteError(
          "\nanswergen: standard output could not be written; the transcript "
          "is incomplete\n");
    // A stop during the wait ends it as a key does: the run is over.
    console_.WaitForKey();
    return compiled && failed_ == 0 && intact && !folder_left_ ? kExitSuccess
                                                               : kExitFailure;
  }

 private:
  bool Stopped() const { return sh_.Stop() != StopRequest::kNone; }

  // Ends a run that was asked to stop: no closing message, no wait.
  ExitStatus EndStopped() {
    console_.WriteError(
        "\nanswergen: stopped; the working files are removed\n");
    switch (sh_.Stop()) {
      case StopRequest::kHangUp:
        return kExitHangUp;
      case StopRequest::kInterrupt:
        return kExitInterrupted;
      case StopRequest::kQuit:
        return kExitQuit;
      case StopRequest::kNone:
      case StopRequest::kTerminate:
        break;
    }
    return kExitTerminated;
  }

  // Ends a run that found its folder unfit before it touched anything: the
  // line that says why is out already; no transcript, no closing message.
  ExitStatus Refused() {
    if (console_.OwnWindow()) console_.WaitForKey();
    return kExitFailure;
  }

  void Refuse(const std::string& why) {
    console_.WriteError("answergen: " + why + "; no test was touched\n");
  }

  // Another run of the same problem here would share the working files.
  bool TakeLock() {
    std::string error;
    LockResult result = sh_.Lock(job_.problem, job_.source, false, &error);
    if (result == LockResult::kBusy) {
      console_.WriteError("answergen: another run of " + job_.problem +
                          " works in this folder; waiting for it to end\n");
      result = sh_.Lock(job_.problem, job_.source, true, &error);
    }
    if (result == LockResult::kTaken) return true;
    if (!Stopped()) Refuse(error);
    return false;
  }

  // Reads the task folder once: the run ends at the last test of the range
  // that has a test folder.
  bool ReadTaskFolder() {
    last_ = job_.last;
    if (job_.last < job_.first) return true;  // an empty range needs none
    const std::optional<std::vector<std::string>> folders =
        sh_.Folders(job_.problem);
    if (!folders) {
      Refuse("there is no task folder " + job_.problem + " here");
      return false;
    }
    std::optional<std::int64_t> found;
    for (const std::string& folder : *folders) {
      const std::optional<std::int64_t> test = TestNumber(folder);
      if (test && *test >= job_.first && *test <= job_.last)
        found = std::max(found.value_or(*test), *test);
    }
    if (!found) {
      Refuse(job_.problem + " has no test folder from " +
             TestFolder(job_.first) + " to " + TestFolder(job_.last));
      return false;
    }
    last_ = *found;
    return true;
  }

  // The working files must be names the run can replace; what stands there
  // from before goes, so that only this compile's program can answer.
  bool ClearWorkingFolder() {
    const std::string names[] = {ProgramFile(job_), ObjectFile(job_),
                                 WorkingInputFile(job_), OutputFile(job_)};
    for (const std::string& name : names) {
      const std::string why = sh_.Obstacle(name);
      if (!why.empty()) {
        Refuse(why);
        return false;
      }
    }
    for (const std::string& name : names) {
      if (!sh_.Remove(name)) {
        Refuse(name + " in the working folder cannot be removed");
        return false;
      }
    }
    return true;
  }

  // One test runs at a time in the working folder; with more at once each
  // runs in a private folder of its own, and its block of the transcript
  // is held in files until every earlier test's is out.
  bool MakeSlots() {
    const std::int64_t tests = last_ - job_.first + 1;
    const std::int64_t count =
        std::min(job_.jobs, std::max<std::int64_t>(tests, 1));
    const std::string run_folder = RunFolder(job_);
    if (count == 1) {
      slots_.push_back({"", true});
      // What a killed run at once left goes too.
      if (sh_.RemoveFolder(run_folder)) return true;
      Refuse(run_folder + " left by an earlier run cannot be removed");
      return false;
    }
    parallel_ = true;
    bool made = sh_.MakeFolder(run_folder);
    for (std::int64_t k = 1; made && k <= count; ++k) {
      slots_.push_back({InFolder(run_folder, std::to_string(k)), true});
      made = sh_.MakeFolder(slots_.back().folder);
    }
    if (made) return true;
    sh_.RemoveFolder(run_folder);
    Refuse("the folder " + run_folder +
           " for the tests' private folders cannot be made");
    return false;
  }

  bool Compile() {
    const int status = sh_.Run(CompileCommand(job_));
    if (Stopped()) return false;
    if (status != 0) {
      console_.WriteError("answergen: the compile failed (status " +
                          StatusText(status) + "); no test was touched\n");
      return false;
    }
    if (!sh_.FileExists(ProgramFile(job_))) {
      console_.WriteError("answergen: the compile made no " +
                          ProgramFile(job_) + "; no test was touched\n");
      return false;
    }
    return true;
  }

  // Starts tests while a slot is free, takes those that end, and puts out
  // each block as soon as it and every earlier one are done.
  void RunTests() {
    std::vector<std::size_t> free;
    for (std::size_t k = slots_.size(); k-- > 0;) free.push_back(k);
    std::int64_t next = job_.first;
    while (!Stopped()) {
      while (next <= last_ && !free.empty() && !Stopped()) {
        Begin(next++, free.back());
        free.pop_back();
        if (tests_.back().done) free.push_back(tests_.back().slot);
      }
      if (running_.empty()) {
        Release();
        if (next > last_) break;
        continue;
      }
      for (const Ended& ended : sh_.Wait()) {
        Test& test = *running_.at(ended.id);
        running_.erase(ended.id);
        if (Stopped()) continue;
        Finish(test, ended.outcome);
        free.push_back(test.slot);
      }
      Release();
    }
    // After a stop: the interpreter ends what still runs.
    while (!running_.empty())
      for (const Ended& ended : sh_.Wait()) running_.erase(ended.id);
  }

  // The steps of a test up to its solution's start: its old answer goes,
  // and its input is fetched as a new file.
  void Begin(std::int64_t number, std::size_t slot_number) {
    tests_.push_back({});
    Test& test = tests_.back();
    test.number = number;
    test.slot = slot_number;
    Slot& slot = slots_[slot_number];
    if (parallel_) {
      const std::string block = InFolder(RunFolder(job_), TestFolder(number));
      test.streams = {block + ".out", block + ".err"};
    }
    Say(test, TestHeading(number) + kClearingMessage);
    sh_.Run(ClearAnswerCommand(job_, number), test.streams);
    if (Stopped()) return;
    Say(test, kInputMessage);
    // The working copy is always a new file: whatever stands at its name,
    // a link to another test's input say, goes first.
    const std::string input = InFolder(slot.folder, WorkingInputFile(job_));
    const bool cleared = sh_.Remove(input);
    const bool fetched =
        cleared && sh_.Run(FetchInputCommand(job_, number, slot.folder),
                           test.streams) == 0;
    if (Stopped()) return;
    if (!cleared) {
      Fail(test, "the old " + input + " could not be deleted");
    } else if (!fetched) {
      Fail(test,
           "its input " + InputFile(job_, number) + " could not be copied");
    } else if (!slot.output_gone && !RemoveOutput(slot)) {
      Fail(test, "the old " + InFolder(slot.folder, OutputFile(job_)) +
                     " could not be deleted");
    } else {
      slot.output_gone = false;
      Solution solution;
      solution.name = job_.problem;
      solution.folder = slot.folder;
      solution.streams = test.streams;
      solution.time_limit = job_.time_limit;
      running_[sh_.Start(solution)] = &test;
      return;
    }
    Say(test, kOutputMessage);
    test.done = true;
  }

  // The steps after a solution's end: what it wrote for its test, and only
  // that, becomes the test's answer.
  void Finish(Test& test, const Outcome& outcome) {
    test.ran = true;
    test.outcome = outcome;
    test.done = true;
    Slot& slot = slots_[test.slot];
    const std::string output = InFolder(slot.folder, OutputFile(job_));
    Say(test, kOutputMessage);
    if (outcome.timed_out) {
      Fail(test,
           job_.problem + " ran past " + job_.time_limit_text + " seconds");
      RemoveOutput(slot);
    } else if (outcome.status != 0) {
      Fail(test,
           job_.problem + " ended with status " + StatusText(outcome.status));
      RemoveOutput(slot);
    } else if (!sh_.FileExists(output)) {
      Fail(test, job_.problem + " wrote no " + OutputFile(job_));
      RemoveOutput(slot);  // a dangling link, say
    } else if (!Store(test, slot)) {
      Fail(test,
           output + " could not be moved to " + AnswerFile(job_, test.number));
    }
  }

  // Puts out the blocks of the done tests that no earlier test holds up,
  // in test order.
  void Release() {
    while (!tests_.empty() && tests_.front().done) {
      const Test& test = tests_.front();
      if (parallel_) {
        if (!console_.Copy(test.streams.output, false) ||
            !console_.Copy(test.streams.error, true))
          blocks_lost_ = true;
        if (!test.failure.empty()) console_.WriteError(test.failure);
        sh_.Remove(test.streams.output);
        sh_.Remove(test.streams.error);
      }
      if (test.ran) times_.push_back({test.number, test.outcome});
      tests_.pop_front();
    }
  }

  // Writes a message of the test's block.
  void Say(const Test& test, const std::string& text) {
    if (!parallel_) {
      console_.Write(text);
    } else if (!sh_.Append(test.streams.output, text)) {
      blocks_lost_ = true;
    }
  }

  // The tests after the last test folder of the range get no answer, and
  // one line names them all.
  void ReportTestsWithoutFolder() {
    if (last_ >= job_.last) return;
    const std::int64_t missing = job_.last - last_;
    failed_ += missing;
    console_.WriteError(
        "answergen: " + TestFolder(last_ + 1) +
        (missing == 1 ? " has" : " to " + TestFolder(job_.last) + " have") +
        " no test folder\n");
  }

  // Moves P.OUT into the test folder. Returns whether it got there: the
  // answer is looked for, as not every interpreter's move tells by its
  // status.
  bool Store(const Test& test, Slot& slot) {
    if (sh_.Run(StoreAnswerCommand(job_, test.number, slot.folder),
                test.streams) != 0 ||
        !sh_.FileExists(AnswerFile(job_, test.number)))
      return false;
    slot.output_gone = true;
    return true;
  }

  // Deletes whatever stands at the slot's P.OUT. Returns whether it is gone.
  bool RemoveOutput(Slot& slot) {
    slot.output_gone = sh_.Remove(InFolder(slot.folder, OutputFile(job_)));
    return slot.output_gone;
  }

  void Fail(Test& test, const std::string& why) {
    ++failed_;
    const std::string line = "answergen: " + TestFolder(test.number) +
                             " got no answer: " + why + "\n";
    if (parallel_)
      test.failure = line;  // it ends the block's standard error
    else
      console_.WriteError(line);
  }

  // One row a test whose solution ran, and the slowest and the largest.
  void ReportTimes() {
    if (times_.empty()) return;
    std::string text = "\ntest            wall s     CPU s  memory MiB\n";
    const TestTime* slowest = &times_.front();
    const TestTime* largest = &times_.front();
    for (const TestTime& row : times_) {
      text += Row(TestFolder(row.number), row.outcome);
      if (row.outcome.wall > slowest->outcome.wall) slowest = &row;
      if (row.outcome.memory > largest->outcome.memory) largest = &row;
    }
    text += "slowest: " + TestFolder(slowest->number) + ", " +
            Number(slowest->outcome.wall, 3) +
            " s; most memory: " + TestFolder(largest->number) + ", " +
            Number(largest->outcome.memory, 1) + " MiB\n";
    console_.WriteError(text);
  }

  static std::string Number(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
  }

  static std::string Row(const std::string& folder, const Outcome& outcome) {
    char text[160];
    std::snprintf(text, sizeof text, "%-12s %10.3f %9.3f %11.1f\n",
                  folder.c_str(), outcome.wall, outcome.cpu, outcome.memory);
    return text;
  }

  void CleanUp() {
    sh_.Run(RemoveProgramCommand(job_));
    sh_.Run(RemoveObjectCommand(job_));
    // With private folders the working folder had no input to remove.
    if (parallel_) {
      if (!sh_.RemoveFolder(RunFolder(job_))) {
        console_.WriteError("answergen: " + RunFolder(job_) +
                            " could not be removed\n");
        folder_left_ = true;
      }
    } else {
      sh_.Run(RemoveInputCommand(job_));
      RemoveOutput(slots_.front());
    }
  }

  struct TestTime {
    std::int64_t number;
    Outcome outcome;
  };

  const Job& job_;
  CommandInterpreter& sh_;
  Console& console_;
  std::int64_t last_ = 0;  // the last test that has a test folder
  std::int64_t failed_ = 0;
  bool parallel_ = false;     // whether tests run in private folders
  bool blocks_lost_ = false;  // whether a block could not be kept or put out
  bool folder_left_ = false;  // whether the run folder could not be removed
  std::vector<Slot> slots_;
  std::deque<Test> tests_;  // in test order, from the oldest block not out
  std::map<int, Test*> running_;
  std::vector<TestTime> times_;
};

}  // namespace

ExitStatus RunJob(const Job& job, CommandInterpreter& interpreter,
                  Console& console) {
  return Run(job, interpreter, console).Go();
}

ExitStatus RunCommandLine(const std::vector<std::string>& args,
                          CommandInterpreter& interpreter, Console& console) {
  const CommandLine line = ParseCommandLine(args);
  switch (line.request) {
    case Request::kHelp:
      console.Write(HelpText());
      return console.OutputIntact() ? kExitSuccess : kExitFailure;
    case Request::kVersion:
      console.Write(VersionText());
      return console.OutputIntact() ? kExitSuccess : kExitFailure;
    case Request::kBadArguments:
      console.WriteError(line.error + "\n" + kUsageLine + "\n" + kOptionsLine +
                         "\n");
      if (console.OwnWindow()) console.WaitForKey();
      return kExitUsage;
    case Request::kRun:
      break;
  }
  return RunJob(line.job, interpreter, console);
}
