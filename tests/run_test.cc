#include "run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "ascii.h"
#include "texts.h"
#include "words.h"

namespace {

using Log = std::vector<std::string>;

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
  char Separator() const override { return '\\'; }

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

  std::string PathProblem(const std::vector<std::string>& paths) override {
    for (const std::string& path : paths)
      if (path.size() > longest_path) return path + " is too long";
    return "";
  }

  std::string Obstacle(const std::string& name) override {
    return obstacles.count(name) ? name + " is a folder" : "";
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

  std::string RemoveFolder(const std::string& name) override {
    log_->push_back("remove folder " + name);
    if (unremovable.count(name)) return name + "\\x: Permission denied";
    folders.erase(name);
    for (auto it = files.begin(); it != files.end();)
      it = it->first.rfind(name + "\\", 0) == 0 ? files.erase(it) : ++it;
    for (auto it = folders.begin(); it != folders.end();)
      it = it->rfind(name + "\\", 0) == 0 ? folders.erase(it) : ++it;
    return "";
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

  LockResult TryLock(const std::vector<std::string>& names,
                     std::string* why) override {
    std::string all;
    for (const std::string& name : names) all += " " + name;
    log_->push_back("lock" + all);
    if (lock_fails) {
      *why = "cannot lock " + names[0];
      return LockResult::kFailed;
    }
    if (busy_tries > 0) {
      --busy_tries;
      *why = names.back();
      return LockResult::kBusy;
    }
    return LockResult::kTaken;
  }

  std::map<std::string, std::string> files;
  std::set<std::string> folders;               // folders without files
  std::map<std::string, Entry> others;         // what stands where no file does
  std::map<std::string, std::string> on_disk;  // names found in another case
  std::size_t longest_path = 1000;
  std::uint64_t free_space = std::uint64_t{1} << 40;
  std::set<std::string> undeletable;
  std::set<std::string> replaced;
  bool appends_fail = false;  // the files of held blocks cannot be written  //
                              // folders a solution put a link in place of
  std::set<std::string> obstacles;
  std::set<std::string> unmakeable;   // folders MakeFolder fails to make
  std::set<std::string> unremovable;  // folders RemoveFolder fails to remove
  std::set<std::string> unreadable;   // files whose reads fail
  std::set<std::string> unwritable;   // files ReplaceFile fails to replace
  int busy_tries = 0;  // how many tries find the lock taken by another run
  bool lock_fails = false;

 private:
  Log* log_;
};

// The programs of a run over the pretend folder. Commands finish at once:
// del, copy and move work on the disk's files, fpc makes P.exe for a source
// P.PAS. A solution P does at its start what its input P.INP says: "ok N"
// answers "N"; "fail" writes a partial answer and ends with 3; "crash" ends
// with an NTSTATUS; "silent" writes nothing; "interrupt", "terminate",
// "hangup" and "quit" ask the run to stop. Then "ticks K" says how long it
// runs (1 by default; "never" for ever) and "print" adds a line on each of
// its streams. It ends when DoWork has counted its ticks.
class FakeSubprocessSet : public SubprocessSet {
 public:
  FakeSubprocessSet(Log* log, FakeDisk* disk) : log_(log), disk_(disk) {}

  std::string Unfit() const override { return unfit; }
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
    if (solution.time_limit > 0 && run.ends - now_ > solution.time_limit) {
      run.ends = now_ + static_cast<int>(solution.time_limit);
      run.outcome.timed_out = true;
      run.outcome.status = 137;
    }
    run.outcome.wall = run.ends - now_;
    run.outcome.cpu = idle ? 0 : run.outcome.wall / 2;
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
  std::string ShellWord(const std::string& word) const override {
    return word.empty() || word.find(' ') != std::string::npos
               ? "'" + word + "'"
               : word;
  }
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

struct RunTest : ::testing::Test {
  ExitStatus RunWith(std::vector<std::string> args) {
    return RunCommandLine(args, set, disk, console);
  }
  // Starts again with a new folder and new programs.
  void Reset() {
    log.clear();
    disk = FakeDisk(&log);
    set = FakeSubprocessSet(&log, &disk);
  }
  Log log;
  FakeDisk disk{&log};
  FakeSubprocessSet set{&log, &disk};
  FakeConsole console{&log, &disk, &set};
};

Log Concat(std::initializer_list<Log> parts) {
  Log all;
  for (const Log& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Before the compile: the lock, and whatever stands at the working files'
// names goes.
const Log kOpening = {"lock SUM",       "remove SUM.exe",
                      "remove SUM.o",   "remove SUM.INP",
                      "remove SUM.OUT", "remove folder .answergen-SUM"};

// The start of test NN of SUM: its heading, the old answer deleted, its input
// fetched as a new file.
Log TestOpening(const std::string& nn, const std::string& suffix = ".OUT") {
  return {"out \nThuc hien Test" + nn + ":\n - Delete file cu! ",
          "run del SUM\\Test" + nn + "\\SUM" + suffix, "out \n - File Input\n",
          "remove SUM.INP", "run copy SUM\\Test" + nn + "\\SUM.INP SUM.INP"};
}

// The commands and messages of one test that gets its answer.
Log AnsweredTest(const std::string& nn) {
  return Concat({TestOpening(nn),
                 {"start SUM", "out  - File Output\n",
                  "run move SUM.OUT SUM\\Test" + nn + "\\SUM.OUT"}});
}

const Log kCleanUp = {"run del SUM.exe", "run del SUM.o", "run del SUM.INP",
                      "remove SUM.exe",  "remove SUM.o",  "remove SUM.INP",
                      "remove SUM.OUT"};
const Log kClose = {"out \nChuong trinh da hoan thanh. An Enter de tiep tuc...",
                    "key"};

TEST_F(RunTest, EmptyRangeCompilesCleansUpAndWaits) {
  for (const char* count : {"0", "-4"}) {
    log.clear();
    EXPECT_EQ(RunWith({"SUM.PAS", count, "1", ".OUT", ""}), kExitSuccess);
    EXPECT_EQ(log, Concat({kOpening, {"run fpc  SUM.PAS"}, kCleanUp, kClose}));
  }
}

TEST_F(RunTest, TestsEightToTenGetTheirAnswers) {
  for (const char* nn : {"08", "09", "10"}) {
    disk.files["SUM\\Test" + std::string(nn) + "\\SUM.INP"] =
        std::string("ok ") + nn;
    disk.files["SUM\\Test" + std::string(nn) + "\\SUM.OUT"] = "old";
  }
  EXPECT_EQ(RunWith({"SUM.PAS", "3", "8", ".OUT", "-O2"}), kExitSuccess);
  EXPECT_EQ(log, Concat({kOpening,
                         {"run fpc -O2 SUM.PAS"},
                         AnsweredTest("08"),
                         AnsweredTest("09"),
                         AnsweredTest("10"),
                         kCleanUp,
                         kClose}));
  EXPECT_EQ(disk.files["SUM\\Test08\\SUM.OUT"], "08");
  EXPECT_EQ(disk.files["SUM\\Test10\\SUM.OUT"], "10");
}

TEST_F(RunTest, NegativeFirstNumberKeepsItsSign) {
  disk.files["SUM\\Test-1\\SUM.INP"] = "ok a";
  disk.files["SUM\\Test00\\SUM.INP"] = "ok b";
  EXPECT_EQ(RunWith({"SUM.PAS", "2", "-1", ".OUT", ""}), kExitSuccess);
  EXPECT_EQ(log, Concat({kOpening,
                         {"run fpc  SUM.PAS"},
                         AnsweredTest("-1"),
                         AnsweredTest("00"),
                         kCleanUp,
                         kClose}));
}

TEST_F(RunTest, NamesWithBlanksAndOperatorsStayOneWord) {
  disk.files["MY & SUM\\Test01\\MY & SUM.INP"] = "ok 5";
  EXPECT_EQ(RunWith({"MY & SUM.PAS", "1", "1", ".A B", "-O2 -Sd"}),
            kExitSuccess);
  const Log expected = {
      "lock MY & SUM",
      "remove MY & SUM.exe",
      "remove MY & SUM.o",
      "remove MY & SUM.INP",
      "remove MY & SUM.OUT",
      "remove folder .answergen-MY & SUM",
      "run fpc -O2 -Sd \"MY & SUM.PAS\"",
      "out \nThuc hien Test01:\n - Delete file cu! ",
      "run del \"MY & SUM\\Test01\\MY & SUM.A B\"",
      "out \n - File Input\n",
      "remove MY & SUM.INP",
      "run copy \"MY & SUM\\Test01\\MY & SUM.INP\" \"MY & SUM.INP\"",
      "start MY & SUM",
      "out  - File Output\n",
      "run move \"MY & SUM.OUT\" \"MY & SUM\\Test01\\MY & SUM.A B\"",
      "run del \"MY & SUM.exe\"",
      "run del \"MY & SUM.o\"",
      "run del \"MY & SUM.INP\"",
      "remove MY & SUM.exe",
      "remove MY & SUM.o",
      "remove MY & SUM.INP",
      "remove MY & SUM.OUT",
      kClose[0],
      kClose[1]};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(disk.files["MY & SUM\\Test01\\MY & SUM.A B"], "5");
}

TEST_F(RunTest, SolutionNamedAfterABuiltInIsStillTheSolution) {
  disk.files["COPY\\Test01\\COPY.INP"] = "ok 7";
  EXPECT_EQ(RunWith({"COPY.PAS", "1", "1", ".OUT", ""}), kExitSuccess);
  EXPECT_NE(std::find(log.begin(), log.end(), "start COPY"), log.end());
  EXPECT_EQ(disk.files["COPY\\Test01\\COPY.OUT"], "7");
}

// Where the interpreter finds no fpc, the line says so.
TEST_F(RunTest, FailedCompileTouchesNoTest) {
  const struct {
    bool makes_program;
    std::string hint, why;
  } cases[] = {
      {true, "", "the compile failed (status 1); no test was touched"},
      {false, "", "the compile made no SUM.exe; no test was touched"},
      {true, "no fpc",
       "the compile failed (status 1); no fpc; no test was touched"},
      {false, "no fpc",
       "the compile made no SUM.exe; no fpc; no test was "
       "touched"},
  };
  for (const auto& c : cases) {
    log.clear();
    disk.files = {{"SUM\\Test01\\SUM.INP", "ok 1"},
                  {"SUM\\Test01\\SUM.OUT", "old"}};
    set.compile_status = c.makes_program ? 1 : 0;
    set.compile_makes_program = c.makes_program;
    set.hints = {{"fpc", c.hint}};
    EXPECT_EQ(RunWith({"SUM.PAS", "1", "1", ".OUT", ""}), kExitFailure);
    EXPECT_EQ(log,
              Concat({kOpening,
                      {"run fpc  SUM.PAS", "err answergen: " + c.why + "\n"},
                      kCleanUp,
                      kClose}));
    EXPECT_EQ(disk.files["SUM\\Test01\\SUM.OUT"], "old");
  }
}

TEST_F(RunTest, ProgramLeftFromBeforeNeverAnswers) {
  // A compile that ends well but links nothing must not run the old one.
  disk.files = {{"SUM.exe", "old program"}, {"SUM\\Test01\\SUM.INP", "ok 1"}};
  set.compile_makes_program = false;
  EXPECT_EQ(RunWith({"SUM.PAS", "1", "1", ".OUT", ""}), kExitFailure);
  EXPECT_EQ(std::count(log.begin(), log.end(), "start SUM"), 0);
  EXPECT_FALSE(disk.files.count("SUM\\Test01\\SUM.OUT"));
}

TEST_F(RunTest, MissingInputStartsNoSolution) {
  disk.files["SUM\\Test01\\SUM.INP"] = "ok 1";
  disk.files["SUM\\Test03\\SUM.INP"] = "ok 3";
  disk.folders = {"SUM\\Test02"};
  EXPECT_EQ(RunWith({"SUM.PAS", "3", "1", ".OUT", ""}), kExitFailure);
  const Log second = Concat(
      {TestOpening("02"),
       {"err answergen: Test02 got no answer: its input SUM\\Test02\\SUM.INP "
        "could not be copied\n",
        "out  - File Output\n"}});
  EXPECT_EQ(log,
            Concat({kOpening,
                    {"run fpc  SUM.PAS"},
                    AnsweredTest("01"),
                    second,
                    AnsweredTest("03"),
                    kCleanUp,
                    {"err answergen: 1 of 3 tests got no answer: Test02\n"},
                    kClose}));
  EXPECT_FALSE(disk.files.count("SUM\\Test02\\SUM.OUT"));
}

TEST_F(RunTest, TestsAfterTheLastTestFolderAreNotRun) {
  disk.files["SUM\\Test01\\SUM.INP"] = "ok 1";
  disk.files["SUM\\Test02\\SUM.INP"] = "ok 2";
  disk.folders = {"SUM\\Test2147483646", "SUM\\Test1", "SUM\\other"};
  EXPECT_EQ(RunWith({"SUM.PAS", "2000000000", "1", ".OUT", ""}), kExitFailure);
  EXPECT_EQ(log, Concat({kOpening,
                         {"run fpc  SUM.PAS"},
                         AnsweredTest("01"),
                         AnsweredTest("02"),
                         {"err answergen: Test03 to Test2000000000 have no "
                          "test folder\n"},
                         kCleanUp,
                         {"err answergen: 1999999998 of 2000000000 tests got "
                          "no answer: Test03, Test04, Test05, Test06, Test07, "
                          "Test08, Test09, Test10, Test11, Test12 and "
                          "1999999988 more\n"},
                         kClose}));
  log.clear();
  EXPECT_EQ(RunWith({"SUM.PAS", "3", "1", ".OUT", ""}), kExitFailure);
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "err answergen: Test03 has no test folder\n"),
            log.end());
}

// A run that finds its folder unfit says why in one line before it compiles
// or touches anything, and ends with 1: no transcript, no wait.
TEST_F(RunTest, UnfitFolderIsRefusedBeforeAnything) {
  const struct {
    const char* what;
    std::function<void(FakeDisk&, FakeSubprocessSet&)> make;
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {"no task folder",
       [](FakeDisk&, FakeSubprocessSet&) {},
       {"SUM.PAS", "2", "1", ".OUT", ""},
       "answergen: there is no task folder SUM here; no test was touched\n"},
      {"no test folder in the range",
       [](FakeDisk& fake, FakeSubprocessSet&) {
         fake.folders = {"SUM\\Test05"};
       },
       {"SUM.PAS", "2", "1", ".OUT", ""},
       "answergen: SUM has no test folder from Test01 to Test02; no test was "
       "touched\n"},
      {"test folders named otherwise",
       [](FakeDisk& fake, FakeSubprocessSet&) {
         fake.folders = {"SUM\\Test05", "SUM\\test_01", "SUM\\Test1",
                         "SUM\\Test2",  "SUM\\Test3",   "SUM\\notes"};
       },
       {"SUM.PAS", "3", "1", ".OUT", ""},
       "answergen: SUM has no test folder from Test01 to Test03 (it has "
       "Test1, Test2, Test3, ...; a test folder is Test and the number in two "
       "digits at least: Test01, Test02, ..., Test100); no test was "
       "touched\n"},
      {"a folder at a working file's name",
       [](FakeDisk& fake, FakeSubprocessSet&) {
         fake.folders = {"SUM\\Test01"};
         fake.obstacles = {"SUM.INP"};
       },
       {"SUM.PAS", "1", "1", ".OUT", ""},
       "answergen: SUM.INP is a folder; no test was touched\n"},
      {"a working file that cannot go",
       [](FakeDisk& fake, FakeSubprocessSet&) {
         fake.folders = {"SUM\\Test01"};
         fake.files["SUM.o"] = "old";
         fake.undeletable = {"SUM.o"};
       },
       {"SUM.PAS", "1", "1", ".OUT", ""},
       "answergen: SUM.o in the working folder cannot be removed; no test was "
       "touched\n"},
      {"a lock that cannot be taken",
       [](FakeDisk& fake, FakeSubprocessSet&) { fake.lock_fails = true; },
       {"SUM.PAS", "1", "1", ".OUT", ""},
       "answergen: cannot lock SUM; no test was touched\n"},
      {"programs that could outlive the run",
       [](FakeDisk& fake, FakeSubprocessSet& programs) {
         fake.folders = {"SUM\\Test01"};
         programs.unfit = "cannot become the subreaper";
       },
       {"SUM.PAS", "1", "1", ".OUT", ""},
       "answergen: cannot become the subreaper; no test was touched\n"},
      {"a memory limit above the tool's own",
       [](FakeDisk& fake, FakeSubprocessSet& programs) {
         fake.folders = {"SUM\\Test01"};
         programs.most_memory = 500;
       },
       {"-m", "501", "SUM.PAS", "1", "1", ".OUT", ""},
       "answergen: above 500; no test was touched\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    c.make(disk, set);
    EXPECT_EQ(RunWith(c.args), kExitFailure);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "err " + c.line);
    for (const std::string& entry : log) {
      EXPECT_EQ(entry.rfind("run ", 0), std::string::npos) << entry;
      EXPECT_EQ(entry.rfind("out ", 0), std::string::npos) << entry;
      EXPECT_NE(entry, "key");
    }
  }
  // Where the window is the tool's own, the line stays until a key.
  Reset();
  console.own_window = true;
  EXPECT_EQ(RunWith({"SUM.PAS", "1", "1", ".OUT", ""}), kExitFailure);
  EXPECT_EQ(log.back(), "key");
}

TEST_F(RunTest, SecondRunOfAProblemWaitsForTheFirst) {
  disk.files["SUM\\Test01\\SUM.INP"] = "ok 1";
  disk.busy_tries = 2;
  EXPECT_EQ(RunWith({"SUM.PAS", "1", "1", ".OUT", ""}), kExitSuccess);
  EXPECT_EQ(Log(log.begin(), log.begin() + 6),
            (Log{"lock SUM",
                 "err answergen: another run of SUM works in this folder; "
                 "waiting for it to end\n",
                 "sleep", "lock SUM", "sleep", "lock SUM"}));
  EXPECT_EQ(disk.files["SUM\\Test01\\SUM.OUT"], "1");

  // A stop while it waits ends the run before anything is touched.
  log.clear();
  disk.busy_tries = 1;
  set.stop_when_idle = true;
  EXPECT_EQ(RunWith({"SUM.PAS", "1", "1", ".OUT", ""}), kExitInterrupted);
  for (const std::string& entry : log)
    EXPECT_EQ(entry.rfind("run ", 0), std::string::npos) << entry;
}

TEST_F(RunTest, StaleOutputNeverBecomesAnAnswer) {
  // One left before the run, and one that a failed store left behind.
  disk.files["SUM.OUT"] = "stale";
  disk.files["SUM\\Test01\\SUM.INP"] = "silent";
  disk.files["SUM\\Test02\\SUM.INP"] = "ok 2";
  disk.files["SUM\\Test03\\SUM.INP"] = "silent";
  set.refuse_moves_to = {"SUM\\Test02\\SUM.OUT"};
  EXPECT_EQ(RunWith({"SUM.PAS", "3", "1", ".OUT", ""}), kExitFailure);
  const Log expected = Concat(
      {kOpening,
       {"run fpc  SUM.PAS"},
       TestOpening("01"),
       {"start SUM", "out  - File Output\n",
        "err answergen: Test01 got no answer: SUM wrote no SUM.OUT\n",
        "remove SUM.OUT"},
       TestOpening("02"),
       {"start SUM", "out  - File Output\n",
        "run move SUM.OUT SUM\\Test02\\SUM.OUT",
        "err answergen: Test02 got no answer: SUM.OUT could not be moved to "
        "SUM\\Test02\\SUM.OUT\n"},
       TestOpening("03"),
       {"remove SUM.OUT", "start SUM", "out  - File Output\n",
        "err answergen: Test03 got no answer: SUM wrote no SUM.OUT\n",
        "remove SUM.OUT"},
       kCleanUp,
       {"err answergen: 3 of 3 tests got no answer: Test01, Test02, Test03\n"},
       kClose});
  EXPECT_EQ(log, expected);
  EXPECT_FALSE(disk.files.count("SUM\\Test01\\SUM.OUT"));
  EXPECT_FALSE(disk.files.count("SUM\\Test03\\SUM.OUT"));
  EXPECT_FALSE(disk.files.count("SUM.OUT"));
}

TEST_F(RunTest, FailuresThatTheStatusHidesAreSeenInTheFiles) {
  set.quiet_failures = true;
  disk.files["SUM\\Test01\\SUM.INP"] = "ok 1";
  disk.files["SUM\\Test02\\SUM.INP"] = "ok 2";
  set.refuse_moves_to = {"SUM\\Test01\\SUM.OUT"};
  // The move of test 1 fails with status 0, and its SUM.OUT cannot go.
  disk.undeletable = {"SUM.OUT"};
  EXPECT_EQ(RunWith({"SUM.PAS", "2", "1", ".OUT", ""}), kExitFailure);
  EXPECT_EQ(std::count(log.begin(), log.end(), "start SUM"), 1);
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "err answergen: Test01 got no answer: SUM.OUT could not "
                      "be moved to SUM\\Test01\\SUM.OUT\n"),
            log.end());
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "err answergen: Test02 got no answer: the old SUM.OUT "
                      "could not be deleted\n"),
            log.end());
  EXPECT_FALSE(disk.files.count("SUM\\Test01\\SUM.OUT"));
  EXPECT_FALSE(disk.files.count("SUM\\Test02\\SUM.OUT"));
}

