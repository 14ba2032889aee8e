#include "run.h"

#include <algorithm>

#include "args.h"
#include "changed.h"
#include "command_texts.h"
#include "help.h"
#include "messages.h"
#include "report.h"
#include "run_files.h"
#include "schedule.h"
#include "status_line.h"
#include "test_number.h"
#include "times.h"
#include "transcript.h"
#include "words.h"

namespace {

// How often a run that waits for another run's lock tries it again.
constexpr double kLockRetry = 0.25;

class Run {
 public:
  Run(const Job& job, const Platform& platform)
      : job_(job),
        system_(platform.system),
        programs_(platform.programs),
        disk_(platform.disk),
        locks_(platform.locks),
        console_(platform.console),
        status_(console_),
        transcript_(status_, disk_),
        changed_(job, programs_, disk_, console_) {}

  ExitStatus Go() {
    started_ = programs_.Now();
    // Nothing is compiled or touched until the folder is known to be fit.
    if (const std::string why = programs_.Unfit(); !why.empty()) {
      Refuse(why);
      return Refused();
    }
    if (job_.memory_limit > 0) {
      const std::string why = programs_.MemoryLimitProblem(job_.memory_limit);
      if (!why.empty()) {
        Refuse(why);
        return Refused();
      }
    }
    if (job_.time_limit > 0) ChooseTimeLimits();
    if (!TakeLocks()) return Stopped() ? EndStopped() : Refused();
    if (!ReadTaskFolder() || !PathsFit() || !ClearWorkingFolder() ||
        !MakeSlots())
      return Refused();

    if (job_.changed && job_.last >= job_.first) FindUpToDate();
    // Where every answer is up to date, nothing is compiled.
    const bool compiled = !Stopped() && (AllUpToDate() || Compile());
    if (compiled) {
      RunTests();
      if (!Stopped()) ReportTestsWithoutFolder();
    }
    if (job_.changed && !changed_.Keep(results_)) record_lost_ = true;
    CleanUp();
    if (Stopped()) return EndStopped();
    if (job_.times) console_.WriteError(TimesTable(results_));
    Summarize(compiled);
    console_.Write(kClosingMessage);
    const bool intact = console_.OutputIntact() && !transcript_.Lost();
    if (!console_.OutputIntact())
      console_.WriteError(kOutputLostLine);
    else if (transcript_.Lost())
      console_.WriteError(TranscriptLostLine(RunFolder(job_)));
    // A stop during the wait ends it as a key does: the run is over.
    console_.WaitForKey();
    return compiled && Failed() == 0 && intact && !left_behind_ && !record_lost_
               ? kExitSuccess
               : kExitFailure;
  }

 private:
  bool Stopped() const {
    return programs_.StopRequested() != StopRequest::kNone;
  }

