// The processes of a run on POSIX systems: solutions started as they should
// be, their trees ended, the stops and the limits, and every call that the
// promise rests on checked.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "posix_fixture.h"

namespace {

using SubprocessTest = PosixPlatform;

// Whether the process is gone, or a zombie that only waits to be reaped.
bool Dead(pid_t pid) {
  std::string state;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::getline(stat, state);
  return state.empty() || state.find(") Z") != std::string::npos;
}

pid_t ReadPid(const fs::path& path) {
  return static_cast<pid_t>(std::stol(ReadFile(path)));
}

TEST_F(SubprocessTest, SolutionIsOnlyTheCompiledProgram) {
  WriteScript("bin/copy", "echo path > ran");
  WriteScript("copy.exe", "echo here > ran");
  setenv("PATH", (folder_ / "bin").c_str(), 1);
  EXPECT_EQ(RunSolution("copy").status, 0);
  EXPECT_EQ(Read("ran"), "here\n");
  fs::remove("copy.exe");
  WriteScript("bin/yes", "echo path > ran");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunSolution("yes").status, kStatusNotFound);
  const std::string error = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(error.find("yes.exe"), std::string::npos) << error;
  EXPECT_EQ(Read("ran"), "here\n");
}

// The signal that ended a solution stands apart from its status: one that
// ends with 139 of itself was ended by none.
TEST_F(SubprocessTest, TheSignalThatEndedASolutionStandsApartFromItsStatus) {
  const struct {
    const char* body;
    int status, signal;
  } cases[] = {
      {"exit 3", 3, 0},
      {"exit 139", 139, 0},
      {"kill -SEGV $$", 128 + SIGSEGV, SIGSEGV},
      {"kill -KILL $$", 128 + SIGKILL, SIGKILL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    WriteScript("SUM.exe", c.body);
    ::testing::internal::CaptureStderr();
    const Outcome outcome = RunSolution("SUM");
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.signal, c.signal);
  }
}

// The child goes on writing after the program has ended: it is ended and
// reaped before the program's end is taken, so it cannot write again.
TEST_F(SubprocessTest, NothingAProgramStartedOutlivesIt) {
  WriteScript("forks.exe",
              "(trap '' HUP; while :; do echo $$ > child.pid.new; "
              "mv child.pid.new child.pid; sleep 0.05; done) &\n"
              "sleep 0.3; exit 0");
  EXPECT_EQ(RunSolution("forks").status, 0);
  EXPECT_NE(kill(ReadPid("child.pid"), 0), 0);  // ended and reaped
  fs::remove("child.pid");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists("child.pid"));
}

// Among others at once, a solution's child that writes its output late,
// in its group or out of it (setsid), is gone when the solution's end is
// taken: the output is the solution's own.
TEST_F(SubprocessTest, LateWriterIsGoneWhenItsSolutionsEndIsTaken) {
  WriteScript("SUM.exe",
              "read how < SUM.INP; if [ \"$how\" = slow ]; then sleep 1; "
              "exit 0; fi; "
              "if [ \"$how\" = stays ]; then run=''; else run=setsid; fi; "
              "$run sh -c 'echo $$ > child.pid; sleep 0.3; echo late > "
              "SUM.OUT' & "
              "while [ ! -s child.pid ]; do sleep 0.01; done; "
              "echo answer > SUM.OUT");
  ASSERT_TRUE(disk_.MakeFolder(".run"));
  std::map<int, std::string> name_of;
  for (const char* how : {"slow", "stays", "leaves"})
    name_of[StartInFolder(how)] = how;
  std::set<std::string> taken;
  while (taken.size() < 2) {
    for (const auto& [id, outcome] : Await(1)) {
      const std::string how = name_of.at(id);
      ASSERT_NE(how, "slow") << "ended before the others";
      EXPECT_EQ(outcome.status, 0);
      const pid_t child = ReadPid(".run/" + how + "/child.pid");
      EXPECT_NE(kill(child, 0), 0) << how << ": not ended and reaped";
      taken.insert(how);
    }
  }
  Await(1);
  for (const char* how : {"stays", "leaves"})
    EXPECT_EQ(Read(".run/" + std::string(how) + "/SUM.OUT"), "answer\n") << how;
}