TEST_F(RunTest, FailedSolutionStoresNothingAndLeavesNoOutput) {
  disk.files["SUM\\Test01\\SUM.INP"] = "fail";
  disk.files["SUM\\Test02\\SUM.INP"] = "crash";
  EXPECT_EQ(RunWith({"SUM.PAS", "2", "1", ".ANS", ""}), kExitFailure);
  const Log expected =
      Concat({kOpening,
              {"run fpc  SUM.PAS"},
              TestOpening("01", ".ANS"),
              {"start SUM", "out  - File Output\n",
               "err answergen: Test01 got no answer: SUM ended with status 3\n",
               "remove SUM.OUT"},
              TestOpening("02", ".ANS"),
              {"start SUM", "out  - File Output\n",
               "err answergen: Test02 got no answer: SUM ended with status "
               "0xC0000005\n",
               "remove SUM.OUT"},
              kCleanUp,
              {"err answergen: 2 of 2 tests got no answer: Test01, Test02\n"},
              kClose});
  EXPECT_EQ(log, expected);
  EXPECT_FALSE(disk.files.count("SUM.OUT"));
}

TEST_F(RunTest, StopDuringATestCleansUpWithoutWaiting) {
  const struct {
    const char* how;
    ExitStatus status;
  } cases[] = {{"interrupt", kExitInterrupted},
               {"terminate", kExitTerminated},
               {"hangup", kExitHangUp},
               {"quit", kExitQuit}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    log.clear();
    set.stop = StopRequest::kNone;
    disk.files = {{"SUM\\Test01\\SUM.INP", c.how},
                  {"SUM\\Test02\\SUM.INP", "ok 2"}};
    EXPECT_EQ(RunWith({"SUM.PAS", "2", "1", ".OUT", ""}), c.status);
    const Log expected =
        Concat({kOpening,
                {"run fpc  SUM.PAS"},
                TestOpening("01"),
                {"start SUM"},
                kCleanUp,
                {"err \nanswergen: stopped; the working files are removed\n"
                 "answergen: no test got its answer\n"
                 "answergen: to go on from Test01: answergen SUM.PAS 2 1 .OUT "
                 "''\n"}});
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(disk.files.count("SUM\\Test01\\SUM.OUT"));
  }
}

