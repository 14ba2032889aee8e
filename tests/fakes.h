// The fakes a run is tested with: a pretend folder, its locks, programs that
// carry out the run's commands on it, and a console, all writing what they
// are asked to do to one log.
#ifndef ANSWERGEN_TESTS_FAKES_H_
#define ANSWERGEN_TESTS_FAKES_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ascii.h"
#include "command_texts.h"
#include "disk.h"
#include "lock.h"
#include "run.h"
#include "run_files.h"
#include "subprocess.h"
#include "words.h"

using Log = std::vector<std::string>;

// A job made by hand, its program and task named after the source.
inline Job MakeJob(const std::string& source, const std::string& suffix,
                   const std::string& options,
                   Language language = Language::kPascal) {
  Job job;
  job.source = source;
  job.language = language;
  job.program = source.substr(0, source.rfind('.'));
  job.problem = job.program;
  job.answer_suffix = suffix;
  job.compiler_options = options;
  return job;
}

// A pretend folder: files by name with their contents; folders are the
// folder parts of the files' names, and those in `folders`.
class FakeDisk : public Disk {
 public:
  explicit FakeDisk(Log* log) : log_(log) {}

  bool SameName(const std::string& a, const std::string& b) const override {
    return EqualsIgnoringCase(a, b);
  }
  std::size_t NameLength(const std::string& name) const override {
    return name.size();
  }
  const char* LengthUnit() const override { return "bytes"; }

  bool FileExists(const std::string& name) override {
    return files.count(name) > 0;
  }

  Entry Look(const std::string& name, bool) override {
    if (const auto other = others.find(name); other != others.end())
      return other->second;
    if (files.count(name)) return {Entry::kFile, 1};
    if (folders.count(name)) return {Entry::kFolder, 0};
    return {};
  }

  std::string NameOnDisk(const std::string& name) override {
    const auto found = on_disk.find(name);
    return found == on_disk.end() ? name : found->second;
  }

  bool Remove(const std::string& name) override {
    log_->push_back("remove " + name);
    if (undeletable.count(name) && (files.count(name) || others.count(name)))
      return false;
    files.erase(name);
    others.erase(name);
    return true;
  }

  bool MakeWritable(const std::string& name) override {
    return files.count(name) > 0;
  }

  PathLength MeasurePath(const std::string& path) override {
    return {path, path.size(), longest_path};
  }

  Obstacle FindObstacle(const std::string& name) override {
    if (!obstacles.count(name)) return {};
    return {Obstacle::kFolder, ""};
  }

  std::optional<std::vector<std::string>> Folders(
      const std::string& folder) override {
    std::set<std::string> found;
    for (const std::string& path : folders)
      if (path.rfind(folder + "\\", 0) == 0)
        found.insert(path.substr(folder.size() + 1));
    for (const auto& [path, text] : files) {
      const std::size_t end = path.find('\\', folder.size() + 1);
      if (path.rfind(folder + "\\", 0) == 0 && end != std::string::npos)
        found.insert(path.substr(folder.size() + 1, end - folder.size() - 1));
    }
    if (found.empty() && !folders.count(folder)) return std::nullopt;
    return std::vector<std::string>(found.begin(), found.end());
  }

  bool MakeFolder(const std::string& name) override {
    log_->push_back("make " + name);
    if (unmakeable.count(name)) return false;
    folders.insert(name);
    return true;
  }

  bool KeepFolder(const std::string& folder) override {
    if (!replaced.count(folder)) return true;
    replaced.erase(folder);
    log_->push_back("make anew " + folder);
    return false;
  }

  bool RemoveFolder(const std::string& name, std::string* why) override {
    log_->push_back("remove folder " + name);
    if (unremovable.count(name)) {
      *why = name + "\\x: Permission denied";
      return false;
    }
    folders.erase(name);
    for (auto it = files.begin(); it != files.end();)
      it = it->first.rfind(name + "\\", 0) == 0 ? files.erase(it) : ++it;
    for (auto it = folders.begin(); it != folders.end();)
      it = it->rfind(name + "\\", 0) == 0 ? folders.erase(it) : ++it;
    return true;
  }

  std::uint64_t FreeSpace(const std::string&) override { return free_space; }

  bool Append(const std::string& file, const std::string& text) override {
    if (appends_fail) return false;
    files[file] += text;
    return true;
  }
  bool AppendBytes(const std::string& file, const std::string& bytes) override {
    return Append(file, bytes);
  }

