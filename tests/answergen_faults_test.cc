// answergen under faults. Whatever goes wrong, the promise holds: no answer
// outside the range and no input changes, no answer is stored that the
// solution did not write for that very test, the working folder is left
// without the tool's working files, and the exit status tells the truth.
#include <signal.h>
#include <sys/mount.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "task_fixture.h"

namespace {

// Each file of a folder by its path, as its size and a hash of its bytes.
using Snapshot =
    std::map<std::string, std::pair<std::uintmax_t, std::uint64_t>>;

std::uint64_t HashOfFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i)
      hash = (hash ^ static_cast<unsigned char>(buffer[i])) * 1099511628211ull;
  }
  return hash;
}

std::uint64_t HashOfText(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : text)
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return hash;
}

class Faults : public TaskFolder {
 protected:
  void TearDown() override {
    if (!immutable_.empty())
      std::system(("chattr -i '" + immutable_.string() + "'").c_str());
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
    TaskFolder::TearDown();
  }

  Snapshot Take() {
    Snapshot snapshot;
    for (const auto& entry : fs::recursive_directory_iterator(dir_ / "SUM"))
      if (entry.is_regular_file())
        snapshot[fs::relative(entry.path(), dir_).string()] = {
            entry.file_size(), HashOfFile(entry.path())};
    return snapshot;
  }

  // Checks the promise for a run over tests first..last of SUM, given the
  // answers the solution gives to the tests that can get one.
  void ExpectPromiseKept(const Snapshot& before, int first, int last,
                         const std::map<int, std::string>& answers) {
    const Snapshot after = Take();
    auto in_range_answer = [&](const std::string& path) {
      for (int n = first; n <= last; ++n)
        if (path == "SUM/" + TestName(n) + "/SUM.OUT") return n;
      return 0;
    };
    for (const auto& [path, file] : before)
      if (!in_range_answer(path)) {
        ASSERT_TRUE(after.count(path)) << path << " is gone";
        EXPECT_EQ(after.at(path), file) << path << " changed";
      }
    for (const auto& [path, file] : after) {
      const int n = in_range_answer(path);
      if (!n) {
        EXPECT_TRUE(before.count(path)) << path << " was made";
        continue;
      }
      if (before.count(path) && before.at(path) == file) continue;  // kept
      ASSERT_TRUE(answers.count(n)) << path << " is no answer of the solution";
      const std::string& answer = answers.at(n);
      EXPECT_EQ(file, std::make_pair(std::uintmax_t{answer.size()},
                                     HashOfText(answer)))
          << path << " is not the solution's answer";
    }
    EXPECT_EQ(WorkingFolder(), (std::vector<std::string>{"SUM", "SUM.PAS"}));
  }

  // Returns how to run answergen as a user who is not root: as nobody, the
  // temporary folder made theirs, where the tests run as root.
  Launch AsAUserWhoIsNotRoot() {
    Launch how;
    if (geteuid() != 0) return how;
    how.user = 65534;  // nobody
    for (const auto& entry : fs::recursive_directory_iterator(root_))
      EXPECT_EQ(lchown(entry.path().c_str(), how.user, how.user), 0);
    EXPECT_EQ(chown(root_.c_str(), how.user, how.user), 0);
    return how;
  }

  fs::path immutable_;
  bool mounted_ = false;
};

// The same faults with one test at a time and with four at once, each in its
// private folder.
class FaultsAtJobs : public Faults,
                     public ::testing::WithParamInterface<const char*> {
 protected:
  std::vector<std::string> Args(std::vector<std::string> args) {
    args.insert(args.begin(), GetParam());
    return args;
  }
};

TEST_P(FaultsAtJobs, ReadOnlyTestFolder) {
  MakeTask({"1 2\n", "3 4\n", "5 6\n"});
  Write("SUM/Test02/SUM.OUT", "old\n");
  immutable_ = dir_ / "SUM/Test02";
  if (geteuid() == 0) {
    // Permissions do not hold root back; an immutable folder does.
    if (std::system(
            ("chattr +i '" + immutable_.string() + "' 2>/dev/null").c_str()) !=
        0) {
      immutable_.clear();
      GTEST_SKIP() << "chattr +i is not supported here";
    }
  } else {
    fs::permissions(immutable_, fs::perms::owner_read | fs::perms::owner_exec);
  }
  const Snapshot before = Take();
  const Result r = Run(Args({"SUM.PAS", "3", "1", ".OUT", kQuiet}));
  if (geteuid() != 0) fs::permissions(immutable_, fs::perms::owner_all);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("answergen: Test02 got no answer"), std::string::npos)
      << r.err;
  ExpectPromiseKept(before, 1, 3, {{1, "3\n"}, {3, "11\n"}});
}