TEST_F(RunTest, StopDuringTheWaitEndsItAsAKeyDoes) {
  console.interrupt_wait = true;
  EXPECT_EQ(RunWith({"SUM.PAS", "0", "1", ".OUT", ""}), kExitSuccess);
  EXPECT_EQ(log.back(), "key");
  log.clear();
  set.stop = StopRequest::kNone;
  set.compile_status = 1;
  EXPECT_EQ(RunWith({"SUM.PAS", "0", "1", ".OUT", ""}), kExitFailure);
  EXPECT_EQ(log.back(), "key");
}

TEST_F(RunTest, LostTranscriptIsAFailure) {
  console.intact = false;
  disk.files["SUM\\Test01\\SUM.INP"] = "ok 1";
  EXPECT_EQ(RunWith({"SUM.PAS", "1", "1", ".OUT", ""}), kExitFailure);
  EXPECT_EQ(disk.files["SUM\\Test01\\SUM.OUT"], "1");
  const Log tail = {
      kClose[0],
      "err \nanswergen: standard output could not be written; the transcript "
      "is incomplete\n",
      kClose[1]};
  EXPECT_EQ(Log(log.end() - 3, log.end()), tail);
  // Held blocks that cannot be kept are told apart from a broken output.
  log.clear();
  console.intact = true;
  disk.appends_fail = true;
  disk.files["SUM\\Test02\\SUM.INP"] = "ok 2";
  EXPECT_EQ(RunWith({"-j", "2", "SUM.PAS", "2", "1", ".OUT", ""}),
            kExitFailure);
  EXPECT_EQ(disk.files["SUM\\Test02\\SUM.OUT"], "2");
  EXPECT_EQ(log[log.size() - 2],
            "err \nanswergen: a test's part of the transcript could not be "
            "kept in .answergen-SUM; the transcript is incomplete\n");
}

TEST_F(RunTest, BadArgumentsRunNothing) {
  EXPECT_EQ(RunWith({"SUM.PAS", "x", "1", ".OUT", ""}), kExitUsage);
  EXPECT_EQ(
      log,
      (Log{"err answergen: COUNT \"x\" does not begin with a whole "
           "number\nusage: answergen SOURCE COUNT FIRST "
           "ANSWER_SUFFIX COMPILER_OPTIONS\noptions, before "
           "SOURCE or after COMPILER_OPTIONS: -j N, -t SECONDS, "
           "-m MIB, --task NAME, --times, --check, --exact, --changed (see "
           "--help)\n"}));
  // In a window of its own the message stays until a key.
  log.clear();
  console.own_window = true;
  EXPECT_EQ(RunWith({"SUM.PAS", "x", "1", ".OUT", ""}), kExitUsage);
  EXPECT_EQ(log.back(), "key");
}