  // Reads a file's text, a few bytes a read so that reads end inside words.
  class Reader : public FileReader {
   public:
    Reader(std::string text, bool fails) : text_(text), fails_(fails) {}
    std::int64_t Read(char* into, std::size_t size) override {
      if (fails_ && at_ > 0) return -1;
      const std::size_t n =
          std::min({size, text_.size() - at_, std::size_t{3}});
      text_.copy(into, n, at_);
      at_ += n;
      return static_cast<std::int64_t>(n);
    }
    std::uint64_t Size() const override { return text_.size(); }

   private:
    std::string text_;
    bool fails_;
    std::size_t at_ = 0;
  };

  std::unique_ptr<FileReader> OpenFile(const std::string& name, bool,
                                       std::string* why) override {
    log_->push_back("read " + name);
    const Entry entry = Look(name, false);
    if (entry.kind != Entry::kFile) {
      *why = entry.kind == Entry::kNothing ? "" : "not a regular file";
      return nullptr;
    }
    return std::make_unique<Reader>(files.at(name), unreadable.count(name) > 0);
  }

  bool ReplaceFile(const std::string& name, const std::string& text) override {
    log_->push_back("replace " + name);
    if (unwritable.count(name)) return false;
    files[name] = text;
    return true;
  }

  bool MoveAside(const std::string& name, const std::string& to) override {
    log_->push_back("move aside " + name);
    if (!files.count(name)) return false;
    files[to] = files[name];
    files.erase(name);
    return true;
  }

  std::map<std::string, std::string> files;
  std::set<std::string> folders;               // folders without files
  std::map<std::string, Entry> others;         // what stands where no file does
  std::map<std::string, std::string> on_disk;  // names found in another case
  std::size_t longest_path = 1000;
  std::uint64_t free_space = std::uint64_t{1} << 40;
  std::set<std::string> undeletable;
  std::set<std::string> replaced;  // folders a solution put a link in place of
  bool appends_fail = false;       // the files of held blocks cannot be written
  std::set<std::string> obstacles;    // working files a folder stands at
  std::set<std::string> unmakeable;   // folders MakeFolder fails to make
  std::set<std::string> unremovable;  // folders RemoveFolder fails to remove
  std::set<std::string> unreadable;   // files whose reads fail
  std::set<std::string> unwritable;   // files ReplaceFile fails to replace

 private:
  Log* log_;
};

// The locks of a run, which another run may hold for a while.
class FakeLocks : public Locks {
 public:
  explicit FakeLocks(Log* log) : log_(log) {}

  LockResult TryLock(const std::vector<std::string>& names, std::string* busy,
                     std::string* why) override {
    std::string all;
    for (const std::string& name : names) all += " " + name;
    log_->push_back("lock" + all);
    if (fails) {
      *why = "cannot lock " + names[0];
      return LockResult::kFailed;
    }
    if (busy_tries > 0) {
      --busy_tries;
      *busy = names.back();
      return LockResult::kBusy;
    }
    return LockResult::kTaken;
  }

  int busy_tries = 0;  // how many tries find the lock taken by another run
  bool fails = false;

 private:
  Log* log_;
};

// The programs of a run over the pretend folder. Commands finish at once:
// del, copy and move work on the disk's files, fpc makes P.exe for a source
// P.PAS. A solution P does at its start what its input P.INP says: "ok N"
// answers "N"; "fail" writes a partial answer and ends with 3; "crash" ends
// with an NTSTATUS; "silent" writes nothing; "interrupt", "terminate",
// "hangup" and "quit" ask the run to stop. Then "ticks K" says how long it
// runs (1 by default; "never" for ever), "sleeps" that it spends no
// processor time in them (else half a tick a tick), and "print" adds a line
// on each of its streams. It ends when DoWork has counted its ticks.
class FakeSubprocessSet : public SubprocessSet {
 public:
  FakeSubprocessSet(Log* log, FakeDisk* disk) : log_(log), disk_(disk) {}

  std::string Unfit() const override { return unfit; }
  bool TellsProcessorTime() override {
    log_->push_back("probe");
    return processor_time_told;
  }
  double Now() const override { return now_; }
  std::string MemoryLimitProblem(std::int64_t mib) const override {
    return mib > most_memory ? "above " + std::to_string(most_memory) : "";
  }

  int Add(const Command& command) override {
    log_->push_back("run " + command.text);
    finished_.push_back({next_id_, Outcome{Carry(command)}});
    return next_id_++;
  }

  // Work is done at once, as a set does it that has no thread for it.
  int AddWork(Work work) override {
    log_->push_back("work");
    const std::atomic<bool> stopped{StopRequested() != StopRequest::kNone};
    finished_.push_back({next_id_, Outcome{work(stopped)}});
    return next_id_++;
  }