TEST_P(FaultsAtJobs, FullDisk) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  dir_ = root_ / "disk";
  fs::create_directory(dir_);
  if (mount("answergen-test", dir_.c_str(), "tmpfs", 0, "size=2m") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs: " << strerror(errno);
  mounted_ = true;
  // Test 2's answer of 4 MiB does not fit.
  MakeTask({"1 2\n", "-6 4\n", "5 6\n"});
  const Snapshot before = Take();
  const Result r = Run(Args({"SUM.PAS", "3", "1", ".OUT", kQuiet}));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("answergen: Test02 got no answer"), std::string::npos)
      << r.err;
  ExpectPromiseKept(before, 1, 3, {{1, "3\n"}, {3, "11\n"}});
}

TEST_P(FaultsAtJobs, SolutionsKilledBySignals) {
  MakeTask({"1 2\n", "-2 0\n", "-5 0\n", "7 7\n"});
  Write("SUM/Test02/SUM.OUT", "old\n");
  Write("SUM/Test03/SUM.OUT", "old\n");
  const Snapshot before = Take();
  const Result r = Run(Args({"SUM.PAS", "4", "1", ".OUT", kQuiet}));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("answergen: Test02 got no answer: SUM ended with "
                       "status 137"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("answergen: Test03 got no answer: SUM ended with "
                       "status 139"),
            std::string::npos)
      << r.err;
  ExpectPromiseKept(before, 1, 4, {{1, "3\n"}, {4, "14\n"}});
  EXPECT_FALSE(Exists("SUM/Test02/SUM.OUT"));
}

TEST_P(FaultsAtJobs, SolutionWritesTwoHundredMebibytes) {
  MakeTask({"-6 200\n"});
  const Snapshot before = Take();
  const Result r = Run(Args({"SUM.PAS", "1", "1", ".OUT", kQuiet}));
  EXPECT_EQ(r.status, 0) << r.err;
  std::string line(255, 'x');
  line += '\n';
  std::string answer;
  answer.reserve(200u << 20);
  for (int i = 0; i < 200 * 4096; ++i) answer += line;
  ExpectPromiseKept(before, 1, 1, {{1, answer}});
  EXPECT_EQ(fs::file_size(dir_ / "SUM/Test01/SUM.OUT"), 200u << 20);
}

TEST_P(FaultsAtJobs, ChildOfASolutionDoesNotOutliveIt) {
  MakeTask({"-8 5\n", "1 1\n", "2 2\n"});
  const Snapshot before = Take();
  const Result r = Run(Args({"SUM.PAS", "3", "1", ".OUT", kQuiet}));
  EXPECT_EQ(r.status, 0) << r.err;
  usleep(500000);
  ExpectPromiseKept(before, 1, 3, {{1, "5\n"}, {2, "2\n"}, {3, "4\n"}});
  EXPECT_EQ(ProcessesInside(), std::vector<pid_t>());
}