TEST_F(RunTest, HelpAndVersionGoToStandardOutput) {
  EXPECT_EQ(RunWith({"--help"}), kExitSuccess);
  EXPECT_EQ(RunWith({"--version"}), kExitSuccess);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].rfind("out usage: answergen [OPTION]... SOURCE", 0), 0u);
  EXPECT_EQ(log[1], "out answergen " ANSWERGEN_VERSION "\n");
  // A text that could not be written is a failure.
  console.intact = false;
  EXPECT_EQ(RunWith({"-h"}), kExitFailure);
  EXPECT_EQ(RunWith({"--version"}), kExitFailure);
}

// What a log says on one stream, all of it in order.
std::string Stream(const Log& log, const std::string& prefix) {
  std::string text;
  for (const std::string& entry : log)
    if (entry.rfind(prefix, 0) == 0) text += entry.substr(prefix.size());
  return text;
}

TEST_F(RunTest, TestsAtOnceGiveTheTranscriptOfOneAfterAnother) {
  // They end out of order; the fourth fails half-way.
  const std::map<std::string, std::string> inputs = {
      {"SUM\\Test01\\SUM.INP", "ok 1 ticks 5 print"},
      {"SUM\\Test02\\SUM.INP", "ok 2 ticks 1 print"},
      {"SUM\\Test03\\SUM.INP", "ok 3 ticks 3"},
      {"SUM\\Test04\\SUM.INP", "fail ticks 1 print"},
      {"SUM\\Test05\\SUM.INP", "ok 5 ticks 2 print"},
      {"SUM\\Test06\\SUM.INP", "silent"}};
  std::string out[2], err[2];
  std::map<std::string, std::string> files[2];
  for (int parallel = 0; parallel < 2; ++parallel) {
    SCOPED_TRACE(parallel);
    Reset();
    set.chatty = true;
    for (const auto& [name, text] : inputs) disk.files[name] = text;
    std::vector<std::string> args = {"SUM.PAS", "6", "1", ".OUT", ""};
    if (parallel) args.insert(args.begin(), "-j3");
    EXPECT_EQ(RunWith(args), kExitFailure);
    out[parallel] = Stream(log, "out ");
    err[parallel] = Stream(log, "err ");
    files[parallel] = disk.files;
    EXPECT_EQ(set.most_at_once, parallel ? 3u : 1u);
  }
  EXPECT_EQ(out[1], out[0]);
  EXPECT_EQ(err[1], err[0]);
  EXPECT_NE(out[0].find("printed by SUM\n"), std::string::npos) << out[0];
  // The same answers; nothing left of the private folders.
  for (const std::string nn : {"01", "02", "03", "05"})
    EXPECT_EQ(files[1]["SUM\\Test" + nn + "\\SUM.OUT"], nn.substr(1));
  EXPECT_FALSE(files[1].count("SUM\\Test04\\SUM.OUT"));
  for (const auto& [name, text] : files[1])
    EXPECT_EQ(name.find(".answergen"), std::string::npos) << name;
  EXPECT_FALSE(disk.folders.count(".answergen-SUM"));
  const Log made = {"make .answergen-SUM", "make .answergen-SUM\\1",
                    "make .answergen-SUM\\2", "make .answergen-SUM\\3"};
  EXPECT_EQ(Log(log.begin() + 5, log.begin() + 9), made);
  EXPECT_NE(std::find(log.begin(), log.end(), "remove folder .answergen-SUM"),
            log.end());
}

TEST_F(RunTest, PrivateFoldersThatCannotBeMadeRefuseTheRun) {
  disk.files["SUM\\Test01\\SUM.INP"] = "ok 1";
  disk.files["SUM\\Test02\\SUM.INP"] = "ok 2";
  disk.unmakeable = {".answergen-SUM\\2"};
  EXPECT_EQ(RunWith({"-j", "2", "SUM.PAS", "2", "1", ".OUT", ""}),
            kExitFailure);
  EXPECT_EQ(log.back(),
            "err answergen: the folder .answergen-SUM for the tests' private "
            "folders cannot be made; no test was touched\n");
  EXPECT_NE(std::find(log.begin(), log.end(), "remove folder .answergen-SUM"),
            log.end());
  for (const std::string& entry : log)
    EXPECT_EQ(entry.rfind("run ", 0), std::string::npos) << entry;
}

TEST_F(RunTest, RunFolderThatStaysIsAFailure) {
  disk.files["SUM\\Test01\\SUM.INP"] = "ok 1";
  disk.files["SUM\\Test02\\SUM.INP"] = "ok 2";
  EXPECT_EQ(RunWith({"-j", "2", "SUM.PAS", "2", "1", ".OUT", ""}),
            kExitSuccess);
  disk.unremovable = {".answergen-SUM"};
  log.clear();
  EXPECT_EQ(RunWith({"-j", "2", "SUM.PAS", "2", "1", ".OUT", ""}),
            kExitFailure);
  EXPECT_EQ(disk.files["SUM\\Test02\\SUM.OUT"], "2");
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "err answergen: .answergen-SUM could not be removed: "
                      ".answergen-SUM\\x: Permission denied\n"),
            log.end());
}

TEST_F(RunTest, TimeLimitEndsOnlyItsOwnTest) {
  for (const char* jobs : {"-j1", "-j2"}) {
    SCOPED_TRACE(jobs);
    Reset();
    disk.files = {{"SUM\\Test01\\SUM.INP", "ok 1 never"},
                  {"SUM\\Test02\\SUM.INP", "ok 2 ticks 2"},
                  {"SUM\\Test03\\SUM.INP", "ok 3 ticks 4"}};
    EXPECT_EQ(
        RunWith({jobs, "--time-limit=2.5", "SUM.PAS", "3", "1", ".OUT", ""}),
        kExitFailure);
    EXPECT_FALSE(disk.files.count("SUM\\Test01\\SUM.OUT"));
    EXPECT_EQ(disk.files["SUM\\Test02\\SUM.OUT"], "2");
    EXPECT_FALSE(disk.files.count("SUM\\Test03\\SUM.OUT"));
    EXPECT_EQ(
        Stream(log, "err "),
        "answergen: Test01 got no answer: SUM ran past its limit of 2.5 s\n"
        "answergen: Test03 got no answer: SUM ran past its limit of 2.5 s\n"
        "answergen: 2 of 3 tests got no answer: Test01, Test03\n");
    EXPECT_FALSE(disk.files.count("SUM.OUT"));
  }
}

TEST_F(RunTest, StopWhileSeveralRunEndsThemAndStoresNothing) {
  disk.files = {{"SUM\\Test01\\SUM.INP", "ok 1 ticks 1"},
                {"SUM\\Test02\\SUM.INP", "ok 2 ticks 9"},
                {"SUM\\Test03\\SUM.INP", "terminate ticks 9"},
                {"SUM\\Test04\\SUM.INP", "ok 4"}};
  EXPECT_EQ(RunWith({"SUM.PAS", "4", "1", ".OUT", "", "-j", "4"}),
            kExitTerminated);
  for (const std::string nn : {"01", "02", "03", "04"})
    EXPECT_FALSE(disk.files.count("SUM\\Test" + nn + "\\SUM.OUT")) << nn;
  // No test was started after the stop, and no held block came out: only
  // the oldest test's, live, as far as it had got.
  EXPECT_EQ(set.most_at_once, 3u);
  EXPECT_EQ(Stream(log, "out "),
            "\nThuc hien Test01:\n - Delete file cu! \n - File Input\n");
  EXPECT_EQ(Log(log.end() - 6, log.end()),
            (Log{"remove folder .answergen-SUM", "remove SUM.exe",
                 "remove SUM.o", "remove SUM.INP", "remove SUM.OUT",
                 "err \nanswergen: stopped; the working files are removed\n"
                 "answergen: no test got its answer\n"
                 "answergen: to go on from Test01: answergen -j 4 SUM.PAS 4 1 "
                 ".OUT ''\n"}));
}

TEST_F(RunTest, TimesFollowTheLastTestInTestOrder) {
  disk.files = {{"SUM\\Test01\\SUM.INP", "ok 1 ticks 3"},
                {"SUM\\Test02\\SUM.INP", "fail ticks 1"},
                {"SUM\\Test04\\SUM.INP", "ok 4 ticks 2"}};
  disk.folders = {"SUM\\Test03"};
  EXPECT_EQ(RunWith({"--times", "-j", "2", "SUM.PAS", "4", "1", ".OUT", ""}),
            kExitFailure);
  // Test03 has no input, so its solution never ran; Test04 ran in the slot
  // Test02 left, as the third solution.
  const std::string times =
      "\ntest            wall s     CPU s  memory MiB  ended\n"
      "Test01            3.000     1.500         1.5  ok\n"
      "Test02            1.000     0.500         2.5  status 3\n"
      "Test03                -         -           -  no input\n"
      "Test04            2.000     1.000         3.5  ok\n"
      "slowest: Test01, 3.000 s; most memory: Test04, 3.5 MiB\n";
  const std::string err = Stream(log, "err ");
  EXPECT_NE(err.find(times +
                     "answergen: 2 of 4 tests got no answer: Test02, Test03\n"),
            std::string::npos)
      << err;
}