  // Ends a run that was asked to stop: no closing message, no wait.
  ExitStatus EndStopped() {
    console_.WriteError(kStoppedLine +
                        StopReport(job_, results_, up_to_date_, system_));
    switch (programs_.StopRequested()) {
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

  void Refuse(const std::string& why) { console_.WriteError(Refusal(why)); }

  // -t counts processor time where the system tells it, with the wall clock
  // as a backstop; elsewhere the wall clock alone, which the run says.
  void ChooseTimeLimits() {
    const bool told = programs_.TellsProcessorTime();
    time_limits_ = TimeLimitsFor(job_.time_limit, job_.time_limit_text, told);
    if (!told) console_.WriteError(WallTimeOnlyLine(job_.time_limit_text));
  }

  // Another run of the same task here would share its working files, and
  // another run of the same program its program: it is waited for, and a
  // stop ends the wait. Both locks are taken at once or not at all, so that
  // two runs that need both never wait for each other.
  bool TakeLocks() {
    std::vector<std::string> names = {job_.problem};
    if (!disk_.SameName(job_.program, job_.problem))
      names.push_back(job_.program);
    std::string busy, why;
    LockResult result = locks_.TryLock(names, &busy, &why);
    if (result == LockResult::kBusy)
      console_.WriteError(WaitingForLockLine(busy));
    while (result == LockResult::kBusy) {
      programs_.DoWork(kLockRetry);
      if (Stopped()) return false;
      result = locks_.TryLock(names, &busy, &why);
    }
    if (result == LockResult::kTaken) return true;
    Refuse(why);
    return false;
  }

  // Reads the task folder once: the run ends at the last test of the range
  // that has a test folder.
  bool ReadTaskFolder() {
    last_ = job_.last;
    if (job_.last < job_.first) return true;  // an empty range needs none
    const std::optional<std::vector<std::string>> folders =
        disk_.Folders(job_.problem);
    if (!folders) {
      // A path too long to look in is no missing task folder.
      const PathLength input = disk_.MeasurePath(InputFile(job_, job_.first));
      Refuse(input.length > input.most ? PathTooLong(system_, input)
                                       : NoTaskFolder(job_.problem));
      return false;
    }
    for (const std::string& folder : *folders) {
      const std::optional<std::int64_t> test = TestNumber(folder, disk_);
      if (test && *test >= job_.first && *test <= job_.last)
        with_folder_.push_back(*test);
    }
    std::sort(with_folder_.begin(), with_folder_.end());
    with_folder_.erase(std::unique(with_folder_.begin(), with_folder_.end()),
                       with_folder_.end());
    if (with_folder_.empty()) {
      Refuse(NoTestFolderInRange(job_.problem, job_.first, job_.last,
                                 MisnamedFolders(*folders, disk_)));
      return false;
    }
    last_ = with_folder_.back();
    return true;
  }

  // Every path a test will use must fit the system's limit: the longest
  // are those of the range's first and last tests and of the last slot.
  bool PathsFit() {
    std::vector<std::string> paths = {ProgramFile(job_), LockFile(job_.problem),
                                      LockFile(job_.program)};
    if (job_.changed)
      paths.insert(paths.end(),
                   {RecordFile(job_) + ".new", SetAsideRecordFile(job_),
                    VersionOutputFile(RunFolder(job_))});
    for (const std::int64_t test : {job_.first, last_}) {
      paths.push_back(InputFile(job_, test));
      paths.push_back(AnswerFile(job_, test));
    }
    const std::int64_t slots = SlotCount();
    if (slots > 1) {
      const std::string slot = InFolder(RunFolder(job_), std::to_string(slots));
      paths.push_back(InFolder(slot, WorkingInputFile(job_)));
      paths.push_back(InFolder(slot, OutputFile(job_)));
      for (const std::int64_t test : {job_.first, last_})
        paths.push_back(InFolder(RunFolder(job_), TestFolder(test)) + ".err");
    }
    PathLength longest;
    for (const std::string& path : paths) {
      const PathLength measured = disk_.MeasurePath(path);
      if (measured.length > longest.length) longest = measured;
    }
    if (longest.length <= longest.most) return true;
    Refuse(PathTooLong(system_, longest));
    return false;
  }

  std::int64_t SlotCount() const {
    const std::int64_t tests = last_ - job_.first + 1;
    return std::min(job_.jobs, std::max<std::int64_t>(tests, 1));
  }

  // The working files must be names the run can replace; what stands there
  // from before goes, so that only this compile's program can answer.
  bool ClearWorkingFolder() {
    std::vector<std::string> names;
    for (const RunFile& file : RunFiles(job_))
      if (file.working) names.push_back(file.name);
    for (const std::string& name : names) {
      const Obstacle obstacle = disk_.FindObstacle(name);
      if (obstacle.kind != Obstacle::kNone) {
        Refuse(ObstacleToWorkingFile(name, obstacle));
        return false;
      }
    }
    for (const std::string& name : names) {
      if (!disk_.Remove(name)) {
        Refuse(WorkingFileNotRemovable(name));
        return false;
      }
    }
    return true;
  }

  // One test runs at a time in the working folder; with more at once each
  // runs in a private folder of its own, and its block of the transcript
  // is held in files until every earlier test's is out.
  bool MakeSlots() {
    const std::int64_t count = SlotCount();
    const std::string run_folder = RunFolder(job_);
    if (count == 1) {
      slots_.push_back({"", true});
      // What a killed run at once left goes too.
      std::string left;
      if (disk_.RemoveFolder(run_folder, &left)) return true;
      Refuse(EarlierRunFolderStays(run_folder, left));
      return false;
    }
    parallel_ = true;
    transcript_.HoldBlocksIn(run_folder);
    bool made = disk_.MakeFolder(run_folder);
    for (std::int64_t k = 1; made && k <= count; ++k) {
      slots_.push_back({InFolder(run_folder, std::to_string(k)), true});
      made = disk_.MakeFolder(slots_.back().folder);
    }
    if (made) return true;
    std::string left;
    disk_.RemoveFolder(run_folder, &left);
    Refuse(RunFolderNotMade(run_folder));
    return false;
  }

  // The compiler shares the console: Ctrl+C reaches it as it reaches the
  // tool. A compile that fails where the interpreter finds no compiler
  // says so. A Python source's syntax is checked by its interpreter.
  bool Compile() {
    if (job_.language == Language::kPython) return CheckScript();
    Command compile;
    compile.text = CompileCommand(job_, system_);
    compile.console = ConsoleUse::kShared;
    if (job_.changed) changed_.Compiling();
    const Outcome outcome = RunToEnd(programs_, compile);
    if (job_.changed) changed_.Compiled();
    if (Stopped()) return false;
    std::string failure;
    if (outcome.status != 0)
      failure = CompileFailed(outcome.status);
    else if (!disk_.FileExists(ProgramFile(job_)))
      failure = CompileMadeNo(ProgramFile(job_));
    else
      return true;
    const std::string hint = programs_.Hint(SplitWords(compile.text)[0]);
    if (!hint.empty()) failure += "; " + hint;
    Refuse(failure);
    return false;
  }

  bool CheckScript() {
    Solution check;
    check.name = job_.program;
    check.script = job_.source;
    check.options = PythonOptions(job_);
    check.check = kPythonCheck;
    const Outcome outcome = RunToEnd(programs_, check);
    if (Stopped()) return false;
    if (outcome.status == 0) return true;
    Refuse(outcome.status == kStatusNotFound
               ? kNoPython
               : SyntaxCheckFailed(job_.source, outcome.status));
    return false;
  }

  // The tests that are up to date are not run. What the version command
  // writes goes to the run folder, made for it where tests run one at a
  // time.
  void FindUpToDate() {
    const std::string folder = RunFolder(job_);
    if (!parallel_ && !disk_.MakeFolder(folder)) {
      console_.WriteError(VersionFolderNotMadeLine(folder));
      return;
    }
    up_to_date_ = changed_.FindUpToDate(with_folder_, folder);
    std::string left;
    if (!parallel_) disk_.RemoveFolder(folder, &left);
  }

  // An empty range compiles, as without --changed.
  bool AllUpToDate() const {
    return job_.changed && job_.last >= job_.first &&
           static_cast<std::int64_t>(up_to_date_.size()) ==
               last_ - job_.first + 1;
  }

  void RunTests() {
    Schedule schedule({job_, programs_, disk_, transcript_,
                       console_.InputIsTerminal(), time_limits_},
                      status_, slots_);
    results_ = schedule.Run(job_.first, last_, up_to_date_);
  }

  // The tests after the last test folder of the range get no answer, and
  // one line names them all: a check's among its lines.
  void ReportTestsWithoutFolder() {
    if (last_ >= job_.last) return;
    without_folder_ = job_.last - last_;
    if (job_.check)
      console_.Write(NoTestFolderCheckLine(last_ + 1, job_.last));
    else
      console_.WriteError(NoTestFolderLine(last_ + 1, job_.last));
  }

  // The lines at the end of a run that was not stopped. A check's count of
  // the tests that agree goes to standard output, as its lines do.
  void Summarize(bool compiled) {
    const std::int64_t range = job_.last - job_.first + 1;
    if (job_.check) {
      if (compiled) console_.Write(CheckSummary(Agreed(), range));
      return;
    }
    if (Failed() > 0)
      console_.WriteError(
          UnansweredReport(job_, results_, last_ + 1, without_folder_));
    if (compiled && Failed() == 0 && job_.last >= job_.first &&
        console_.ErrorIsTerminal())
      console_.WriteError(
          job_.changed
              ? UpToDateLine(static_cast<std::int64_t>(up_to_date_.size()),
                             range, programs_.Now() - started_)
              : AnsweredLine(range, programs_.Now() - started_));
  }

  // The tests that got their answers (checked: agree).
  std::int64_t Agreed() const {
    return std::count_if(results_.begin(), results_.end(),
                         [](const TestResult& result) {
                           return result.verdict == Verdict::kOk;
                         });
  }

  // The tests of the range that got no answer, those without a test folder
  // among them.
  std::int64_t Failed() const {
    return static_cast<std::int64_t>(results_.size()) - Agreed() +
           without_folder_;
  }

  // The clean-up runs after a stop too: nothing new starts but it. What
  // the commands leave (a read-only file, or a folder a solution made at a
  // working file's name) is removed here. With private folders the working
  // folder had no input to remove; what a solution wrote at its working
  // names from there goes all the same.
  void CleanUp() {
    const std::vector<RunFile> files = RunFiles(job_);
    const std::string input = WorkingInputFile(job_);
    for (const RunFile& file : files)
      if (file.working && !file.removal.empty() &&
          !(parallel_ && file.name == input))
        Remove(file.removal, file.name);
    std::string left;
    if (parallel_ && !disk_.RemoveFolder(RunFolder(job_), &left)) {
      console_.WriteError(FolderNotRemovedLine(RunFolder(job_), left));
      left_behind_ = true;
    }
    for (const RunFile& file : files) {
      if (!file.working || disk_.Remove(file.name)) continue;
      console_.WriteError(WorkingFileNotRemovedLine(file.name));
      left_behind_ = true;
    }
  }

  // A folder at the name is not del's: cmd's would ask to delete the files
  // in it, and wait for an answer. It is removed with what it holds below.
  void Remove(const std::string& command, const std::string& name) {
    if (disk_.Look(name, false).kind == Entry::kFolder) return;
    Command remove;
    remove.text = command;
    RunToEnd(programs_, remove);
  }

  const Job& job_;
  const System system_;
  SubprocessSet& programs_;
  Disk& disk_;
  Locks& locks_;
  Console& console_;
  StatusLine status_;  // the console, as the tests' transcript writes to it
  Transcript transcript_;
  ChangedTests changed_;
  std::int64_t last_ = 0;  // the last test that has a test folder
  std::vector<std::int64_t> with_folder_;  // the range's tests that have one
  std::vector<std::int64_t> up_to_date_;   // those not run, with --changed
  std::vector<TestResult> results_;        // of those that ran, in test order
  bool record_lost_ = false;         // whether --changed's record was not kept
  double started_ = 0;               // when the run began, on its clock
  std::int64_t without_folder_ = 0;  // the tests after the last folder
  bool parallel_ = false;            // whether tests run in private folders
  bool left_behind_ = false;         // whether a working file or folder is left
  std::vector<Slot> slots_;
  TimeLimits time_limits_;  // what -t holds each solution to
};

}  // namespace

ExitStatus RunJob(const Job& job, const Platform& platform) {
  return Run(job, platform).Go();
}

ExitStatus RunCommandLine(const std::vector<std::string>& args,
                          const Platform& platform) {
  Disk& disk = platform.disk;
  Console& console = platform.console;
  CommandLine line = ParseCommandLine(args, disk);
  if (line.request == Request::kRun) {
    // A source found only ignoring case names the problem, and so every
    // answer, as its folder writes it; so does a task folder --task names.
    const std::string source = disk.NameOnDisk(line.job.source);
    const std::string task =
        line.job.task.empty() ? "" : disk.NameOnDisk(line.job.task);
    if (source != line.job.source || task != line.job.task)
      line = WithNamesOnDisk(line, source, task, disk);
  }
  switch (line.request) {
    case Request::kHelp:
      console.Write(HelpText(platform.system));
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
  return RunJob(line.job, platform);
}