// Only a file with no other name that the solution wrote is an answer:
// whatever else it leaves at SUM.OUT is removed, never followed, and the
// tests after it are not blamed.
TEST_P(FaultsAtJobs, WhatASolutionLeavesAtTheOutputIsNoAnswer) {
  const struct {
    int b;
    const char* line;
  } cases[] = {
      {1, "SUM left a link at SUM.OUT, not a file it wrote"},
      {2, "SUM left a file with 3 names (a hard link) at SUM.OUT"},
      {3, "SUM left a folder at SUM.OUT"},
      {4, "SUM left a named pipe at SUM.OUT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    MakeTask({"-10 " + std::to_string(c.b) + "\n", "3 4\n", "5 6\n"});
    Write("SUM/Test01/SUM.OUT", "old\n");
    const Snapshot before = Take();
    for (int run = 0; run < 2; ++run) {  // and the next run is not refused
      const Result r = Run(Args({"SUM.PAS", "3", "1", ".OUT", kQuiet}));
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(
          r.err.find("answergen: Test01 got no answer: " + std::string(c.line)),
          std::string::npos)
          << r.err;
      EXPECT_EQ(r.err.find("Test02 got no answer"), std::string::npos) << r.err;
      ExpectPromiseKept(before, 1, 3, {{2, "7\n"}, {3, "11\n"}});
      EXPECT_FALSE(Exists("SUM/Test01/SUM.OUT"));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(OneAndFour, FaultsAtJobs,
                         ::testing::Values("-j1", "-j4"));

TEST_F(Faults, StopSignalsInTheMiddleOfARun) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal);
    MakeTask({"1 1\n", "-4 0\n", "3 3\n"});
    Write("SUM/Test02/SUM.OUT", "old\n");
    Write("SUM/Test03/SUM.OUT", "old\n");
    const Snapshot before = Take();
    // Half of them under a memory limit, which starts solutions otherwise.
    const char* limit =
        signal == SIGTERM || signal == SIGQUIT ? "-m512" : "-j1";
    const pid_t pid = Start({limit, "SUM.PAS", "3", "1", ".OUT", kQuiet});
    ASSERT_TRUE(AwaitStart());
    kill(pid, signal);
    const Result r = Finish(pid);
    EXPECT_EQ(r.status, 128 + signal);
    EXPECT_EQ(r.out.find("Chuong trinh"), std::string::npos);
    ExpectPromiseKept(before, 1, 3, {{1, "2\n"}});
    EXPECT_FALSE(Exists("SUM/Test02/SUM.OUT"));
    EXPECT_EQ(Read("SUM/Test03/SUM.OUT"), "old\n");  // not reached
  }
}

// A stop while four solutions run ends them all, with what they started,
// stores nothing more, and removes the private folders.
TEST_F(Faults, StopSignalsWhileFourRun) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal);
    MakeTask(
        {"-4 0\n", "-4 0\n", "-8 1\n", "-4 0\n", "-4 0\n", "1 1\n", "2 2\n"});
    for (int k = 1; k <= 7; ++k)
      Write("SUM/" + TestName(k) + "/SUM.OUT", "old\n");
    const Snapshot before = Take();
    const char* limit = signal == SIGINT || signal == SIGHUP ? "-m512" : "-j4";
    const pid_t pid =
        Start({"-j", "4", limit, "SUM.PAS", "7", "1", ".OUT", kQuiet});
    ASSERT_TRUE(AwaitStart(4));
    const auto stopped = std::chrono::steady_clock::now();
    kill(pid, signal);
    const Result r = Finish(pid);
    EXPECT_LT(std::chrono::steady_clock::now() - stopped,
              std::chrono::seconds(10));
    EXPECT_EQ(r.status, 128 + signal) << r.err;
    EXPECT_EQ(r.out.find("Chuong trinh"), std::string::npos);
    ExpectPromiseKept(before, 1, 7, {{3, "1\n"}});
    EXPECT_EQ(ProcessesInside(), std::vector<pid_t>());
    // The four begun lost their old answers; the last two were not begun.
    for (int k : {1, 2, 4, 5})
      EXPECT_FALSE(Exists("SUM/" + TestName(k) + "/SUM.OUT")) << k;
    for (int k : {6, 7})
      EXPECT_EQ(Read("SUM/" + TestName(k) + "/SUM.OUT"), "old\n") << k;
  }
}

// Under nohup a closed terminal does not stop the run; a parent that left
// SIGCHLD ignored does not make failures look like successes.
TEST_F(Faults, InheritedSignalSettingsDoNotMisleadTheRun) {
  MakeTask({"-7 500\n", "-5 0\n", "2 2\n"});
  const Snapshot before = Take();
  Launch how;
  how.ignore_hang_up = true;
  how.ignore_child = true;
  const pid_t pid = Start({"SUM.PAS", "3", "1", ".OUT", kQuiet}, how);
  ASSERT_TRUE(AwaitStart());
  kill(pid, SIGHUP);
  const Result r = Finish(pid);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("answergen: Test02 got no answer: SUM ended with "
                       "status 139"),
            std::string::npos)
      << r.err;
  ExpectPromiseKept(before, 1, 3, {{1, "500\n"}, {3, "4\n"}});
  EXPECT_TRUE(Exists("SUM/Test01/SUM.OUT"));
}

// A stop signal while the run waits for its key ends the wait as a key does.
TEST_F(Faults, StopSignalDuringTheWaitEndsItAsAKeyDoes) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal);
    MakeTask({"1 2\n"});
    int key[2];
    ASSERT_EQ(pipe(key), 0);
    Launch how;
    how.input = key[0];
    const pid_t pid = Start({"SUM.PAS", "1", "1", ".OUT", kQuiet}, how);
    close(key[0]);
    for (int i = 0; i < 600 && ReadFile(root_ / ".out").find("tiep tuc") ==
                                   std::string::npos;
         ++i)
      usleep(50000);
    usleep(100000);
    kill(pid, signal);
    const Result r = Finish(pid);
    close(key[1]);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Read("SUM/Test01/SUM.OUT"), "3\n");
  }
}