TEST_F(SubprocessTest, InheritedIgnoredChildSignalDoesNotHideStatuses) {
  struct sigaction ignore, old;
  memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGCHLD, &ignore, &old);
  {
    PosixProcesses processes(disk_);
    const std::unique_ptr<SubprocessSet> programs = NewSubprocessSet(processes);
    WriteScript("three.exe", "exit 3");
    Command three;
    three.text = "three";
    EXPECT_EQ(RunToEnd(*programs, three).status, 3);
  }
  sigaction(SIGCHLD, &old, nullptr);
}

// A stop that comes while programs keep ending is taken at once: the end
// that is there to be taken does not hide it.
TEST_F(SubprocessTest, StopIsTakenWhileEndsKeepComing) {
  WriteScript("quick.exe", "exit 0");
  PosixProcesses processes(disk_);
  const std::unique_ptr<SubprocessSet> programs = NewSubprocessSet(processes);
  Solution quick;
  quick.name = "quick";
  quick.console = ConsoleUse::kApart;
  const int id = programs->Add(quick);
  // It has ended, and waits to be taken, when the stop comes (it is
  // started on a thread of the set's: it may not be there at once).
  siginfo_t info;
  int waited;
  for (int i = 0; (waited = waitid(P_ALL, 0, &info, WEXITED | WNOWAIT)) != 0 &&
                  errno == ECHILD && i < 1000;
       ++i)
    usleep(1000);
  ASSERT_EQ(waited, 0);
  kill(getpid(), SIGTERM);
  programs->DoWork();
  EXPECT_EQ(programs->StopRequested(), StopRequest::kTerminate);
  const std::optional<Finished> finished = programs->NextFinished();
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->id, id);
}

// Programs start with no signal blocked, also after a second set has come
// and gone.
TEST_F(SubprocessTest, ProgramsStartWithTheirSignalsUnblocked) {
  WriteScript("mask.exe", "exec grep SigBlk /proc/self/status > mask");
  { PosixProcesses second(disk_); }
  EXPECT_EQ(RunSolution("mask").status, 0);
  EXPECT_EQ(Read("mask"), "SigBlk:\t0000000000000000\n");
}

// Sends SIGTERM to this process every 30 s until it is let go, so that a
// wait that nothing else ends ends, as with a stop.
class Watchdog {
 public:
  Watchdog()
      : thread_([this] {
          std::unique_lock<std::mutex> lock(mutex_);
          while (!let_go_.wait_for(lock, std::chrono::seconds(30),
                                   [this] { return done_; }))
            kill(getpid(), SIGTERM);
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    let_go_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable let_go_;
  bool done_ = false;
  std::thread thread_;
};

// Wake ends the wait under way, from another thread, and the next one
// where it came before; the wait after that sleeps again.
TEST_F(SubprocessTest, WakeEndsTheWait) {
  PosixProcesses processes(disk_);
  const Watchdog watchdog;
  processes.Wake();
  processes.Wait(kNever);
  EXPECT_EQ(processes.Stops(), 0);
  std::thread waker([&processes] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    processes.Wake();
  });
  processes.Wait(kNever);
  waker.join();
  EXPECT_EQ(processes.Stops(), 0);
  const double until = processes.Now() + 0.2;
  processes.Wait(until);
  EXPECT_GE(processes.Now(), until);
}

// No descriptor of the tool's own reaches a program: neither the one that
// wakes the run nor the pipes of the relayed programs, its own or
// another's. A program's shell has its standard streams, its script and
// what the tool itself was given to pass on (open without close-on-exec
// before the run), no more; it writes the list to its pipe.
TEST_F(SubprocessTest, NoDescriptorOfTheToolReachesAProgram) {
  std::set<std::string> passed_on = {"0", "1", "2"};
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    const std::string fd = entry.path().filename().string();
    const int flags = fcntl(std::stoi(fd), F_GETFD);
    if (flags >= 0 && !(flags & FD_CLOEXEC)) passed_on.insert(fd);
  }
  WriteScript("sleeper.exe", "exec sleep 30");
  WriteScript("lister.exe", "ls -l /proc/$$/fd; exit 0");
  PosixProcesses processes(disk_);
  Solution sleeper;
  sleeper.name = "sleeper";
  sleeper.relayed = true;
  sleeper.console = ConsoleUse::kApart;
  Solution lister = sleeper;
  lister.name = "lister";
  ASSERT_FALSE(processes.Start(1, sleeper));
  ASSERT_FALSE(processes.Start(2, lister));
  std::set<int> ended;
  std::string listing;
  const auto await = [&](int id) {
    const double until = processes.Now() + 30;
    while (!ended.count(id) && processes.Now() < until) {
      for (const Exit& exit : processes.Wait(until)) ended.insert(exit.id);
      for (const Chunk& chunk : processes.TakeOutput())
        if (chunk.id == 2) listing += chunk.bytes;
    }
  };
  await(2);
  processes.EndIfRunning(1);
  await(1);
  std::istringstream lines(listing);
  int listed = 0;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    ++listed;
    const std::string before = line.substr(0, arrow);
    const std::string fd = before.substr(before.rfind(' ') + 1);
    const std::string target = line.substr(arrow + 4);
    const bool script = target == (folder_ / "lister.exe").string();
    EXPECT_TRUE(passed_on.count(fd) || script) << line;
  }
  EXPECT_GE(listed, 3);
}