  int Add(const Solution& solution) override {
    const std::string script =
        solution.script.empty()
            ? ""
            : " (python " + solution.options + " " + solution.script + ")";
    if (solution.check == kPythonVersion) {
      log_->push_back("version" + script);
      Print(solution.streams.output, version + "\n", false);
      finished_.push_back({next_id_, Outcome()});
      return next_id_++;
    }
    if (!solution.check.empty()) {
      log_->push_back("check" + script);
      Running check;
      check.id = next_id_++;
      check.ends = now_ + 1;
      check.outcome.status = check_status;
      running_.push_back(check);
      return check.id;
    }
    log_->push_back("start " + solution.name + script +
                    (solution.folder.empty() ? "" : " in " + solution.folder));
    const std::string name =
        InFolder(solution.folder, task.empty() ? solution.name : task);
    auto& files = disk_->files;
    const auto found = files.find(name + ".INP");
    const std::vector<std::string> input =
        SplitWords(found == files.end() ? "" : found->second);
    const std::string how = input.empty() ? "" : input[0];
    Running run;
    run.id = next_id_++;
    run.ends = now_ + 1;
    for (std::size_t i = 1; i < input.size(); ++i) {
      if (input[i] == "ticks" && i + 1 < input.size())
        run.ends = now_ + std::stoi(input[++i]);
      if (input[i] == "never") run.ends = 1 << 30;
      // Edits the solution's source.
      if (input[i] == "edit")
        files[solution.script.empty() ? solution.name + ".PAS"
                                      : solution.script] += " edited";
      // Edits the task: Test01's stored answer, and Test03's input.
      if (input[i] == "tamper") {
        files["SUM\\Test01\\SUM.OUT"] = "tampered";
        files["SUM\\Test03\\SUM.INP"] = "ok 99";
      }
      if (input[i] == "half" && solution.relayed)
        output_.push_back({run.id, false, "half a line"});
      if (input[i] == "print" && solution.relayed) {
        output_.push_back(
            {run.id, false, "printed by " + solution.name + "\n"});
        output_.push_back({run.id, true, "error of " + solution.name + "\n"});
      } else if (input[i] == "print") {
        Print(solution.streams.output, "printed by " + solution.name + "\n",
              false);
        Print(solution.streams.error, "error of " + solution.name + "\n", true);
      }
    }
    // A busy solution spends half a tick of processor time a tick: the
    // platform ends it once that passes its limit, the set at its
    // wall-clock limit.
    const bool busy =
        !idle && std::find(input.begin(), input.end(), "sleeps") == input.end();
    if (busy && solution.cpu_limit > 0 &&
        (run.ends - now_) / 2.0 > solution.cpu_limit) {
      run.ends = now_ + static_cast<int>(2 * solution.cpu_limit) + 1;
      run.outcome.status = 137;
    } else if (solution.wall_limit > 0 &&
               run.ends - now_ > solution.wall_limit) {
      run.ends = now_ + static_cast<int>(solution.wall_limit);
      run.outcome.timed_out = true;
      run.outcome.status = 137;
    }
    run.outcome.wall = run.ends - now_;
    run.outcome.cpu = busy ? run.outcome.wall / 2 : 0;
    run.outcome.memory = static_cast<double>(++solutions_) + 0.5;
    const std::string output_name = name + ".OUT";
    if (how == "ok") {
      files[output_name] = input.size() > 1 ? input[1] : "";
    } else if (how == "fail" || how == "crash") {
      files[output_name] = "partial";
      run.outcome.status = how == "fail" ? 3 : static_cast<int>(0xC0000005u);
    } else if (how == "heap" || how == "oom") {
      // Out of memory, as fpc's runtime says it, or as the system does.
      run.outcome.status = how == "heap" ? 203 : 1;
      run.outcome.out_of_memory = how == "oom" && solution.memory_limit > 0;
    } else if (Stops().count(how)) {
      stop = Stops().at(how);
      files[output_name] = "partial";
      run.outcome.status = 130;
    } else {
      files.erase(output_name);  // "silent"
    }
    running_.push_back(run);
    if (running_.size() > most_at_once) most_at_once = running_.size();
    return run.id;
  }