// Whatever stands at the working files' names is replaced, never written
// through: no test outside the range, and no input, changes.
TEST_F(Faults, LinksWhereTheWorkingFilesGo) {
  const struct {
    const char* what;
    void (*make)(const fs::path& dir);
  } cases[] = {
      {"SUM.INP a link to Test03's input",
       [](const fs::path& dir) {
         fs::create_symlink("SUM/Test03/SUM.INP", dir / "SUM.INP");
       }},
      {"SUM.INP a hard link to Test03's input",
       [](const fs::path& dir) {
         fs::create_hard_link(dir / "SUM/Test03/SUM.INP", dir / "SUM.INP");
       }},
      {"SUM.OUT a dangling link into Test04",
       [](const fs::path& dir) {
         fs::create_symlink("SUM/Test04/SUM.OUT", dir / "SUM.OUT");
       }},
      {"SUM.OUT a link to Test03's input",
       [](const fs::path& dir) {
         fs::create_symlink("SUM/Test03/SUM.INP", dir / "SUM.OUT");
       }},
      {"SUM.exe a link to Test03's input",
       [](const fs::path& dir) {
         fs::create_symlink("SUM/Test03/SUM.INP", dir / "SUM.exe");
       }},
      // Where the private folders of a run at once go.
      {".answergen-SUM a link to the task folder",
       [](const fs::path& dir) {
         fs::create_directory_symlink("SUM", dir / ".answergen-SUM");
       }},
      {".answergen-SUM left by a killed run, a read-only folder in it",
       [](const fs::path& dir) {
         fs::create_directories(dir / ".answergen-SUM/1/made");
         WriteFile(dir / ".answergen-SUM/1/made/file", "x");
         WriteFile(dir / ".answergen-SUM/1/SUM.OUT", "stale\n");
         fs::permissions(dir / ".answergen-SUM/1/made",
                         fs::perms::owner_read | fs::perms::owner_exec);
       }},
      {".answergen-SUM/2 a link to the task folder",
       [](const fs::path& dir) {
         fs::create_directories(dir / ".answergen-SUM");
         fs::create_directory_symlink("../SUM", dir / ".answergen-SUM/2");
       }},
  };
  for (const char* jobs : {"-j1", "-j2"})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " " + jobs);
      fs::remove_all(dir_);
      fs::create_directory(dir_);
      MakeTask({"1 2\n", "3 4\n", "5 6\n", "7 8\n"});
      const Snapshot before = Take();
      c.make(dir_);
      const Result r = Run({jobs, "SUM.PAS", "2", "1", ".OUT", kQuiet});
      EXPECT_EQ(r.status, 0) << r.err;
      ExpectPromiseKept(before, 1, 2, {{1, "3\n"}, {2, "7\n"}});
      EXPECT_FALSE(Exists("SUM/Test04/SUM.OUT"));
    }
}

// A run that cannot work here says why in one line and touches nothing.
TEST_F(Faults, UnfitWorkingFolderIsRefusedBeforeAnything) {
  const struct {
    const char* what;
    void (*make)(const fs::path& dir);
    const char* why;
  } cases[] = {
      {"a folder SUM.INP",
       [](const fs::path& dir) { fs::create_directory(dir / "SUM.INP"); },
       "SUM.INP in the working folder is a folder"},
      {"a folder SUM.OUT",
       [](const fs::path& dir) { fs::create_directory(dir / "SUM.OUT"); },
       "SUM.OUT in the working folder is a folder"},
      {"a folder sum.exe",
       [](const fs::path& dir) { fs::create_directory(dir / "sum.exe"); },
       "sum.exe in the working folder is a folder"},
      {"a folder SUM.o",
       [](const fs::path& dir) { fs::create_directory(dir / "SUM.o"); },
       "SUM.o in the working folder is a folder"},
      {"a file of the user's at sum.inp",
       [](const fs::path& dir) { WriteFile(dir / "sum.inp", "mine\n"); },
       "sum.inp in the working folder is a file of yours"},
      {"no task folder",
       [](const fs::path& dir) { fs::rename(dir / "SUM", dir / "KEPT"); },
       "there is no task folder SUM here"},
      {"no test folder in the range",
       [](const fs::path& dir) {
         fs::rename(dir / "SUM/Test01", dir / "SUM/Test09");
         fs::rename(dir / "SUM/Test02", dir / "SUM/Test1");
       },
       "SUM has no test folder from Test01 to Test02"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    MakeTask({"1 2\n", "3 4\n"});
    Write("SUM/Test01/SUM.OUT", "old\n");
    c.make(dir_);
    const std::vector<std::string> folder = WorkingFolder();
    const Snapshot before = fs::exists(dir_ / "SUM") ? Take() : Snapshot();
    const Result r = Run({"SUM.PAS", "2", "1", ".OUT", kQuiet});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("answergen: ") + c.why +
                         r.err.substr(std::strlen("answergen: ") +
                                      std::strlen(c.why)));
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("; no test was touched\n"), std::string::npos);
    EXPECT_EQ(WorkingFolder(), folder);
    if (fs::exists(dir_ / "SUM")) {
      EXPECT_EQ(Take(), before);
    }
  }
}