// Sends the signal to this process once the file "started" is there, from a
// thread that blocks it, so that it reaches the process as it would reach
// the tool.
std::thread SignalOnceStarted(int signal) {
  return std::thread([signal] {
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, signal);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
    for (int i = 0; i < 600 && !fs::exists("started"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(getpid(), signal);
  });
}

// One wait sleeps on all that can happen at once, and each of them wakes
// it: the end of a program that writes to files (no pipe tells of it, as
// at -j 1), what a relayed program writes, a stop.
TEST_F(SubprocessTest, EachThingTheWaitSleepsOnWakesIt) {
  const struct {
    const char* what;
    const char* body;
    bool relayed;
    int signal;  // sent once it has started, or 0
    bool ends;
    const char* output;
  } cases[] = {
      {"an end", "sleep 0.2", false, 0, true, ""},
      {"output", "sleep 0.2; echo hello; exec sleep 30", true, 0, false,
       "hello\n"},
      {"a stop", "echo > started; exec sleep 30", false, SIGINT, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("started");
    WriteScript("waker.exe", c.body);
    PosixProcesses processes(disk_);
    Solution solution;
    solution.name = "waker";
    solution.relayed = c.relayed;
    solution.console = ConsoleUse::kApart;
    ASSERT_FALSE(processes.Start(1, solution));
    std::thread stopper;
    if (c.signal) stopper = SignalOnceStarted(c.signal);
    std::vector<Exit> exits = processes.Wait(processes.Now() + 30);
    if (stopper.joinable()) stopper.join();
    std::string output;
    for (const Chunk& chunk : processes.TakeOutput()) output += chunk.bytes;
    EXPECT_EQ(exits.size(), c.ends ? 1u : 0u);
    EXPECT_EQ(output, c.output);
    EXPECT_EQ(processes.Stops(), c.signal ? 1 : 0);
    processes.EndIfRunning(1);
    const double until = processes.Now() + 30;
    while (exits.empty() && processes.Now() < until)
      exits = processes.Wait(until);
  }
}

TEST_F(SubprocessTest, StopSignalsArePassedToTheProgramAndStopTheRun) {
  EXPECT_EQ(programs_->StopRequested(), StopRequest::kNone);
  const struct {
    int signal;
    StopRequest stop;
  } cases[] = {{SIGINT, StopRequest::kInterrupt},
               {SIGTERM, StopRequest::kTerminate},
               {SIGHUP, StopRequest::kHangUp},
               {SIGQUIT, StopRequest::kQuit}};
  WriteScript("waits.exe", "echo > started; exec sleep 30");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal);
    for (const ConsoleUse console : {ConsoleUse::kShared, ConsoleUse::kApart}) {
      PosixProcesses processes(disk_);
      const std::unique_ptr<SubprocessSet> programs =
          NewSubprocessSet(processes);
      fs::remove("started");
      std::thread stopper = SignalOnceStarted(c.signal);
      Command waits;
      waits.text = "waits";
      waits.console = console;
      const int status = RunToEnd(*programs, waits).status;
      stopper.join();
      EXPECT_EQ(status, 128 + c.signal);
      EXPECT_EQ(programs->StopRequested(), c.stop);
    }
  }
  // Those stops were the inner sets' own.
  EXPECT_EQ(programs_->StopRequested(), StopRequest::kNone);
}