// The oldest test's block goes out as its solution writes it; later ones
// are held, and while they take more than a quarter of their disk's space
// left no new test starts.
TEST_F(RunTest, HeldBlocksAreBoundedByTheirDisk) {
  const struct {
    std::uint64_t free_space;
    std::size_t most_at_once;
  } cases[] = {{std::uint64_t{1} << 40, 4}, {100, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.free_space);
    log.clear();
    disk.files = {{"SUM.PAS", ""},
                  {"SUM\\Test01\\SUM.INP", "ok 1 print ticks 5"},
                  {"SUM\\Test02\\SUM.INP", "ok 2 print ticks 1"},
                  {"SUM\\Test03\\SUM.INP", "ok 3 print ticks 1"},
                  {"SUM\\Test04\\SUM.INP", "ok 4 print ticks 1"}};
    disk.free_space = c.free_space;
    set.most_at_once = 0;
    EXPECT_EQ(RunWith({"-j", "4", "SUM.PAS", "4", "1", ".OUT", ""}),
              kExitSuccess);
    EXPECT_EQ(set.most_at_once, c.most_at_once);
    // Test01's lines came out before any of its solution's end was taken.
    const auto printed =
        std::find(log.begin(), log.end(), "out printed by SUM\n");
    ASSERT_NE(printed, log.end());
    EXPECT_EQ(std::find(log.begin(), printed,
                        "run move .answergen-SUM\\1\\SUM.OUT "
                        "SUM\\Test01\\SUM.OUT"),
              printed);
    std::string expected;
    for (const char* nn : {"01", "02", "03", "04"})
      expected += std::string("\nThuc hien Test") + nn +
                  ":\n - Delete file cu! \n - File Input\n"
                  "printed by SUM\n - File Output\n";
    expected += kClose[0].substr(4);
    EXPECT_EQ(Stream(log, "out "), expected);
  }
}

// A solution that fails while its disk is full says so.
TEST_F(RunTest, FailureOnAFullDiskSaysSo) {
  disk.files = {{"SUM.PAS", ""}, {"SUM\\Test01\\SUM.INP", "fail"}};
  disk.free_space = 0;
  EXPECT_EQ(RunWith({"SUM.PAS", "1", "1", ".OUT", ""}), kExitFailure);
  EXPECT_NE(
      Stream(log, "err ")
          .find("Test01 got no answer: SUM ended with status 3; the disk of "
                "the working folder is full\n"),
      std::string::npos)
      << Stream(log, "err ");
}

// A folder at an old answer's name, or one a solution made at a working
// file's, is never handed to del, which would ask to delete what it holds.
TEST_F(RunTest, FoldersAreNeverDeletedByDel) {
  disk.files = {{"SUM.PAS", ""},
                {"SUM\\Test01\\SUM.INP", "ok 1"},
                {"SUM\\Test02\\SUM.INP", "ok 2"}};
  disk.folders = {"SUM\\Test01\\SUM.OUT", "SUM.o"};
  EXPECT_EQ(RunWith({"SUM.PAS", "2", "1", ".OUT", ""}), kExitFailure);
  EXPECT_NE(Stream(log, "err ")
                .find("Test01 got no answer: SUM\\Test01\\SUM.OUT is a folder, "
                      "which answergen leaves alone\n"),
            std::string::npos)
      << Stream(log, "err ");
  EXPECT_EQ(disk.files["SUM\\Test02\\SUM.OUT"], "2");
  for (const char* never : {"run del SUM\\Test01\\SUM.OUT", "run del SUM.o"})
    EXPECT_EQ(std::find(log.begin(), log.end(), never), log.end()) << never;
  EXPECT_NE(std::find(log.begin(), log.end(), "remove SUM.o"), log.end());
}

}  // namespace

namespace {

// A Python source is checked rather than compiled, and each test's solution
// is its interpreter with the working folder's script; nothing is compiled,
// so nothing but the input is removed.
TEST_F(RunTest, PythonSourceIsCheckedAndRunByItsInterpreter) {
  disk.files["SUM\\Test01\\SUM.INP"] = "ok 1";
  EXPECT_EQ(RunWith({"SUM.PY", "1", "1", ".OUT", "-X utf8"}), kExitSuccess);
  EXPECT_EQ(
      log,
      Concat(
          {{"lock SUM", "remove SUM.INP", "remove SUM.OUT",
            "remove folder .answergen-SUM", "check (python -B -X utf8 SUM.PY)"},
           TestOpening("01"),
           {"start SUM (python -B -X utf8 SUM.PY)", "out  - File Output\n",
            "run move SUM.OUT SUM\\Test01\\SUM.OUT", "run del SUM.INP",
            "remove SUM.INP", "remove SUM.OUT"},
           kClose}));
  EXPECT_EQ(disk.files["SUM\\Test01\\SUM.OUT"], "1");

  // A failed check touches no test.
  Reset();
  disk.files["SUM\\Test01\\SUM.INP"] = "ok 1";
  disk.files["SUM\\Test01\\SUM.OUT"] = "old";
  set.check_status = 1;
  EXPECT_EQ(RunWith({"SUM.PY", "1", "1", ".OUT", ""}), kExitFailure);
  EXPECT_EQ(disk.files["SUM\\Test01\\SUM.OUT"], "old");
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "err answergen: the syntax check of SUM.PY failed "
                      "(status 1); no test was touched\n"),
            log.end());
  set.check_status = kStatusNotFound;
  EXPECT_EQ(RunWith({"SUM.PY", "1", "1", ".OUT", ""}), kExitFailure);
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "err answergen: no Python interpreter is on the PATH; no "
                      "test was touched\n"),
            log.end());
}

// A task named apart from its source: the task's files are the task's, the
// program is the source's, and both locks are taken at once.
TEST_F(RunTest, TaskNamedApartFromItsSourceTakesBothLocks) {
  disk.files["SUM\\Test01\\SUM.INP"] = "ok 1";
  set.task = "SUM";
  EXPECT_EQ(RunWith({"--task", "SUM", "SUM_REF.CPP", "1", "1", ".OUT", "-O2"}),
            kExitSuccess);
  EXPECT_EQ(Log(log.begin(), log.begin() + 8),
            (Log{"lock SUM SUM_REF", "remove SUM_REF.exe", "remove SUM.INP",
                 "remove SUM.OUT", "remove folder .answergen-SUM",
                 "run g++ -o SUM_REF.exe -x c++ SUM_REF.CPP -x none -O2",
                 "out \nThuc hien Test01:\n - Delete file cu! ",
                 "run del SUM\\Test01\\SUM.OUT"}));
  EXPECT_NE(std::find(log.begin(), log.end(), "start SUM_REF"), log.end());
  EXPECT_EQ(disk.files["SUM\\Test01\\SUM.OUT"], "1");
  // While the program's is busy, the run waits, and says for which.
  Reset();
  disk.files["B\\Test01\\B.INP"] = "ok 1";
  disk.busy_tries = 1;
  set.task = "B";
  EXPECT_EQ(RunWith({"--task", "B", "a.c", "1", "1", ".OUT", ""}),
            kExitSuccess);
  EXPECT_EQ(Log(log.begin(), log.begin() + 4),
            (Log{"lock B a",
                 "err answergen: another run of a works in this folder; "
                 "waiting for it to end\n",
                 "sleep", "lock B a"}));
  // Names one in the file system's eyes take one lock.
  Reset();
  disk.files["SUM\\Test01\\SUM.INP"] = "ok 1";
  set.task = "SUM";
  EXPECT_EQ(RunWith({"--task", "SUM", "sum.c", "1", "1", ".OUT", ""}),
            kExitSuccess);
  EXPECT_EQ(log[0], "lock SUM");
}