// Where the tool cannot be the subreaper of what it starts, what a solution
// leaves running could outlive the run: it refuses before anything.
TEST_F(Faults, NoSubreaperIsRefusedBeforeAnything) {
  MakeTask({"1 2\n"});
  const Snapshot before = Take();
  Launch how;
  how.no_subreaper = true;
  const Result r = Run({"SUM.PAS", "1", "1", ".OUT", kQuiet}, how);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "answergen: cannot become the subreaper of the programs it "
            "starts (Invalid argument), so what a solution leaves running "
            "could outlive the run; no test was touched\n");
  EXPECT_EQ(Take(), before);
  EXPECT_EQ(WorkingFolder(), (std::vector<std::string>{"SUM", "SUM.PAS"}));
}

// A child that the tool had before the run (a shell's "helper & exec
// answergen") is none of the programs' leavings: it is not ended.
TEST_F(Faults, ChildFromBeforeTheRunIsLeftAlone) {
  for (const char* jobs : {"-j1", "-j2"}) {
    SCOPED_TRACE(jobs);
    MakeTask({"1 2\n", "3 4\n"});
    Launch how;
    how.child_before = true;
    const Result r = Run({jobs, "SUM.PAS", "2", "1", ".OUT", kQuiet}, how);
    EXPECT_EQ(r.status, 0) << r.err;
    const pid_t child =
        static_cast<pid_t>(std::stol(ReadFile(root_ / ".child")));
    EXPECT_EQ(kill(child, 0), 0) << "the child from before was ended";
    kill(child, SIGKILL);
    fs::remove(root_ / ".child");
  }
}