// A program that does not end on its stop signal is killed a second later,
// with all it started.
TEST_F(SubprocessTest, StopEndsAProgramThatIgnoresIt) {
  WriteScript("stubborn.exe",
              "trap '' INT; sleep 30 & echo $! > child.pid; echo > started; "
              "while :; do wait; done");
  std::thread stopper = SignalOnceStarted(SIGINT);
  const auto stopped = std::chrono::steady_clock::now();
  const int status = RunSolution("stubborn").status;
  stopper.join();
  EXPECT_EQ(status, 128 + SIGKILL);
  EXPECT_GE(std::chrono::steady_clock::now() - stopped,
            std::chrono::milliseconds(900));
  EXPECT_EQ(programs_->StopRequested(), StopRequest::kInterrupt);
  EXPECT_NE(kill(ReadPid("child.pid"), 0), 0);
}

// Solutions apart from the console: each in its folder, its streams in
// files, its input the null device, a process group of its own.
TEST_F(SubprocessTest, SolutionsAtOnceKeepToTheirFoldersAndStreams) {
  WriteScript("SUM.exe",
              "pwd > where; echo out $1; echo err >&2; cat > seen; "
              "ps -o pgid= $$ | tr -d ' ' > group");
  ASSERT_TRUE(disk_.MakeFolder(".run"));
  for (int k = 1; k <= 2; ++k) {
    ASSERT_TRUE(
        disk_.Append(".run\\" + std::to_string(k) + ".out", "before\n"));
    StartInFolder(std::to_string(k));
  }
  for (const auto& [id, outcome] : Await(2)) EXPECT_EQ(outcome.status, 0);
  for (int k = 1; k <= 2; ++k) {
    const fs::path slot = fs::path(".run") / std::to_string(k);
    EXPECT_EQ(Read(slot / "where"), (folder_ / slot).string() + "\n");
    EXPECT_EQ(Read(".run/" + std::to_string(k) + ".out"), "before\nout\n");
    EXPECT_EQ(Read(".run/" + std::to_string(k) + ".err"), "err\n");
    EXPECT_EQ(Read(slot / "seen"), "");
    EXPECT_NE(Read(slot / "group"), std::to_string(getpgrp()) + "\n");
  }
  std::string left;
  EXPECT_TRUE(disk_.RemoveFolder(".run", &left)) << left;
  EXPECT_FALSE(fs::exists(".run"));
}

// A start that fails in the child (its file cannot be loaded) ends only its
// own program: the others that run meanwhile end as they end, however many
// such starts come while they run.
TEST_F(SubprocessTest, AFailedStartEndsNoOtherProgram) {
  const struct {
    const char* what;
    const char* body;
    fs::perms perms;
    std::int64_t memory_limit;  // MiB; where there is one, started by vfork
  } cases[] = {
      {"not a program", "no program at all\n", fs::perms::owner_all, 0},
      {"not executable", "#!/bin/sh\nexit 0\n", fs::perms::owner_read, 0},
      {"not a program, limited", "no program at all\n", fs::perms::owner_all,
       1024},
  };
  WriteScript("slow.exe", "sleep 0.3; exit 4");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write("bad.exe", c.body);
    fs::permissions("bad.exe", c.perms);
    Solution slow;
    slow.name = "slow";
    const int slow_id = programs_->Add(slow);
    Solution bad;
    bad.name = "bad";
    bad.memory_limit = c.memory_limit;
    std::set<int> bad_ids;
    ::testing::internal::CaptureStderr();
    for (int k = 0; k < 20; ++k) bad_ids.insert(programs_->Add(bad));
    const std::map<int, Outcome> ended = Await(21);
    const std::string error = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(ended.count(slow_id), 1u);
    EXPECT_EQ(ended.at(slow_id).status, 4) << error;
    for (int id : bad_ids) {
      ASSERT_EQ(ended.count(id), 1u);
      EXPECT_EQ(ended.at(id).status, kStatusCannotRun);
    }
    EXPECT_EQ(error.find("could not be waited for"), std::string::npos)
        << error;
  }
}