  // Time goes on to the next end; a stop ends every solution.
  void DoWork(double timeout) override {
    if (running_.empty()) {
      if (timeout != kNever) log_->push_back("sleep");
      if (stop_when_idle) stop = StopRequest::kInterrupt;
      return;
    }
    int first = running_.front().ends;
    for (const Running& run : running_) first = std::min(first, run.ends);
    now_ = stop == StopRequest::kNone ? first : now_;
    for (auto run = running_.begin(); run != running_.end();) {
      if (run->ends <= now_ || stop != StopRequest::kNone) {
        finished_.push_back({run->id, run->outcome});
        run = running_.erase(run);
      } else {
        ++run;
      }
    }
  }

  void Hold(int id, bool held) override {
    log_->push_back(std::string(held ? "hold " : "release ") +
                    std::to_string(id));
  }

  std::optional<Chunk> NextOutput() override {
    if (output_.empty()) return std::nullopt;
    const Chunk chunk = output_.front();
    output_.pop_front();
    return chunk;
  }

  std::optional<Finished> NextFinished() override {
    if (finished_.empty()) return std::nullopt;
    const Finished finished = finished_.front();
    finished_.erase(finished_.begin());
    return finished;
  }

  StopRequest StopRequested() const override { return stop; }

  std::string Hint(const std::string& program) const override {
    const auto found = hints.find(program);
    return found == hints.end() ? "" : found->second;
  }

  std::map<std::string, std::string> hints;  // by program
  std::set<std::string> refuse_moves_to;
  bool quiet_failures = false;   // del and move fail with status 0
  bool chatty = false;           // del and copy tell what they did, as cmd does
  std::size_t most_at_once = 0;  // the most solutions that ran at once
  int check_status = 0;          // what the check of a Python script ends with
  std::string task;   // the task whose files solutions use, if not theirs
  bool idle = false;  // whether solutions take no processor time
  bool processor_time_told = true;     // whether the system tells it
  std::int64_t most_memory = 1 << 20;  // the highest memory limit it takes
  bool stop_when_idle = false;         // a stop comes while nothing runs
  int compile_status = 0;
  bool compile_makes_program = true;
  std::string version = "fpc 3.2.2";  // what the compilers' versions say
  int version_status = 0;             // what their version commands end with
  bool compile_edits_source = false;  // the source changes as it compiles
  std::string unfit;
  StopRequest stop = StopRequest::kNone;

 private:
  struct Running {
    int id = 0;
    int ends = 0;  // the tick it ends at
    Outcome outcome;
  };
  static const std::map<std::string, StopRequest>& Stops() {
    static const std::map<std::string, StopRequest> stops = {
        {"interrupt", StopRequest::kInterrupt},
        {"terminate", StopRequest::kTerminate},
        {"hangup", StopRequest::kHangUp},
        {"quit", StopRequest::kQuit}};
    return stops;
  }

  // Carries out a command text. Returns its status.
  int Carry(const Command& command) {
    const std::vector<std::string> w = SplitWords(command.text);
    auto& files = disk_->files;
    if (w.size() == 2 && (w[1] == "-iVTPTO" || w[1] == "--version")) {
      Print(command.streams.output, version + "\n", false);
      return version_status;
    }
    if (w[0] == "fpc") {
      const std::string& source = w.back();
      if (compile_edits_source) files[source] += " edited";
      if (compile_makes_program)
        files[source.substr(0, source.size() - 4) + ".exe"] = "program";
      return compile_status;
    }
    if (w[0] == "gcc" || w[0] == "g++") {  // gcc -o P.exe ...
      if (compile_makes_program) files[w[2]] = "program";
      return compile_status;
    }
    if (w[0] == "del") {
      const bool gone = !disk_->undeletable.count(w[1]) && files.erase(w[1]);
      if (!gone && chatty)
        Print(command.streams.error, "Could Not Find " + w[1] + "\n", true);
      return gone || quiet_failures ? 0 : 1;
    }
    if (w[0] == "copy") {
      if (!files.count(w[1])) return 1;
      files[w[2]] = files[w[1]];
      if (chatty)
        Print(command.streams.output, "        1 file(s) copied.\n", false);
      return 0;
    }
    if (w[0] == "move") {
      if (!files.count(w[1]) || refuse_moves_to.count(w[2]))
        return quiet_failures ? 0 : 1;
      files[w[2]] = files[w[1]];
      files.erase(w[1]);
      return 0;
    }
    return kStatusNotFound;
  }

  // Output to a stream: a file's end, or the console's standard output or
  // error.
  void Print(const std::string& file, const std::string& text, bool error) {
    if (file.empty())
      log_->push_back((error ? "err " : "out ") + text);
    else
      disk_->files[file] += text;
  }