// Only what this compile made can answer.
TEST_F(Faults, ProgramLeftFromBeforeNeverAnswers) {
  MakeTask({"1 2\n", "3 4\n"});
  Write("OLD.PAS", Solution("SUM") + "\n{ old }");
  ASSERT_EQ(std::system(("cd '" + dir_.string() +
                         "' && fpc -v0 -l- -oSUM.exe OLD.PAS >/dev/null && "
                         "rm -f OLD.PAS OLD.o")
                            .c_str()),
            0);
  Write("SUM/Test01/SUM.OUT", "old\n");
  const Snapshot before = Take();
  // -Cn: the compile ends well but links nothing.
  const Result r = Run({"SUM.PAS", "2", "1", ".OUT", "-v0 -l- -Cn"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("answergen: the compile made no SUM.exe"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Take(), before);
  EXPECT_FALSE(Exists("SUM.exe"));
}

// A second run of the same problem in the folder (split over two terminals)
// waits for the first instead of sharing its working files.
TEST_F(Faults, TwoRunsOfOneProblemTakeTurns) {
  MakeTask({"-7 1000\n", "3 4\n", "5 6\n", "7 8\n"});
  const Snapshot before = Take();
  Launch first, second;
  first.tag = "first";
  second.tag = "second";
  const pid_t a = Start({"SUM.PAS", "2", "1", ".OUT", kQuiet}, first);
  ASSERT_TRUE(AwaitStart());
  const pid_t b = Start({"SUM.PAS", "2", "3", ".OUT", kQuiet}, second);
  const Result ra = Finish(a);
  const Result rb = Finish(b);
  EXPECT_EQ(ra.status, 0) << ra.err;
  EXPECT_EQ(rb.status, 0) << rb.err;
  EXPECT_EQ(rb.err,
            "answergen: another run of SUM works in this folder; waiting "
            "for it to end\n");
  ExpectPromiseKept(before, 1, 4,
                    {{1, "1000\n"}, {2, "7\n"}, {3, "11\n"}, {4, "15\n"}});
  EXPECT_EQ(Read("SUM/Test04/SUM.OUT"), "15\n");
}

// Whatever the solution starts ends with it: a child it leaves behind
// cannot write the next test's output.

// A stop during the compile ends the compiler and all it started before the
// clean-up: no program appears afterwards.
TEST_F(Faults, StopDuringTheCompileEndsTheWholeCompile) {
  MakeTask({"1 2\n"});
  Write("bin/fpc",
        "#!/bin/sh\n(sleep 1; echo late > SUM.exe) &\necho > started\nwait\n");
  fs::permissions(dir_ / "bin/fpc", fs::perms::owner_all);
  const Snapshot before = Take();
  Launch how;
  how.path = (dir_ / "bin").string() + ":/usr/bin:/bin";
  const pid_t pid = Start({"SUM.PAS", "1", "1", ".OUT", kQuiet}, how);
  ASSERT_TRUE(AwaitStart());
  kill(pid, SIGTERM);
  const Result r = Finish(pid);
  EXPECT_EQ(r.status, 143);
  usleep(1500000);
  fs::remove_all(dir_ / "bin");
  ExpectPromiseKept(before, 1, 1, {});
}

// A range far beyond the task ends at its last test folder.
TEST_F(Faults, EndlessRangeEndsAtTheLastTestFolder) {
  MakeTask({"1 2\n", "3 4\n", "5 6\n"});
  const Snapshot before = Take();
  const Result r = Run({"SUM.PAS", "2000000000", "1", ".OUT", kQuiet});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("answergen: Test04 to Test2000000000 have no test "
                       "folder\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("answergen: 1999999997 of 2000000000 tests got no "
                       "answer: Test04, Test05, Test06, Test07, Test08, "
                       "Test09, Test10, Test11, Test12, Test13 and 1999999987 "
                       "more\n"),
            std::string::npos)
      << r.err;
  ExpectPromiseKept(before, 1, 3, {{1, "3\n"}, {2, "7\n"}, {3, "11\n"}});
}

// An input that is no file (a named pipe, a link to a device that never
// ends) is not read: the run goes on.
TEST_F(Faults, InputThatIsNoFileIsNotCopied) {
  MakeTask({"", "", "5 6\n"});
  ASSERT_EQ(mkfifo((dir_ / "SUM/Test01/SUM.INP").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir_ / "SUM/Test02/SUM.INP");
  const Snapshot before = Take();
  const Result r = Run({"SUM.PAS", "3", "1", ".OUT", kQuiet});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("SUM\\Test01\\SUM.INP is a named pipe"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("SUM\\Test02\\SUM.INP is a device"), std::string::npos);
  EXPECT_NE(r.err.find("answergen: 2 of 3 tests got no answer"),
            std::string::npos);
  ExpectPromiseKept(before, 1, 3, {{3, "11\n"}});
}

TEST_F(Faults, StandardOutputClosedOrWithoutReader) {
  for (Output output : {Output::kClosed, Output::kPipeWithoutReader}) {
    SCOPED_TRACE(static_cast<int>(output));
    MakeTask({"1 2\n", "3 4\n"});
    const Snapshot before = Take();
    Launch how;
    how.output = output;
    const Result r = Run({"SUM.PAS", "2", "1", ".OUT", kQuiet}, how);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("answergen: standard output could not be written"),
              std::string::npos)
        << r.err;
    // Once the output is found broken the solutions get the null device
    // there, and answer.
    ExpectPromiseKept(before, 1, 2, {{1, "3\n"}, {2, "7\n"}});
    EXPECT_EQ(Read("SUM/Test01/SUM.OUT"), "3\n");
    EXPECT_EQ(Read("SUM/Test02/SUM.OUT"), "7\n");
    EXPECT_EQ(Read("SUM/Test01/SUM.INP"), "1 2\n");
  }
}

// A solution that takes from its own folders the rights to read them
// leaves nothing that keeps a later run out, for a user who is not root.
TEST_F(Faults, FoldersASolutionLocksAreRemovedForAUserWhoIsNotRoot) {
  MakeTask({"-11 0\n", "-11 1\n", "-11 0\n"});
  const Launch how = AsAUserWhoIsNotRoot();
  const Snapshot before = Take();
  for (int run = 0; run < 2; ++run) {
    const Result r = Run({"-j2", "SUM.PAS", "3", "1", ".OUT", kQuiet}, how);
    EXPECT_EQ(r.status, 0) << r.err;
    ExpectPromiseKept(before, 1, 3,
                      {{1, "made\n"}, {2, "made\n"}, {3, "made\n"}});
  }
}

// A solution that stops itself is named, and Ctrl+C ends the run.
TEST_F(Faults, SolutionThatStopsItselfIsNamed) {
  for (const char* jobs : {"-j1", "-j2"}) {
    SCOPED_TRACE(jobs);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    MakeTask({"-12 0\n", "1 2\n"});
    const Snapshot before = Take();
    const pid_t pid = Start({jobs, "SUM.PAS", "2", "1", ".OUT", kQuiet});
    const std::string line =
        "answergen: SUM is stopped by signal 19; Ctrl+C ends the run\n";
    bool said = false;
    for (int i = 0; i < 600 && !said; ++i) {
      said = ReadFile(root_ / ".err").find(line) != std::string::npos;
      if (!said) usleep(50000);
    }
    EXPECT_TRUE(said) << ReadFile(root_ / ".err");
    kill(pid, SIGINT);
    const Result r = Finish(pid);
    EXPECT_EQ(r.status, 130) << r.err;
    EXPECT_EQ(r.err.find(line), r.err.rfind(line)) << r.err;  // once
    fs::remove(dir_ / "started");  // in the working folder, the solution's
    ExpectPromiseKept(before, 1, 2, {{2, "3\n"}});
    EXPECT_EQ(ProcessesInside(), std::vector<pid_t>());
  }
}

// A working folder whose path is near the system's limit: what the run
// starts and touches is named relative to it. (The test itself works from
// inside it too: the paths from the root would pass the limit.)
TEST_F(Faults, WorkingFolderWithAPathNearTheSystemsLimit) {
  std::string path = root_.string();
  ASSERT_EQ(chdir(root_.c_str()), 0);
  while (path.size() < 4088) {
    const std::string part(std::min<std::size_t>(200, 4087 - path.size()), 'd');
    ASSERT_EQ(mkdir(part.c_str(), 0755), 0);
    ASSERT_EQ(chdir(part.c_str()), 0);
    path += "/" + part;
  }
  dir_ = path;
  WriteFile("SUM.PAS", Solution("SUM"));
  WriteFile("SUM/Test01/SUM.INP", "1 2\n");
  WriteFile("SUM/Test02/SUM.INP", "3 4\n");
  for (const char* jobs : {"-j1", "-j2"}) {
    SCOPED_TRACE(jobs);
    const Result r = Run({jobs, "SUM.PAS", "2", "1", ".OUT", kQuiet});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile("SUM/Test01/SUM.OUT"), "3\n");
    EXPECT_EQ(ReadFile("SUM/Test02/SUM.OUT"), "7\n");
    EXPECT_EQ(Entries("."), (std::vector<std::string>{"SUM", "SUM.PAS"}));
  }
  ASSERT_EQ(chdir(root_.c_str()), 0);
  dir_ = root_;
  EXPECT_EQ(std::system(("rm -rf '" + root_.string() + "/d'*").c_str()), 0);
}