// Under a memory limit a failure says the limit, and where the system or
// fpc's runtime tells that the limit was reached, it says so.
TEST_F(RunTest, MemoryLimitIsNamedInTheFailure) {
  const struct {
    std::string source, input, limit, said;
  } cases[] = {
      {"SUM.PAS", "heap", "-m64", "SUM ran out of its 64 MiB"},
      {"SUM.CPP", "oom", "-m64", "SUM ran out of its 64 MiB"},
      {"SUM.CPP", "heap", "-m64",
       "SUM ended with status 203 under a memory limit of 64 MiB"},
      {"SUM.PY", "fail", "-m 256",
       "SUM ended with status 3 under a memory limit of 256 MiB"},
      {"SUM.PAS", "heap", "", "SUM ended with status 203"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source + " " + c.input);
    Reset();
    disk.files["SUM\\Test01\\SUM.INP"] = c.input;
    std::vector<std::string> args = {c.source, "1", "1", ".OUT", ""};
    for (const std::string& word : SplitWords(c.limit)) args.push_back(word);
    EXPECT_EQ(RunWith(args), kExitFailure);
    EXPECT_NE(
        std::find(log.begin(), log.end(),
                  "err answergen: Test01 got no answer: " + c.said + "\n"),
        log.end())
        << c.said;
    EXPECT_EQ(disk.files.count("SUM\\Test01\\SUM.OUT"), 0u);
  }
}

}  // namespace

namespace {

// The table's last column says how each test ended.
TEST_F(RunTest, TimesSayHowEachTestEnded) {
  disk.files = {{"SUM\\Test01\\SUM.INP", "ok 1"},
                {"SUM\\Test02\\SUM.INP", "ok 2 ticks 9"},
                {"SUM\\Test03\\SUM.INP", "oom"},
                {"SUM\\Test04\\SUM.INP", "crash"},
                {"SUM\\Test05\\SUM.INP", "silent"},
                {"SUM\\Test06\\SUM.INP", "ok 6"}};
  disk.folders = {"SUM\\Test07"};
  set.refuse_moves_to = {"SUM\\Test06\\SUM.OUT"};
  EXPECT_EQ(RunWith({"--times", "-t", "5", "-m", "64", "SUM.CPP", "7", "1",
                     ".OUT", ""}),
            kExitFailure);
  std::vector<std::string> ended;
  std::istringstream table(
      Stream(log, "err ").substr(Stream(log, "err ").find("\ntest ") + 1));
  std::string row;
  std::getline(table, row);
  EXPECT_EQ(row.substr(row.size() - 5), "ended");
  for (int k = 1; k <= 7 && std::getline(table, row); ++k)
    ended.push_back(row.substr(47));  // after the memory column
  EXPECT_EQ(ended, (std::vector<std::string>{"ok", "time", "memory",
                                             "status 0xC0000005", "no output",
                                             "not stored", "no input"}));
}

}  // namespace

namespace {

// After a stop, the tests that got their answers (under -j not one range)
// and the command that goes on from the first without one, with the run's
// options, each word as the shell takes it back.
TEST_F(RunTest, StopSaysWhatGotItsAnswerAndHowToGoOn) {
  // Test01 and Test03 end first; the stop comes as Test05 starts.
  disk.files = {{"SUM\\Test01\\SUM.INP", "ok 1 ticks 1"},
                {"SUM\\Test02\\SUM.INP", "ok 2 ticks 5"},
                {"SUM\\Test03\\SUM.INP", "ok 3 ticks 1"},
                {"SUM\\Test04\\SUM.INP", "ok 4 ticks 1"},
                {"SUM\\Test05\\SUM.INP", "interrupt ticks 3"},
                {"SUM\\Test06\\SUM.INP", "ok 6"}};
  EXPECT_EQ(RunWith({"-j", "3", "-t", "9", "--times", "SUM.PAS", "8", "1",
                     ".OUT", "-O2 -Sd"}),
            kExitInterrupted);
  EXPECT_EQ(log.back(),
            "err \nanswergen: stopped; the working files are removed\n"
            "answergen: Test01, Test03 got their answers\n"
            "answergen: to go on from Test02: answergen -j 3 -t 9 --times "
            "SUM.PAS 7 2 .OUT '-O2 -Sd'\n");
  // One that got its answer; options with a control character, which a
  // terminal could show as another command, are not shown.
  Reset();
  disk.files = {{"SUM\\Test01\\SUM.INP", "ok 1 ticks 1"},
                {"SUM\\Test02\\SUM.INP", "interrupt ticks 3"}};
  EXPECT_EQ(RunWith({"SUM.PAS", "3", "1", ".OUT", "-O2\r-x"}),
            kExitInterrupted);
  EXPECT_EQ(log.back(),
            "err \nanswergen: stopped; the working files are removed\n"
            "answergen: Test01 got its answer\n"
            "answergen: to go on, run it again from FIRST 2 with COUNT 2\n");
}

// A run in which every test got its answer says so where a person reads
// standard error as it goes, and nothing where it goes to a file.
TEST_F(RunTest, EveryTestAnsweredIsSaidOnATerminal) {
  for (const bool terminal : {true, false}) {
    SCOPED_TRACE(terminal);
    Reset();
    console.error_terminal = terminal;
    disk.files = {{"SUM\\Test01\\SUM.INP", "ok 1 ticks 2"},
                  {"SUM\\Test02\\SUM.INP", "ok 2 ticks 1"}};
    EXPECT_EQ(RunWith({"SUM.PAS", "2", "1", ".OUT", ""}), kExitSuccess);
    EXPECT_EQ(Stream(log, "err "),
              terminal ? "answergen: 2 of 2 tests answered in 3.0 s\n" : "");
  }
}

// A solution that waits out its limit at the keyboard, using next to no
// processor time, is said to be maybe reading it; not one in a private
// folder, which has no keyboard, nor where there is no terminal.
TEST_F(RunTest, ASolutionAtItsLimitWithoutCpuMayBeReadingTheKeyboard) {
  const std::string hint =
      "; it used next to no CPU, as one that reads the keyboard does: a "
      "solution reads SUM.INP";
  for (const bool keyboard : {true, false}) {
    Reset();
    console.input_terminal = keyboard;
    set.idle = true;
    disk.files = {{"SUM\\Test01\\SUM.INP", "ok 1 never"}};
    EXPECT_EQ(RunWith({"-t", "2", "SUM.PAS", "1", "1", ".OUT", ""}),
              kExitFailure);
    EXPECT_EQ(Stream(log, "err ").find(hint) != std::string::npos, keyboard);
  }
}

}  // namespace

namespace {

bool IsStatus(const std::string& entry) {
  return entry.rfind("err \r", 0) == 0;
}

bool IsErased(const std::string& entry) {
  return IsStatus(entry) &&
         entry.find_first_not_of("\r ", 4) == std::string::npos;
}

// Tests at once on a terminal show how they go on standard error, a line
// that is erased before anything else is written and at the end; the
// transcript is the same without it, and there is none without -j or on
// a file.
TEST_F(RunTest, TestsAtOnceShowAStatusLineOnlyOnATerminal) {
  std::string transcripts[3];
  const struct {
    bool terminal;
    const char* jobs;
    bool shown;
  } cases[] = {
      {true, "-j3", true}, {false, "-j3", false}, {true, "-j1", false}};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    Reset();
    console.error_terminal = cases[k].terminal;
    disk.files = {{"SUM\\Test01\\SUM.INP", "ok 1 ticks 5"},
                  {"SUM\\Test02\\SUM.INP", "ok 2 ticks 1"},
                  {"SUM\\Test03\\SUM.INP", "fail ticks 2"},
                  {"SUM\\Test04\\SUM.INP", "ok 4 ticks 1"}};
    EXPECT_EQ(RunWith({cases[k].jobs, "SUM.PAS", "4", "1", ".OUT", ""}),
              kExitFailure);
    transcripts[k] = Stream(log, "out ");
    bool shown = false, erased = true;
    for (const std::string& entry : log) {
      if (IsStatus(entry)) {
        shown = shown || !IsErased(entry);
        erased = IsErased(entry) || entry.find('\n') != std::string::npos;
        if (entry.find("[0/4] 3 running; waiting for Test01 (0 s)") !=
            std::string::npos) {
          EXPECT_FALSE(IsErased(entry));
        }
        continue;
      }
      if (entry.rfind("out ", 0) == 0 || entry.rfind("err ", 0) == 0) {
        EXPECT_TRUE(erased) << "written over the status line: " << entry;
      }
    }
    EXPECT_EQ(shown, cases[k].shown);
  }
  EXPECT_EQ(transcripts[0], transcripts[1]);
  EXPECT_EQ(transcripts[0], transcripts[2]);
}

}  // namespace