  Log* log_;
  FakeDisk* disk_;
  std::vector<Running> running_;
  std::vector<Finished> finished_;
  std::deque<Chunk> output_;
  int now_ = 0;
  int next_id_ = 1;
  int solutions_ = 0;
};

class FakeConsole : public Console {
 public:
  FakeConsole(Log* log, FakeDisk* disk, FakeSubprocessSet* set)
      : log_(log), disk_(disk), set_(set) {}
  void Write(const std::string& text) override {
    log_->push_back("out " + text);
  }
  void WriteError(const std::string& text) override {
    log_->push_back("err " + text);
  }
  void WriteBytes(const std::string& bytes, Stream to) override {
    log_->push_back((to == Stream::kError ? "err " : "out ") + bytes);
  }
  bool Copy(const std::string& file, Stream to) override {
    const auto found = disk_->files.find(file);
    if (found == disk_->files.end()) return true;
    if (!found->second.empty())
      log_->push_back((to == Stream::kError ? "err " : "out ") + found->second);
    return true;
  }
  bool OutputIntact() const override { return intact; }
  bool OwnWindow() const override { return own_window; }
  bool ErrorIsTerminal() const override { return error_terminal; }
  int ErrorWidth() const override { return width; }
  bool InputIsTerminal() const override { return input_terminal; }
  void WaitForKey() override {
    log_->push_back("key");
    if (interrupt_wait) set_->stop = StopRequest::kInterrupt;
  }
  bool interrupt_wait = false;
  bool intact = true;
  bool own_window = false;
  bool error_terminal = false;
  bool input_terminal = false;
  int width = 0;

 private:
  Log* log_;
  FakeDisk* disk_;
  FakeSubprocessSet* set_;
};

// A run over the fakes, as on Windows: names compared ignoring ASCII case,
// paths with backslashes, words quoted for cmd.
struct RunTest : ::testing::Test {
  ExitStatus RunWith(std::vector<std::string> args) {
    return RunCommandLine(args, {System::kWindows, set, disk, locks, console});
  }
  // Starts again with a new folder and new programs.
  void Reset() {
    log.clear();
    disk = FakeDisk(&log);
    locks = FakeLocks(&log);
    set = FakeSubprocessSet(&log, &disk);
  }
  Log log;
  FakeDisk disk{&log};
  FakeLocks locks{&log};
  FakeSubprocessSet set{&log, &disk};
  FakeConsole console{&log, &disk, &set};
};

inline Log Concat(std::initializer_list<Log> parts) {
  Log all;
  for (const Log& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The steps of a run that its log shows: the locks it takes, the commands
// it runs, the programs it starts, what it writes on the console and the
// wait for a key; not the disk's calls that it makes on the way.
inline Log Steps(const Log& log) {
  Log steps;
  for (const std::string& entry : log)
    if (entry.rfind("remove ", 0) != 0 && entry.rfind("make ", 0) != 0 &&
        entry.rfind("read ", 0) != 0 && entry.rfind("replace ", 0) != 0 &&
        entry.rfind("move aside ", 0) != 0)
      steps.push_back(entry);
  return steps;
}

// What a log says on one stream, all of it in order.
inline std::string Stream(const Log& log, const std::string& prefix) {
  std::string text;
  for (const std::string& entry : log)
    if (entry.rfind(prefix, 0) == 0) text += entry.substr(prefix.size());
  return text;
}

// The steps of test NN of SUM up to its solution: its heading, the old
// answer deleted, its input fetched.
inline Log TestOpening(const std::string& nn,
                       const std::string& suffix = ".OUT") {
  return {"out \nThuc hien Test" + nn + ":\n - Delete file cu! ",
          "run del SUM\\Test" + nn + "\\SUM" + suffix, "out \n - File Input\n",
          "run copy SUM\\Test" + nn + "\\SUM.INP SUM.INP"};
}

// The steps of one test that gets its answer.
inline Log AnsweredTest(const std::string& nn) {
  return Concat({TestOpening(nn),
                 {"start SUM", "out  - File Output\n",
                  "run move SUM.OUT SUM\\Test" + nn + "\\SUM.OUT"}});
}

// The steps before the compile: the lock of the task SUM.
inline const Log kOpening = {"lock SUM"};
inline const Log kCleanUp = {"run del SUM.exe", "run del SUM.o",
                             "run del SUM.INP"};
inline const Log kClose = {
    "out \nChuong trinh da hoan thanh. An Enter de tiep tuc...", "key"};

#endif  // ANSWERGEN_TESTS_FAKES_H_