// Tests at once on a small disk, a slow one first: its block goes out as
// it is written, and the blocks held for the later tests stay within their
// disk (some print more than the whole disk holds: they wait at their
// writes until their turn), so every test gets its answer and the
// transcript is that of one test at a time.
TEST_F(Faults, HeldOutputStaysWithinItsDisk) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  dir_ = root_ / "disk";
  fs::create_directory(dir_);
  if (mount("answergen-test", dir_.c_str(), "tmpfs", 0, "size=8m") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs: " << strerror(errno);
  mounted_ = true;
  MakeTask({"-7 3000\n", "-13 12\n", "-13 3\n", "-13 12\n", "-13 3\n"});
  const Snapshot before = Take();
  const pid_t pid = Start({"-j2", "SUM.PAS", "5", "1", ".OUT", kQuiet});
  // What Test01's solution wrote is out while it runs, before its answer.
  bool out = false;
  for (int i = 0; i < 3000 && !out; ++i) {
    out = ReadFile(root_ / ".out").find("solving\n") != std::string::npos;
    if (!out) usleep(10000);
  }
  EXPECT_TRUE(out) << ReadFile(root_ / ".out");
  EXPECT_FALSE(Exists("SUM/Test01/SUM.OUT"));
  const Result r = Finish(pid);
  EXPECT_EQ(r.status, 0) << r.err;
  ExpectPromiseKept(
      before, 1, 5,
      {{1, "3000\n"}, {2, "12\n"}, {3, "3\n"}, {4, "12\n"}, {5, "3\n"}});
  const Result one = Run({"SUM.PAS", "5", "1", ".OUT", kQuiet});
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(r.out.size(), one.out.size());
  EXPECT_TRUE(r.out == one.out);
}

