#include "run.h"

#include "texts.h"

namespace {

class Run {
 public:
  Run(const Job& job, CommandInterpreter& interpreter, Console& console)
      : job_(job), sh_(interpreter), console_(console) {}

  ExitStatus Go() {
    const bool compiled = Compile();
    if (compiled) {
      for (std::int64_t test = job_.first; test <= job_.last && !Stopped();
           ++test)
        ProcessTest(test);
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
    console_.WaitForKey();
    if (Stopped()) return EndStopped();
    return compiled && failed_ == 0 && intact ? kExitSuccess : kExitFailure;
  }

 private:
  bool Stopped() const { return sh_.Stop() != StopRequest::kNone; }

  // Ends a run that was asked to stop: no closing message, no wait.
  ExitStatus EndStopped() {
    console_.WriteError(
        "\nanswergen: stopped; the working files are removed\n");
    return sh_.Stop() == StopRequest::kInterrupt ? kExitInterrupted
                                                 : kExitTerminated;
  }

  bool Compile() {
    const int status = sh_.Run(CompileCommand(job_));
    if (Stopped()) return false;
    if (status != 0) {
      console_.WriteError("answergen: the compile failed (status " +
                          std::to_string(status) + "); no test was touched\n");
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
    const bool fetched = sh_.Run(FetchInputCommand(job_, test)) == 0;
    if (Stopped()) return;
    bool ran = false;
    int status = 0;
    if (!fetched) {
      Fail(test, "its input " + InputFile(job_, test) + " could not be copied");
    } else if (!output_gone_ && !RemoveOutput()) {
      Fail(test, "the old " + OutputFile(job_) + " could not be deleted");
    } else {
      output_gone_ = false;
      status = sh_.Run(RunSolutionCommand(job_));
      if (Stopped()) return;
      ran = true;
    }
    console_.Write(kOutputMessage);
    if (!ran) return;
    if (status != 0) {
      Fail(test, job_.problem + " ended with status " + std::to_string(status));
      RemoveOutput();
    } else if (!sh_.FileExists(OutputFile(job_))) {
      output_gone_ = true;
      Fail(test, job_.problem + " wrote no " + OutputFile(job_));
    } else if (!Store(test)) {
      Fail(test, OutputFile(job_) + " could not be moved to " +
                     AnswerFile(job_, test));
    }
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

  // Deletes P.OUT where it is there. Returns whether it is gone (del's status
  // does not tell on every interpreter).
  bool RemoveOutput() {
    if (sh_.FileExists(OutputFile(job_))) {
      sh_.Run(RemoveOutputCommand(job_));
      output_gone_ = !sh_.FileExists(OutputFile(job_));
    } else {
      output_gone_ = true;
    }
    return output_gone_;
  }

  void Fail(std::int64_t test, const std::string& why) {
    ++failed_;
    console_.WriteError("answergen: " + Fill("Test%02d", {test}) +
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
      return kExitSuccess;
    case Request::kVersion:
      console.Write(VersionText());
      return kExitSuccess;
    case Request::kBadArguments:
      console.WriteError(line.error + "\n" + kUsageLine + "\n");
      return kExitUsage;
    case Request::kRun:
      break;
  }
  return RunJob(line.job, interpreter, console);
}
