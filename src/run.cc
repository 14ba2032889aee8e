#include "run.h"

#include <algorithm>

#include "texts.h"

namespace {

class Run {
 public:
  Run(const Job& job, CommandInterpreter& interpreter, Console& console)
      : job_(job), sh_(interpreter), console_(console) {}

  ExitStatus Go() {
    // Nothing is compiled or touched until the folder is known to be fit.
    if (!TakeLock()) return Stopped() ? EndStopped() : Refused();
    if (!ReadTaskFolder() || !ClearWorkingFolder()) return Refused();

    const bool compiled = Compile();
    if (compiled) {
      for (std::int64_t test = job_.first; test <= last_ && !Stopped(); ++test)
        ProcessTest(test);
      if (!Stopped()) ReportTestsWithoutFolder();
    }
    CleanUp();
    if (Stopped()) return EndStopped();
    if (failed_ > 0)
      console_.WriteError("answergen: " + std::to_string(failed_) + " of " +
                          std::to_string(job_.last - job_.first + 1) +
                          " tests got no answer\n");
    console_.Write(kClosingMessage);
    const bool intact = console_.OutputIntact();
    if (!intact)
      console_.WriteError(
          "\nanswergen: standard output could not be written; the transcript "
          "is incomplete\n");
    // A stop during the wait ends it as a key does: the run is over.
    console_.WaitForKey();
    return compiled && failed_ == 0 && intact ? kExitSuccess : kExitFailure;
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
    output_gone_ = true;
    return true;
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

  // One test: its old answer goes, the solution runs on its input, and what
  // the solution wrote for it, and only that, becomes its answer.
  void ProcessTest(std::int64_t test) {
    console_.Write(TestHeading(test) + kClearingMessage);
    sh_.Run(ClearAnswerCommand(job_, test));
    if (Stopped()) return;
    console_.Write(kInputMessage);
    // The working copy is always a new file: whatever stands at its name,
    // a link to another test's input say, goes first.
    const bool cleared = sh_.Remove(WorkingInputFile(job_));
    const bool fetched = cleared && sh_.Run(FetchInputCommand(job_, test)) == 0;
    if (Stopped()) return;
    bool ran = false;
    int status = 0;
    if (!cleared) {
      Fail(test, "the old " + WorkingInputFile(job_) + " could not be deleted");
    } else if (!fetched) {
      Fail(test, "its input " + InputFile(job_, test) + " could not be copied");
    } else if (!output_gone_ && !RemoveOutput()) {
      Fail(test, "the old " + OutputFile(job_) + " could not be deleted");
    } else {
      output_gone_ = false;
      status = sh_.RunProgram(job_.problem);
      if (Stopped()) return;
      ran = true;
    }
    console_.Write(kOutputMessage);
    if (!ran) return;
    if (status != 0) {
      Fail(test, job_.problem + " ended with status " + StatusText(status));
      RemoveOutput();
    } else if (!sh_.FileExists(OutputFile(job_))) {
      Fail(test, job_.problem + " wrote no " + OutputFile(job_));
      RemoveOutput();  // a dangling link, say
    } else if (!Store(test)) {
      Fail(test, OutputFile(job_) + " could not be moved to " +
                     AnswerFile(job_, test));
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
  bool Store(std::int64_t test) {
    if (sh_.Run(StoreAnswerCommand(job_, test)) != 0 ||
        !sh_.FileExists(AnswerFile(job_, test)))
      return false;
    output_gone_ = true;
    return true;
  }

  // Deletes whatever stands at P.OUT. Returns whether it is gone.
  bool RemoveOutput() {
    output_gone_ = sh_.Remove(OutputFile(job_));
    return output_gone_;
  }

  void Fail(std::int64_t test, const std::string& why) {
    ++failed_;
    console_.WriteError("answergen: " + TestFolder(test) +
                        " got no answer: " + why + "\n");
  }

  void CleanUp() {
    sh_.Run(RemoveProgramCommand(job_));
    sh_.Run(RemoveObjectCommand(job_));
    sh_.Run(RemoveInputCommand(job_));
    RemoveOutput();
  }

  const Job& job_;
  CommandInterpreter& sh_;
  Console& console_;
  std::int64_t last_ = 0;  // the last test that has a test folder
  std::int64_t failed_ = 0;
  // Whether P.OUT is known to be gone: a solution is started only then, so
  // that what is stored is what it wrote. Checked before the first solution
  // and after any that did not get its answer stored.
  bool output_gone_ = false;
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
      console.WriteError(line.error + "\n" + kUsageLine + "\n");
      if (console.OwnWindow()) console.WaitForKey();
      return kExitUsage;
    case Request::kRun:
      break;
  }
  return RunJob(line.job, interpreter, console);
}