// A solution at its limit ends with what it started; another that runs at
// the same time keeps its own.
TEST_F(SubprocessTest, TimeLimitEndsOneSolutionsTreeOnly) {
  WriteScript("SUM.exe",
              "read how < SUM.INP; sleep 30 & echo $! > child.pid; "
              "if [ \"$how\" = slow ]; then wait; fi; sleep 0.6; "
              "kill -0 $(cat child.pid) && echo alive > SUM.OUT");
  ASSERT_TRUE(disk_.MakeFolder(".run"));
  const int slow = StartInFolder("slow", 0.3);
  const int fast = StartInFolder("fast", 20);
  std::map<int, Outcome> outcomes = Await(2);
  EXPECT_TRUE(outcomes[slow].timed_out);
  EXPECT_GE(outcomes[slow].wall, 0.3);
  EXPECT_LT(outcomes[slow].wall, 0.4);
  EXPECT_FALSE(outcomes[fast].timed_out);
  EXPECT_EQ(outcomes[fast].status, 0);
  EXPECT_EQ(Read(".run/fast/SUM.OUT"), "alive\n");
  for (const char* how : {"slow", "fast"}) {
    const pid_t child = ReadPid(".run/" + std::string(how) + "/child.pid");
    EXPECT_NE(kill(child, 0), 0) << how;  // ended with its solution
  }
}

// A solution's processor time is its whole tree's: what it waited for, what
// it left to end of itself and what was ended after it, counted once it has
// ended. One that passes its limit of processor time is ended soon after,
// by a timer on its clock, the run free meanwhile.
TEST_F(SubprocessTest, ProcessorTimeIsTheWholeTreesAndItsLimitEndsIt) {
  const std::string busy =
      "python3 -c 'import time\nwhile time.process_time() < 0.3: pass'";
  const struct {
    const char* what;
    std::string script;
    double limit, least, most;
    int signal;
  } cases[] = {
      {"busy itself, past its limit", "while :; do :; done", 0.3, 0.3, 0.45,
       SIGKILL},
      {"a child it waited for", busy, 0, 0.3, 2, 0},
      {"a child it left to end of itself", "(" + busy + " &); sleep 1", 0, 0.3,
       2, 0},
      {"a child still running at its end", busy + " & sleep 0.2", 0, 0.1, 2, 0},
  };
  for (const auto& c : cases)
    for (const ConsoleUse console : {ConsoleUse::kShared, ConsoleUse::kApart}) {
      SCOPED_TRACE(std::string(c.what) +
                   (console == ConsoleUse::kShared ? ", shared" : ", apart"));
      WriteScript("SUM.exe", c.script);
      Solution solution;
      solution.console = console;
      solution.cpu_limit = c.limit;
      solution.wall_limit = 20;
      const Outcome outcome = RunSolution("SUM", solution);
      EXPECT_EQ(outcome.signal, c.signal);
      EXPECT_GT(outcome.cpu, c.least);
      EXPECT_LT(outcome.cpu, c.most);
      EXPECT_FALSE(outcome.timed_out);
    }
}