namespace {

// The task folder's files: what a check must leave as it was.
std::map<std::string, std::string> TaskFiles(const FakeDisk& disk) {
  std::map<std::string, std::string> task;
  for (const auto& [name, text] : disk.files)
    if (name.rfind("SUM\\", 0) == 0) task[name] = text;
  return task;
}

// A check runs each test's solution and says, on standard output and in
// test order, how its output compares with the stored answer; every test
// that does not agree makes the run a failure. Nothing of the task is
// deleted, moved or written, and standard output is the same with tests
// at once.
TEST_F(RunTest, CheckSaysHowEachOutputComparesAndTouchesNoAnswer) {
  std::string transcripts[2];
  const char* jobs[] = {"-j1", "-j4"};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(jobs[k]);
    Reset();
    disk.files = {{"SUM\\Test01\\SUM.INP", "ok 5 ticks 2 half"},
                  {"SUM\\Test01\\SUM.OUT", "5\r\n"},
                  {"SUM\\Test02\\SUM.INP", "ok 41"},
                  {"SUM\\Test02\\SUM.OUT", "42"},
                  {"SUM\\Test03\\SUM.INP", "ok 1"},
                  {"SUM\\Test04\\SUM.INP", "ok 1 never"},
                  {"SUM\\Test04\\SUM.OUT", "1"},
                  {"SUM\\Test05\\SUM.INP", "fail print"},
                  {"SUM\\Test05\\SUM.OUT", "x"},
                  {"SUM\\Test06\\SUM.INP", "silent"},
                  {"SUM\\Test06\\SUM.OUT", "x"},
                  {"SUM\\Test07\\SUM.OUT", "x"},
                  {"SUM\\Test08\\SUM.INP", "ok 8"},
                  {"SUM\\Test08\\SUM.OUT", "8"}};
    disk.others["SUM\\Test03\\SUM.OUT"] = {Entry::kLink, 0};
    const auto before = TaskFiles(disk);
    EXPECT_EQ(RunWith({"--check", jobs[k], "-t", "2", "--times", "SUM.PAS", "9",
                       "1", ".OUT", ""}),
              kExitFailure);
    EXPECT_EQ(TaskFiles(disk), before);
    for (const std::string& entry : log) {
      EXPECT_EQ(entry.find("run del SUM\\"), std::string::npos) << entry;
      EXPECT_EQ(entry.find("run move"), std::string::npos) << entry;
    }
    transcripts[k] = Stream(log, "out ");
    const std::string err = Stream(log, "err ");
    EXPECT_EQ(err.find("got no answer"), std::string::npos) << err;
    EXPECT_EQ(err.find("no test folder"), std::string::npos);
    EXPECT_NE(err.find("Test02       "), std::string::npos);
    EXPECT_NE(err.find("  wrong\n"), std::string::npos) << err;
    EXPECT_NE(err.find("  no answer\n"), std::string::npos) << err;
  }
  EXPECT_EQ(transcripts[0],
            "half a line\nTest01: ok\n"
            "Test02: wrong answer: line 1, word 1: expected 42, got 41\n"
            "Test03: no stored answer: SUM\\Test03\\SUM.OUT is a link, not a "
            "file\n"
            "Test04: ran past its limit of 2 s\n"
            "printed by SUM\n"
            "Test05: ended with status 3\n"
            "Test06: no output\n"
            "Test07: no input\n"
            "Test08: ok\n"
            "Test09: no test folder\n"
            "2 of 9 tests agree with the stored answers\n"
            "\nChuong trinh da hoan thanh. An Enter de tiep tuc...");
  EXPECT_EQ(transcripts[1], transcripts[0]);
}

// A check in which every output agrees is a success; --exact holds it to
// the answers' bytes.
TEST_F(RunTest, CheckAgreesByWordsOrByBytes) {
  const struct {
    std::vector<std::string> options;
    ExitStatus status;
    std::string line;
  } cases[] = {
      {{"--check"}, kExitSuccess, "Test02: ok\n"},
      {{"--check", "--exact"},
       kExitFailure,
       "Test02: wrong answer: line 1, byte 2: expected \" \", got end of "
       "file\n"},
  };
  for (const auto& c : cases) {
    Reset();
    disk.files = {{"SUM\\Test01\\SUM.INP", "ok 1"},
                  {"SUM\\Test01\\SUM.OUT", "1"},
                  {"SUM\\Test02\\SUM.INP", "ok 2"},
                  {"SUM\\Test02\\SUM.OUT", "2 "}};
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"SUM.PAS", "2", "1", ".OUT", ""});
    EXPECT_EQ(RunWith(args), c.status);
    EXPECT_NE(Stream(log, "out ").find("Test01: ok\n" + c.line),
              std::string::npos)
        << Stream(log, "out ");
  }
}

// A comparison of more than a mebibyte runs beside the other tests, with
// the verdicts of one done at once.
TEST_F(RunTest, ALargeComparisonRunsBesideTheOtherTests) {
  const std::string lines(std::size_t{1} << 20, '\n');
  disk.files = {{"SUM\\Test01\\SUM.INP", "ok 5"},
                {"SUM\\Test01\\SUM.OUT", "5" + lines},
                {"SUM\\Test02\\SUM.INP", "ok 6"},
                {"SUM\\Test02\\SUM.OUT", "6" + lines + "7"},
                {"SUM\\Test03\\SUM.INP", "ok 8"},
                {"SUM\\Test03\\SUM.OUT", "8"}};
  EXPECT_EQ(RunWith({"--check", "-j2", "SUM.PAS", "3", "1", ".OUT", ""}),
            kExitFailure);
  EXPECT_EQ(std::count(log.begin(), log.end(), "work"), 2);
  EXPECT_NE(
      Stream(log, "out ")
          .find("Test01: ok\n"
                "Test02: wrong answer: line 1048577, word 1: expected 7, got "
                "end of file\n"
                "Test03: ok\n"),
      std::string::npos)
      << Stream(log, "out ");
}

TEST_F(RunTest, StopDuringACheckSaysWhatWasChecked) {
  disk.files = {{"SUM\\Test01\\SUM.INP", "ok 1"},
                {"SUM\\Test01\\SUM.OUT", "2"},
                {"SUM\\Test02\\SUM.INP", "interrupt ticks 3"},
                {"SUM\\Test02\\SUM.OUT", "2"}};
  EXPECT_EQ(RunWith({"--check", "--exact", "SUM.PAS", "3", "1", ".OUT", "-O2"}),
            kExitInterrupted);
  EXPECT_EQ(log.back(),
            "err \nanswergen: stopped; the working files are removed\n"
            "answergen: Test01 was checked\n"
            "answergen: to go on from Test02: answergen --check --exact "
            "SUM.PAS 2 2 .OUT -O2\n");
}

// The tests a run with --changed started, by their headings.
std::vector<std::string> Started(const Log& log) {
  std::vector<std::string> tests;
  const std::string heading = "out \nThuc hien ";
  for (const std::string& entry : log)
    if (entry.rfind(heading, 0) == 0)
      tests.push_back(entry.substr(heading.size(), 6));
  return tests;
}

bool Compiled(const Log& log) {
  return std::find(log.begin(), log.end(), "run fpc  SUM.PAS") != log.end();
}

const std::vector<std::string> kAllThree = {"Test01", "Test02", "Test03"};

struct ChangedTest : RunTest {
  // The task after a first run with --changed has answered its three tests.
  void SetUp() override {
    disk.files = {{"SUM.PAS", "program"},
                  {"SUM\\Test01\\SUM.INP", "ok 1"},
                  {"SUM\\Test02\\SUM.INP", "ok 2"},
                  {"SUM\\Test03\\SUM.INP", "ok 3"}};
    ASSERT_EQ(Run(), kExitSuccess);
    ASSERT_EQ(Started(log),
              (std::vector<std::string>{"Test01", "Test02", "Test03"}));
    ASSERT_TRUE(disk.files.count("SUM\\.answergen-answers"));
    log.clear();
  }
  ExitStatus Run(const std::string& options = "", const char* jobs = "-j1") {
    return RunWith({"--changed", jobs, "SUM.PAS", "3", "1", ".OUT", options});
  }
};