// A solution that outlives a run killed with SIGKILL, and writes its
// output later, keeps the next run waiting: it never writes into that
// run's tests.
TEST_F(Faults, SolutionThatOutlivesAKilledRunKeepsTheNextWaiting) {
  MakeTask({"1 2\n", "-7 1500\n"});
  const pid_t killed = Start({"SUM.PAS", "1", "2", ".OUT", kQuiet});
  ASSERT_TRUE(AwaitStart());
  kill(killed, SIGKILL);
  Finish(killed);
  const Result r = Run({"SUM.PAS", "1", "1", ".OUT", kQuiet}, {});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("another run of SUM works in this folder"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Read("SUM/Test01/SUM.OUT"), "3\n");
  EXPECT_FALSE(Exists("SUM/Test02/SUM.OUT"));
  EXPECT_EQ(WorkingFolder(), (std::vector<std::string>{"SUM", "SUM.PAS"}));
}

// A solution that puts a link to another test's folder in place of its
// own private folder gets no answer: nothing is read or written through it.
TEST_F(Faults, LinkInPlaceOfAPrivateFolderIsNeverFollowed) {
  MakeTask({"-14 0\n", "1 2\n", "5 6\n"});
  Write("SUM/Test03/SUM.OUT", "old\n");
  const Snapshot before = Take();
  const Result r = Run({"-j2", "SUM.PAS", "2", "1", ".OUT", kQuiet});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Test01 got no answer: SUM put something else in "
                       "place of .answergen-SUM\\1, its folder"),
            std::string::npos)
      << r.err;
  ExpectPromiseKept(before, 1, 2, {{2, "3\n"}});
  EXPECT_EQ(Read("SUM/Test03/SUM.OUT"), "old\n");
}

// A solution that takes every right of its folder away, for a user who is
// not root: the rights come back, its answer is taken, and no later test
// is blamed.
TEST_F(Faults, FolderWhoseRightsASolutionTookIsGivenThemBack) {
  for (const char* jobs : {"-j1", "-j2"}) {
    SCOPED_TRACE(jobs);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    MakeTask({"-15 0\n", "1 2\n", "3 4\n"});
    const Launch how = AsAUserWhoIsNotRoot();
    const auto mode = fs::status(dir_).permissions();
    const Snapshot before = Take();
    const Result r = Run({jobs, "SUM.PAS", "3", "1", ".OUT", kQuiet}, how);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fs::status(dir_).permissions(), mode);
    ExpectPromiseKept(before, 1, 3, {{1, "mine\n"}, {2, "3\n"}, {3, "7\n"}});
  }
}

}  // namespace

namespace {

// After Ctrl+C the run names the command that goes on from the first test
// without an answer; pasted into a shell, it finishes the range.
TEST_F(Faults, TheCommandSaidAfterAStopFinishesTheRange) {
  for (const char* jobs : {"-j1", "-j4"}) {
    SCOPED_TRACE(jobs);
    MakeTask({"1 1\n", "2 2\n", "-4 0\n", "4 4\n", "5 5\n", "6 6\n"});
    const pid_t pid = Start({jobs, "SUM.PAS", "6", "1", ".OUT", "-v0 -l- -O1"});
    ASSERT_TRUE(AwaitStart());
    kill(pid, SIGINT);
    const Result r = Finish(pid);
    EXPECT_EQ(r.status, 130);
    const std::string said = "answergen: to go on from ";
    const std::size_t at = r.err.find(said);
    ASSERT_NE(at, std::string::npos) << r.err;
    const std::size_t command = r.err.find(": ", at + said.size()) + 2;
    std::string line =
        r.err.substr(command, r.err.find('\n', command) - command);
    EXPECT_NE(line.find("'-v0 -l- -O1'"), std::string::npos) << line;
    // The test that never ends now answers, so that the range can finish.
    Write("SUM/Test03/SUM.INP", "3 3\n");
    const std::string folder = fs::path(ANSWERGEN_BINARY).parent_path();
    const std::string shell = "cd '" + dir_.string() + "' && PATH='" + folder +
                              "':\"$PATH\" " + line +
                              " </dev/null >/dev/null "
                              "2>&1";
    EXPECT_EQ(std::system(shell.c_str()), 0) << line;
    for (int k = 1; k <= 6; ++k)
      EXPECT_EQ(Read("SUM/" + TestName(k) + "/SUM.OUT"),
                std::to_string(2 * k) + "\n")
          << k;
    fs::remove_all(dir_ / "SUM");
  }
}

}  // namespace