// What a child that left its solution's process group spent counts with
// that solution, also while another runs beside it: whether it ended of
// itself before its solution or was ended after it.
TEST_F(SubprocessTest, ProcessorTimeOfAChildThatLeftItsGroupCounts) {
  const std::string busy =
      "setsid python3 -c 'import time\nwhile time.process_time() < 0.3: "
      "pass' &";
  const struct {
    const char* what;
    std::string script;
    double least;  // of what the child spends, what it has by then
  } cases[] = {
      {"ended of itself", busy + " sleep 1", 0.3},
      {"ended after its solution", busy + " sleep 0.2", 0.1},
  };
  WriteScript("other.exe", "sleep 2");
  ASSERT_TRUE(disk_.MakeFolder(".run"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(".run/left");
    fs::remove_all(".run/other");
    WriteScript("SUM.exe", c.script);
    const int left = StartInFolder("left");
    Solution other;
    other.name = "other";
    other.console = ConsoleUse::kApart;
    const int beside = programs_->Add(other);
    const std::map<int, Outcome> first = Await(1);
    ASSERT_EQ(first.count(left), 1u);
    EXPECT_GT(first.at(left).cpu, c.least);
    EXPECT_EQ(Await(1).count(beside), 1u);
  }
}

// A solution's wall time, where a limit judges it, runs to its end, not to
// when the run looked: a run busy elsewhere for half a second takes an end
// of a few milliseconds as such.
TEST_F(SubprocessTest, WallTimeIsTheSolutionsOwnHoweverLateTheRunLooks) {
  WriteScript("quick.exe", "exit 0");
  Solution quick;
  quick.name = "quick";
  quick.console = ConsoleUse::kApart;
  quick.wall_limit = 10;
  const int id = programs_->Add(quick);
  usleep(500000);
  const std::map<int, Outcome> ended = Await(1);
  ASSERT_EQ(ended.count(id), 1u);
  EXPECT_LT(ended.at(id).wall, 0.25);
}

// A copy of more than a mebibyte is done beside the programs: their ends
// are taken while it runs, and a stop ends it, leaving no partial copy.
TEST_F(SubprocessTest, ALongCopyRunsBesideTheProgramsAndEndsOnAStop) {
  WriteScript("quick.exe", "exit 0");
  Write("BIG.INP", "");
  ASSERT_EQ(truncate("BIG.INP", off_t{4} << 30), 0);  // a hole: no disk
  Command copy;
  copy.text = "copy BIG.INP COPY.INP";
  copy.streams.error = "copy.err";
  const int copying = programs_->Add(copy);
  Solution quick;
  quick.name = "quick";
  quick.console = ConsoleUse::kApart;
  const int solved = programs_->Add(quick);
  std::map<int, Outcome> ended = Await(1);
  EXPECT_EQ(ended.count(solved), 1u);
  EXPECT_EQ(ended.count(copying), 0u);
  kill(getpid(), SIGTERM);
  ended = Await(1);
  ASSERT_EQ(ended.count(copying), 1u);
  EXPECT_NE(ended[copying].status, 0);
  EXPECT_FALSE(fs::exists("COPY.INP"));
  EXPECT_NE(Read("copy.err").find("Cannot copy BIG.INP to COPY.INP"),
            std::string::npos);
}

// A program that leaves its solution's group (setsid) is ended and reaped
// when that solution ends, while another solution runs on.
TEST_F(SubprocessTest, ChildThatLeavesItsGroupEndsWithItsSolution) {
  WriteScript("SUM.exe",
              "read how < SUM.INP; if [ \"$how\" = slow ]; then sleep 1; "
              "else setsid sh -c 'echo $$ > child.pid; exec sleep 30' & "
              "while [ ! -s child.pid ]; do sleep 0.01; done; fi");
  ASSERT_TRUE(disk_.MakeFolder(".run"));
  const int slow = StartInFolder("slow");
  const int fast = StartInFolder("fast");
  EXPECT_EQ(Await(1).count(fast), 1u);
  const pid_t child = ReadPid(".run/fast/child.pid");
  EXPECT_NE(kill(child, 0), 0);
  EXPECT_TRUE(Dead(child));
  EXPECT_EQ(Await(1).count(slow), 1u);
}

// Where a call that the promise rests on fails, the run is unfit (it would
// run without the promise), or the program is not started.
TEST_F(SubprocessTest, EveryCallThePromiseRestsOnIsChecked) {
  using Fail = std::function<void(PosixCalls&)>;
  const struct {
    const char* call;
    Fail fail;
    const char* unfit;  // what the reason names; nullptr: the start fails
  } cases[] = {
      {"prctl",
       [](PosixCalls& calls) {
         calls.become_subreaper = [] {
           errno = EINVAL;
           return -1;
         };
       },
       "subreaper"},
      {"the list of children",
       [](PosixCalls& calls) {
         calls.children = []() -> std::optional<std::vector<pid_t>> {
           errno = ENOENT;
           return std::nullopt;
         };
       },
       "cannot list"},
      {"sigaction",
       [](PosixCalls& calls) {
         calls.sigaction = [](int, const struct sigaction* set,
                              struct sigaction* old) {
           if (!set) return ::sigaction(SIGINT, nullptr, old);
           errno = EINVAL;
           return -1;
         };
       },
       "cannot catch"},
      {"sigprocmask",
       [](PosixCalls& calls) {
         calls.sigprocmask = [](int, const sigset_t*, sigset_t*) {
           errno = EINVAL;
           return -1;
         };
       },
       "block"},
      {"posix_spawnattr_setflags",
       [](PosixCalls& calls) {
         calls.spawnattr_setflags = [](posix_spawnattr_t*, short) {
           return EINVAL;
         };
       },
       nullptr},
      {"posix_spawnattr_setpgroup",
       [](PosixCalls& calls) {
         calls.spawnattr_setpgroup = [](posix_spawnattr_t*, pid_t) {
           return EINVAL;
         };
       },
       nullptr},
      {"posix_spawnattr_setsigmask",
       [](PosixCalls& calls) {
         calls.spawnattr_setsigmask = [](posix_spawnattr_t*, const sigset_t*) {
           return EINVAL;
         };
       },
       nullptr},
      {"posix_spawnattr_setsigdefault",
       [](PosixCalls& calls) {
         calls.spawnattr_setsigdefault = [](posix_spawnattr_t*,
                                            const sigset_t*) { return EINVAL; };
       },
       nullptr},
      {"posix_spawn_file_actions_adddup2",
       [](PosixCalls& calls) {
         calls.file_actions_adddup2 = [](posix_spawn_file_actions_t*, int,
                                         int) { return EINVAL; };
       },
       nullptr},
      {"posix_spawn_file_actions_addchdir_np",
       [](PosixCalls& calls) {
         calls.file_actions_addchdir = [](posix_spawn_file_actions_t*,
                                          const char*) { return EINVAL; };
       },
       nullptr},
  };
  WriteScript("SUM.exe", "echo ran > ran");
  ASSERT_TRUE(disk_.MakeFolder("apart"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    PosixCalls calls;
    c.fail(calls);
    PosixProcesses processes(disk_, calls);
    if (c.unfit) {
      EXPECT_NE(processes.Unfit().find(c.unfit), std::string::npos)
          << processes.Unfit();
      continue;
    }
    EXPECT_EQ(processes.Unfit(), "");
    const std::unique_ptr<SubprocessSet> programs = NewSubprocessSet(processes);
    Solution solution;
    solution.name = "SUM";
    solution.folder = "apart";
    solution.streams = {"apart.out", "apart.err"};
    solution.console = ConsoleUse::kApart;
    const int id = programs->Add(solution);
    std::optional<Finished> finished;
    while (!(finished = programs->NextFinished())) programs->DoWork();
    EXPECT_EQ(finished->id, id);
    EXPECT_EQ(finished->outcome.status, kStatusCannotRun);
    EXPECT_NE(Read("apart.err").find("'SUM' cannot be started"),
              std::string::npos);
    EXPECT_FALSE(fs::exists("apart/ran"));
    fs::remove("apart.err");
  }
  EXPECT_EQ(processes_.Unfit(), "");
}

}  // namespace