// A second run starts no solution and compiles nothing; each change brings
// back exactly the tests it touches.
TEST_F(ChangedTest, RunsOnlyTheTestsWhoseAnswersMayHaveChanged) {
  const FakeDisk answered = disk;
  const struct {
    const char* change;
    std::function<void(RunTest&)> make;
    std::vector<std::string> started;
    std::string options = "";
  } cases[] = {
      {"nothing", [](RunTest&) {}, {}},
      {"an input",
       [](RunTest& t) { t.disk.files["SUM\\Test02\\SUM.INP"] = "ok 22"; },
       {"Test02"}},
      {"the source",
       [](RunTest& t) { t.disk.files["SUM.PAS"] = "program2"; },
       {"Test01", "Test02", "Test03"}},
      {"the compiler",
       [](RunTest& t) { t.set.version = "fpc 3.2.4"; },
       {"Test01", "Test02", "Test03"}},
      {"COMPILER_OPTIONS",
       [](RunTest&) {},
       {"Test01", "Test02", "Test03"},
       "-O2"},
      {"a deleted answer",
       [](RunTest& t) { t.disk.files.erase("SUM\\Test03\\SUM.OUT"); },
       {"Test03"}},
      {"an edited answer",
       [](RunTest& t) { t.disk.files["SUM\\Test01\\SUM.OUT"] = "9"; },
       {"Test01"}},
  };
  for (const auto& c : cases) {
    for (const char* jobs : {"-j1", "-j3"}) {
      SCOPED_TRACE(std::string(c.change) + " " + jobs);
      log.clear();
      disk = answered;
      set = FakeSubprocessSet(&log, &disk);
      c.make(*this);
      EXPECT_EQ(Run(c.options, jobs), kExitSuccess);
      EXPECT_EQ(Started(log), c.started);
      EXPECT_EQ(Compiled(log) || std::find(log.begin(), log.end(),
                                           "run fpc -O2 SUM.PAS") != log.end(),
                !c.started.empty());
      EXPECT_EQ(std::count(log.begin(), log.end(), "start SUM") +
                    std::count(log.begin(), log.end(),
                               "start SUM in "
                               ".answergen-SUM\\1") +
                    std::count(log.begin(), log.end(),
                               "start SUM in .answergen-SUM\\2") +
                    std::count(log.begin(), log.end(),
                               "start SUM in .answergen-SUM\\3"),
                static_cast<std::ptrdiff_t>(c.started.size()));
      // What ran is up to date for the next run.
      log.clear();
      const std::string version = set.version;
      set = FakeSubprocessSet(&log, &disk);
      set.version = version;
      EXPECT_EQ(Run(c.options, jobs), kExitSuccess);
      EXPECT_EQ(Started(log), std::vector<std::string>());
      EXPECT_FALSE(Compiled(log));
      EXPECT_FALSE(disk.files.count(".answergen-SUM\\version.out"));
    }
  }
}

// A record that is not whole is set aside and trusted for nothing; one that
// cannot be written makes the run a failure that says so.
TEST_F(ChangedTest, RecordThatCannotBeReadOrWrittenIsSaidAndTrustedForNothing) {
  std::string& record = disk.files["SUM\\.answergen-answers"];
  record.resize(record.size() - 10);
  const std::string cut = record;
  EXPECT_EQ(Run(), kExitSuccess);
  EXPECT_EQ(Started(log),
            (std::vector<std::string>{"Test01", "Test02", "Test03"}));
  EXPECT_EQ(Stream(log, "err "),
            "answergen: SUM\\.answergen-answers is not a record that "
            "answergen can read; it is set aside as "
            "SUM\\.answergen-answers.bad; every test runs\n");
  EXPECT_EQ(disk.files["SUM\\.answergen-answers.bad"], cut);
  log.clear();
  EXPECT_EQ(Run(), kExitSuccess);
  EXPECT_EQ(Started(log), std::vector<std::string>());

  log.clear();
  disk.files["SUM\\Test01\\SUM.INP"] = "ok 11";
  disk.unwritable.insert("SUM\\.answergen-answers");
  EXPECT_EQ(Run(), kExitFailure);
  EXPECT_EQ(Stream(log, "err "),
            "answergen: the record SUM\\.answergen-answers could not be "
            "written; the next run with --changed runs these tests again\n");
}

// After a stop the record holds what was stored, and no more: the next run
// goes on with the rest.
TEST_F(ChangedTest, StopLeavesARecordOfWhatWasStored) {
  disk.files["SUM\\Test01\\SUM.INP"] = "ok 10";
  disk.files["SUM\\Test02\\SUM.INP"] = "interrupt";
  disk.files["SUM\\Test03\\SUM.INP"] = "ok 30";
  EXPECT_EQ(Run(), kExitInterrupted);
  EXPECT_NE(log.back().find("answergen: Test01 got its answer\n"
                            "answergen: to go on from Test02: answergen "
                            "--changed SUM.PAS 2 2 .OUT ''\n"),
            std::string::npos)
      << log.back();
  log.clear();
  set = FakeSubprocessSet(&log, &disk);
  disk.files["SUM\\Test02\\SUM.INP"] = "ok 20";
  EXPECT_EQ(Run(), kExitSuccess);
  EXPECT_EQ(Started(log), (std::vector<std::string>{"Test02", "Test03"}));
  EXPECT_EQ(disk.files["SUM\\Test03\\SUM.OUT"], "30");
}

// The closing line on a terminal says how many were up to date.
TEST_F(ChangedTest, TerminalIsToldHowManyWereUpToDate) {
  console.error_terminal = true;
  disk.files["SUM\\Test03\\SUM.INP"] = "ok 33";
  EXPECT_EQ(Run(), kExitSuccess);
  EXPECT_EQ(Stream(log, "err "),
            "answergen: 2 of 3 tests up to date; 1 answered in 1.0 s\n");
}

// What the record keeps of an answer is what the solution read and wrote:
// an input changed while the run goes on, even changed back after, or an
// answer changed after it was stored, runs again.
TEST_F(ChangedTest, RecordKeepsWhatTheSolutionReadAndWrote) {
  disk.files["SUM\\Test02\\SUM.INP"] = "ok 20 tamper";
  disk.files.erase("SUM\\Test03\\SUM.OUT");
  EXPECT_EQ(Run(), kExitSuccess);
  EXPECT_EQ(Started(log), (std::vector<std::string>{"Test02", "Test03"}));
  EXPECT_EQ(disk.files["SUM\\Test03\\SUM.OUT"], "99");
  disk.files["SUM\\Test02\\SUM.INP"] = "ok 20";
  disk.files["SUM\\Test03\\SUM.INP"] = "ok 3";
  log.clear();
  EXPECT_EQ(Run(), kExitSuccess);
  EXPECT_EQ(Started(log), kAllThree);
  EXPECT_EQ(disk.files["SUM\\Test01\\SUM.OUT"], "1");
  EXPECT_EQ(disk.files["SUM\\Test03\\SUM.OUT"], "3");
}

// Where the compiler's version cannot be told, a line says so and every
// test runs; none is kept as up to date.
TEST_F(ChangedTest, MakerThatCannotBeToldIsSaid) {
  set.version_status = 1;
  for (int k = 0; k < 2; ++k) {
    log.clear();
    EXPECT_EQ(Run(), kExitSuccess);
    EXPECT_EQ(Started(log), kAllThree);
    EXPECT_EQ(Stream(log, "err "),
              "answergen: fpc -iVTPTO failed, so what makes the answers is not "
              "known: every test runs, and the record keeps no line for "
              "them\n");
  }
  set.version_status = 0;
  log.clear();
  EXPECT_EQ(Run(), kExitSuccess);
  EXPECT_EQ(Started(log), kAllThree);
}

// An answer's line names what made it: the program as it was compiled,
// and no line where the source changed while it was compiled; or the
// script as its interpreter read it for that very test.
TEST_F(ChangedTest, LinesNameTheSourceThatMadeEachAnswer) {
  set.compile_edits_source = true;
  disk.files["SUM\\Test01\\SUM.INP"] = "ok 11";
  EXPECT_EQ(Run(), kExitSuccess);
  EXPECT_EQ(Stream(log, "err "),
            "answergen: SUM.PAS changed while it was compiled: the record "
            "keeps no line for the answers of this run\n");
  EXPECT_EQ(disk.files["SUM\\.answergen-answers"].find("Test01"),
            std::string::npos);

  Reset();
  disk.files = {{"SUM.PY", "print"},
                {"SUM\\Test01\\SUM.INP", "ok 1"},
                {"SUM\\Test02\\SUM.INP", "ok 2 edit"},
                {"SUM\\Test03\\SUM.INP", "ok 3"}};
  const std::vector<std::string> args = {"--changed", "SUM.PY", "3",
                                         "1",         ".OUT",   ""};
  EXPECT_EQ(RunWith(args), kExitSuccess);
  // Test03's interpreter read the script as Test02's solution left it.
  disk.files["SUM.PY"] = "print";
  log.clear();
  EXPECT_EQ(RunWith(args), kExitSuccess);
  EXPECT_EQ(Started(log), std::vector<std::string>{"Test03"});
}

// A test that ran and got no answer loses its line, and so does one whose
// answer could not be digested; an empty range compiles, as without
// --changed.
TEST_F(ChangedTest, OnlyAnswersStoredAndDigestedKeepALine) {
  disk.files["SUM\\Test02\\SUM.INP"] = "fail";
  disk.files["SUM\\Test03\\SUM.INP"] = "ok 33";
  disk.unreadable.insert("SUM.OUT");
  EXPECT_EQ(Run(), kExitFailure);
  const std::string record = disk.files["SUM\\.answergen-answers"];
  EXPECT_NE(record.find("Test01"), std::string::npos) << record;
  EXPECT_EQ(record.find("Test02"), std::string::npos) << record;
  EXPECT_EQ(record.find("Test03"), std::string::npos) << record;
  log.clear();
  set.compile_status = 1;
  EXPECT_EQ(RunWith({"--changed", "SUM.PAS", "0", "1", ".OUT", ""}),
            kExitFailure);
  EXPECT_TRUE(Compiled(log));
}

}  // namespace
