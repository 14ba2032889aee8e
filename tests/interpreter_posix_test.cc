#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "interpreter-posix.h"
#include "names-posix.h"
#include "test_files.h"

namespace {

// Each test runs in a new empty working folder.
class InterpreterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/answergen-interpreter-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    old_folder_ = fs::current_path();
    fs::current_path(folder_);
    const char* path = getenv("PATH");
    old_path_ = path ? path : "";
  }

  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    fs::current_path(old_folder_);
    fs::remove_all(folder_);
  }

  static void Write(const fs::path& path, const std::string& text) {
    WriteFile(path, text);
  }

  static void WriteScript(const fs::path& path, const std::string& body) {
    Write(path, "#!/bin/sh\n" + body + "\n");
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read |
                              fs::perms::group_exec);
  }

  static std::string Read(const fs::path& path) { return ReadFile(path); }

  // Runs a command; returns its status and puts what it wrote to standard
  // error in *error.
  int Run(const std::string& command, std::string* error = nullptr) {
    ::testing::internal::CaptureStderr();
    const int status = sh_.Run(command);
    const std::string text = ::testing::internal::GetCapturedStderr();
    if (error) *error = text;
    return status;
  }

  // Starts the program name.exe as a solution and waits for its end.
  // Returns how it went.
  Outcome RunSolution(const std::string& name, Solution solution = {}) {
    solution.name = name;
    const int id = sh_.Start(solution);
    const std::vector<Ended> ended = sh_.Wait();
    EXPECT_EQ(ended.size(), 1u);
    if (ended.empty()) return {};
    EXPECT_EQ(ended[0].id, id);
    return ended[0].outcome;
  }

  // Starts SUM.exe as a solution in the private folder .run\\NAME (made
  // here; .run must be there), its input NAME, its streams .run\\NAME.out
  // and .err. Returns its number.
  int StartInFolder(const std::string& name, double time_limit = 0) {
    const std::string folder = ".run\\" + name;
    EXPECT_TRUE(sh_.MakeFolder(folder));
    Write(".run/" + name + "/SUM.INP", name + "\n");
    Solution solution;
    solution.name = "SUM";
    solution.folder = folder;
    solution.streams = {folder + ".out", folder + ".err"};
    solution.time_limit = time_limit;
    return sh_.Start(solution);
  }

  PosixInterpreter sh_;
  fs::path folder_, old_folder_;
  std::string old_path_;
};

TEST_F(InterpreterTest, DelRemovesAFileFoundIgnoringCase) {
  Write("SUM/Test01/SUM.OUT", "old");
  Write("SUM/Test01/SUM.INP", "in");
  EXPECT_EQ(Run("DEL sum\\test01\\Sum.Out"), 0);
  EXPECT_EQ(Entries("SUM/Test01"), std::vector<std::string>{"SUM.INP"});
}

TEST_F(InterpreterTest, DelOfNothingSucceedsQuietlyAndRefusesFolders) {
  std::string error;
  EXPECT_EQ(Run("del SUM\\Test01\\SUM.OUT", &error), 0);
  EXPECT_EQ(error, "");
  Write("SUM/Test01/SUM.INP", "in");
  EXPECT_NE(Run("del SUM\\Test01", &error), 0);
  EXPECT_NE(error.find("folder"), std::string::npos);
  EXPECT_EQ(Read("SUM/Test01/SUM.INP"), "in");
  EXPECT_NE(Run("del a b", &error), 0);
  EXPECT_EQ(error, "The syntax of the command is incorrect.\n");
}

TEST_F(InterpreterTest, NamesMatchingInSeveralCasesAreNotGuessed) {
  Write("a/SUM.OUT", "1");
  Write("a/sum.out", "2");
  EXPECT_EQ(Run("del a\\Sum.Out"), 0);
  EXPECT_EQ(Entries("a"), (std::vector<std::string>{"SUM.OUT", "sum.out"}));
  EXPECT_FALSE(sh_.FileExists("a\\Sum.Out"));
  EXPECT_EQ(Run("del a\\sum.out"), 0);
  EXPECT_EQ(Entries("a"), (std::vector<std::string>{"SUM.OUT"}));
}

TEST_F(InterpreterTest, CopyReplacesTheTargetWithoutAsking) {
  Write("sum/test01/sum.inp", "1 2\n");
  Write("SUM.INP", "older and longer input\n");
  std::string error;
  EXPECT_EQ(Run("copy SUM\\Test01\\SUM.INP SUM.INP", &error), 0);
  EXPECT_EQ(error, "");
  EXPECT_EQ(Read("SUM.INP"), "1 2\n");
  EXPECT_EQ(Read("sum/test01/sum.inp"), "1 2\n");
}

TEST_F(InterpreterTest, CopyAndMoveNameTheirTargetAsWritten) {
  Write("A.TXT", "a");
  Write("dir/x", "x");
  EXPECT_EQ(Run("copy a.txt DIR\\Copy.Txt"), 0);
  EXPECT_EQ(Run("move DIR\\X Moved"), 0);
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"A.TXT", "Moved", "dir"}));
  EXPECT_EQ(Entries("dir"), std::vector<std::string>{"Copy.Txt"});
  EXPECT_EQ(Read("dir/Copy.Txt"), "a");
  EXPECT_EQ(Read("Moved"), "x");
}

// A solution written on Windows opens its input in whatever case its author
// typed: a copy in the working folder answers in lower and upper case too.
TEST_F(InterpreterTest, CopyHereAnswersInLowerAndUpperCase) {
  Write("T\u1ed4NG/Test01/T\u1ed4NG.INP", "1 2\n");
  EXPECT_EQ(Run("copy T\u1ed4NG\\Test01\\T\u1ed4NG.INP T\u1ed4NG.INP"), 0);
  EXPECT_EQ(Entries("."), (std::vector<std::string>{
                              "T\u1ed4NG", "T\u1ed4NG.INP", "t\u1ed5ng.inp"}));
  EXPECT_EQ(Read("t\u1ed5ng.inp"), "1 2\n");
  // A name of the user's is left alone, and del takes only the copy's own.
  Write("x.inp", "mine");
  EXPECT_EQ(Run("copy T\u1ed4NG.INP x.INP"), 0);
  EXPECT_EQ(Read("x.inp"), "mine");
  EXPECT_EQ(Read("X.INP"), "1 2\n");
  EXPECT_EQ(Run("del T\u1ed4NG.INP"), 0);
  EXPECT_EQ(Run("del x.INP"), 0);
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"T\u1ed4NG", "x.inp"}));
}

// The working copy is a new file: a link at its name goes, never its
// target.
TEST_F(InterpreterTest, CopyReplacesLinksInsteadOfWritingThrough) {
  Write("SUM/Test01/SUM.INP", "one\n");
  Write("SUM/Test03/SUM.INP", "three\n");
  const struct {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"symbolic link",
       [] { fs::create_symlink("SUM/Test03/SUM.INP", "SUM.INP"); }},
      {"hard link",
       [] { fs::create_hard_link("SUM/Test03/SUM.INP", "SUM.INP"); }},
      {"dangling link",
       [] { fs::create_symlink("SUM/Test03/NEW", "SUM.INP"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    EXPECT_EQ(Run("copy SUM\\Test01\\SUM.INP SUM.INP"), 0);
    EXPECT_EQ(Read("SUM.INP"), "one\n");
    EXPECT_EQ(Read("sum.inp"), "one\n");
    EXPECT_EQ(Read("SUM/Test03/SUM.INP"), "three\n");
    EXPECT_EQ(Entries("SUM/Test03"), std::vector<std::string>{"SUM.INP"});
    EXPECT_FALSE(fs::is_symlink("SUM.INP"));
    EXPECT_EQ(Run("del SUM.INP"), 0);
    EXPECT_EQ(Entries("."), std::vector<std::string>{"SUM"});
  }
}

TEST_F(InterpreterTest, CopyRefusesWhatIsNoFileWithoutOpeningIt) {
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  fs::create_symlink("/dev/zero", "zero");
  fs::create_directory("dir");
  Write("SUM.INP", "old");
  for (const char* from : {"pipe", "zero", "dir"}) {
    std::string error;
    EXPECT_NE(Run(std::string("copy ") + from + " SUM.INP", &error), 0);
    EXPECT_NE(error.find(from), std::string::npos) << error;
    EXPECT_EQ(Read("SUM.INP"), "old");
  }
}

TEST_F(InterpreterTest, CopyFailuresLeaveTheTargetAlone) {
  Write("B", "keep");
  Write("dir/x", "x");
  std::string error;
  EXPECT_NE(Run("copy missing B", &error), 0);
  EXPECT_EQ(error, "The system cannot find the file missing\n");
  EXPECT_NE(Run("copy b B", &error), 0);
  EXPECT_EQ(error, "The file cannot be copied onto itself.\n");
  EXPECT_NE(Run("copy B nofolder\\B", &error), 0);
  EXPECT_NE(Run("copy B dir", &error), 0);
  EXPECT_NE(Run("copy dir C", &error), 0);
  EXPECT_EQ(Read("B"), "keep");
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"B", "dir"}));
  EXPECT_EQ(Entries("dir"), std::vector<std::string>{"x"});
}

TEST_F(InterpreterTest, MoveRenamesReplacingTheTarget) {
  Write("SUM.OUT", "3\n");
  Write("sum/test07/SUM.OUT", "old\n");
  EXPECT_EQ(Run("move SUM.OUT SUM\\Test07\\SUM.OUT"), 0);
  EXPECT_EQ(Read("sum/test07/SUM.OUT"), "3\n");
  EXPECT_FALSE(fs::exists("SUM.OUT"));
  std::string error;
  EXPECT_NE(Run("move SUM.OUT SUM\\Test07\\SUM.OUT", &error), 0);
  EXPECT_EQ(error, "The system cannot find the file SUM.OUT\n");
  EXPECT_EQ(Read("sum/test07/SUM.OUT"), "3\n");
}

TEST_F(InterpreterTest, MoveAcrossFileSystemsCopiesThenDeletes) {
  struct stat here, shm;
  if (stat(".", &here) != 0 || stat("/dev/shm", &shm) != 0 ||
      here.st_dev == shm.st_dev)
    GTEST_SKIP() << "no second file system at /dev/shm";
  char pattern[] = "/dev/shm/answergen-move-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path other = pattern;
  Write(other / "ANSWER", "old");
  Write("P.OUT", "new answer\n");
  EXPECT_EQ(Run("move p.out " + other.string() + "/ANSWER"), 0);
  EXPECT_EQ(Entries(other), std::vector<std::string>{"ANSWER"});
  EXPECT_EQ(Read(other / "ANSWER"), "new answer\n");
  EXPECT_FALSE(fs::exists("P.OUT"));
  fs::remove_all(other);
}

TEST_F(InterpreterTest, QuotedWordsAreOneNameAndNothingElseIsSpecial) {
  Write("MY SUM/Test01/MY SUM.INP", "in");
  Write("a&b|c>d", "x");
  Write("$HOME", "y");
  EXPECT_EQ(Run("copy \"MY SUM\\Test01\\MY SUM.INP\" \"my sum.INP\""), 0);
  EXPECT_EQ(Read("my sum.INP"), "in");
  EXPECT_EQ(Run("del a&b|c>d"), 0);
  EXPECT_EQ(Run("del $HOME"), 0);
  EXPECT_EQ(Entries("."),
            (std::vector<std::string>{"MY SUM", "MY SUM.INP", "my sum.INP",
                                      "my sum.inp"}));
}

TEST_F(InterpreterTest, StartsNameDotExeHereThenNameOnThePath) {
  WriteScript("tool.exe", "echo here > ran");
  WriteScript("bin/tool", "echo path > ran");
  WriteScript("bin/other", "echo other \"$@\" > ran");
  setenv("PATH", (folder_ / "bin").c_str(), 1);
  EXPECT_EQ(Run("TOOL"), 0);
  EXPECT_EQ(Read("ran"), "here\n");
  EXPECT_EQ(Run("other -x \"a b\""), 0);
  EXPECT_EQ(Read("ran"), "other -x a b\n");
  WriteScript("sub/prog.exe", "echo sub > ran");
  EXPECT_EQ(Run("Sub\\Prog"), 0);
  EXPECT_EQ(Read("ran"), "sub\n");
}

TEST_F(InterpreterTest, UnknownProgramsAreReported) {
  setenv("PATH", (folder_ / "bin").c_str(), 1);
  std::string error;
  EXPECT_EQ(Run("nosuch arg", &error), 9009);
  EXPECT_EQ(error, "'nosuch' is not recognized as a command\n");
  EXPECT_EQ(Run("fpc SUM.PAS", &error), 9009);
  EXPECT_NE(error.find("fp-compiler"), std::string::npos);
  fs::create_directory("SUM");
  EXPECT_EQ(Run("SUM", &error), 9009);  // a folder is no program
}

TEST_F(InterpreterTest, StatusIsTheExitCodeOrTheSignal) {
  WriteScript("three.exe", "exit 3");
  WriteScript("killed.exe", "kill -SEGV $$");
  std::string error;
  EXPECT_EQ(Run("three", &error), 3);
  EXPECT_EQ(error, "");
  EXPECT_EQ(Run("killed", &error), 128 + SIGSEGV);
  EXPECT_NE(error.find("'killed' was ended by signal 11"), std::string::npos);
}

TEST_F(InterpreterTest, FpcNamesItsProgramStemDotExe) {
  WriteScript("bin/fpc", "echo \"$@\" > args");
  setenv("PATH", (folder_ / "bin").c_str(), 1);
  Write("SUM.PAS", "");
  Write("sub/TASK.PAS", "");
  const struct {
    std::string command, args;
  } cases[] = {
      {"fpc -O2 SUM.PAS", "-O2 SUM.PAS -oSUM.exe"},
      {"fpc  sum.pas", "SUM.PAS -oSUM.exe"},
      {"fpc -O2 Sub\\task.pas", "-O2 sub/TASK.PAS -osub/TASK.exe"},
      {"fpc -oX SUM.PAS", "-oX SUM.PAS"},
      {"fpc -O2", "-O2"},
      {"fpc \"MY SUM.PAS\"", "MY SUM.PAS -oMY SUM.exe"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.command), 0);
    EXPECT_EQ(Read("args"), c.args + "\n") << c.command;
  }
}

TEST_F(InterpreterTest, FileExistsReadsWindowsNames) {
  Write("SUM/Test01/SUM.INP", "");
  EXPECT_TRUE(sh_.FileExists("sum\\test01\\sum.inp"));
  EXPECT_FALSE(sh_.FileExists("SUM\\Test01"));
  EXPECT_FALSE(sh_.FileExists("SUM\\Test02\\SUM.INP"));
}

TEST_F(InterpreterTest, ObstaclesToAWorkingFileAreNamed) {
  const struct {
    const char* what;
    std::function<void()> make;
    const char* names;  // what the reason names; "" for none
  } cases[] = {
      {"nothing", [] {}, ""},
      {"a file", [] { Write("SUM.INP", "x"); }, ""},
      {"a dangling link", [] { fs::create_symlink("nowhere", "SUM.INP"); }, ""},
      {"a link to a folder",
       [] {
         fs::create_directory("d");
         fs::create_symlink("d", "SUM.INP");
       },
       ""},
      {"its own alias",
       [] {
         Write("SUM.INP", "x");
         fs::create_hard_link("SUM.INP", "sum.inp");
       },
       ""},
      {"a folder", [] { fs::create_directory("SUM.INP"); }, "SUM.INP"},
      {"a folder in another case", [] { fs::create_directory("Sum.Inp"); },
       "Sum.Inp"},
      {"a file of the user's in another case",
       [] {
         Write("SUM.INP", "x");
         Write("sum.inp", "mine");
       },
       "sum.inp"},
      {"such a file alone", [] { Write("sum.inp", "mine"); }, "sum.inp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator("."))
      fs::remove_all(entry.path());
    c.make();
    const std::string why = sh_.Obstacle("SUM.INP");
    if (*c.names == 0) {
      EXPECT_EQ(why, "");
      EXPECT_TRUE(sh_.Remove("SUM.INP"));
      EXPECT_FALSE(fs::exists(fs::symlink_status("SUM.INP")));
      // A link's folder stays.
      EXPECT_EQ(fs::exists("d"), std::string(c.what) == "a link to a folder");
    } else {
      EXPECT_NE(why.find(c.names), std::string::npos) << why;
    }
  }
}

TEST_F(InterpreterTest, RemoveTakesLinksAndOtherCasesNeverTargets) {
  Write("target", "keep");
  fs::create_symlink("target", "SUM.OUT");
  EXPECT_TRUE(sh_.Remove("SUM.OUT"));
  fs::create_symlink("gone", "sum.out");  // dangling, in another case
  EXPECT_TRUE(sh_.Remove("SUM.OUT"));
  EXPECT_EQ(Entries("."), std::vector<std::string>{"target"});
  EXPECT_EQ(Read("target"), "keep");
  fs::create_directory("SUM.OUT");
  EXPECT_FALSE(sh_.Remove("SUM.OUT"));
}

TEST_F(InterpreterTest, FoldersListsTheFoldersOfAFolderFoundIgnoringCase) {
  Write("sum/Test01/x", "");
  Write("sum/TEST02/x", "");
  Write("sum/Test03", "a file");
  fs::create_directory("elsewhere");
  fs::create_directory_symlink("../elsewhere", "sum/Test04");
  std::optional<std::vector<std::string>> folders = sh_.Folders("SUM");
  ASSERT_TRUE(folders);
  std::sort(folders->begin(), folders->end());
  EXPECT_EQ(*folders, (std::vector<std::string>{"TEST02", "Test01", "Test04"}));
  EXPECT_FALSE(sh_.Folders("OTHER"));
}

TEST_F(InterpreterTest, LockKeepsASecondRunOfTheProblemOut) {
  Write("SUM/Test01/SUM.INP", "");
  Write("SUM.PAS", "");
  std::string error;
  EXPECT_EQ(sh_.Lock("SUM", "SUM.PAS", false, &error), LockResult::kTaken);
  {
    PosixInterpreter second;
    EXPECT_EQ(second.Lock("sum", "sum.pas", false, &error), LockResult::kBusy);
    PosixInterpreter other;
    Write("MAX/Test01/MAX.INP", "");
    EXPECT_EQ(other.Lock("MAX", "MAX.PAS", false, &error), LockResult::kTaken);
  }
  // Nothing of the lock is left in the folders.
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"MAX", "SUM", "SUM.PAS"}));
}

TEST_F(InterpreterTest, SolutionIsOnlyTheCompiledProgram) {
  WriteScript("bin/copy", "echo path > ran");
  WriteScript("copy.exe", "echo here > ran");
  setenv("PATH", (folder_ / "bin").c_str(), 1);
  EXPECT_EQ(RunSolution("copy").status, 0);
  EXPECT_EQ(Read("ran"), "here\n");
  fs::remove("copy.exe");
  WriteScript("bin/yes", "echo path > ran");
  std::string error;
  ::testing::internal::CaptureStderr();
  EXPECT_NE(RunSolution("yes").status, 0);
  error = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(error.find("yes.exe"), std::string::npos) << error;
  EXPECT_EQ(Read("ran"), "here\n");
}

TEST_F(InterpreterTest, NothingAProgramStartedOutlivesIt) {
  // The child goes on writing its pid after the program has ended.
  WriteScript("forks.exe",
              "(trap '' HUP; while :; do echo $$ > child.pid.new; "
              "mv child.pid.new child.pid; sleep 0.05; done) &\n"
              "sleep 0.3; exit 0");
  EXPECT_EQ(RunSolution("forks").status, 0);
  const pid_t child = static_cast<pid_t>(std::stol(Read("child.pid")));
  EXPECT_NE(kill(child, 0), 0);  // ended and reaped
  fs::remove("child.pid");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists("child.pid"));
}

TEST_F(InterpreterTest, SystemPathServesWhenPathIsUnset) {
  unsetenv("PATH");
  EXPECT_EQ(Run("true"), 0);
  EXPECT_EQ(Run("sh -c \"exit 4\""), 4);
}

TEST_F(InterpreterTest, InheritedIgnoredChildSignalDoesNotHideStatuses) {
  struct sigaction ignore, old;
  memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGCHLD, &ignore, &old);
  {
    PosixInterpreter sh;
    WriteScript("three.exe", "exit 3");
    EXPECT_EQ(sh.Run("three"), 3);
  }
  sigaction(SIGCHLD, &old, nullptr);
}

TEST_F(InterpreterTest, NamesMatchIgnoringCaseBeyondAscii) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"t\u1ed5ng.inp", "T\u1ed4NG.INP", true},
      {"\u0111\u00e0i", "\u0110\u00c0I", true},
      {"SUM", "sum", true},
      {"SUM", "SUMS", false},
      {"\u00e0", "a", false},
      {"bad\xff", "BAD\xff", true},
      {"bad\xff", "BAD\xfe", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SameNameIgnoringCase(c.a, c.b), c.same) << c.a << " " << c.b;
  Write("t\u1ed5ng/test01/t\u1ed5ng.inp", "x");
  EXPECT_TRUE(sh_.FileExists("T\u1ed4NG\\Test01\\T\u1ed4NG.INP"));
}

// Sends the signal to this process once the file "started" is there, from a
// thread that blocks it, so that it reaches the thread that runs the program
// as it would in the tool, which has no other.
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

TEST_F(InterpreterTest, StopSignalsArePassedToTheProgramAndStopTheRun) {
  EXPECT_EQ(sh_.Stop(), StopRequest::kNone);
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
    PosixInterpreter sh;
    fs::remove("started");
    std::thread stopper = SignalOnceStarted(c.signal);
    const int status = sh.Run("waits");
    stopper.join();
    EXPECT_EQ(status, 128 + c.signal);
    EXPECT_EQ(sh.Stop(), c.stop);
  }
}

// A program that does not end on its stop signal is killed a second later,
// with all it started.
TEST_F(InterpreterTest, StopEndsAProgramThatIgnoresIt) {
  WriteScript("stubborn.exe",
              "trap '' INT; sleep 30 & echo $! > child.pid; echo > started; "
              "while :; do wait; done");
  std::thread stopper = SignalOnceStarted(SIGINT);
  const int status = RunSolution("stubborn").status;
  stopper.join();
  EXPECT_EQ(status, 128 + SIGKILL);
  EXPECT_EQ(sh_.Stop(), StopRequest::kInterrupt);
  const pid_t child = static_cast<pid_t>(std::stol(Read("child.pid")));
  EXPECT_NE(kill(child, 0), 0);
}

// Solutions at once: each in its folder, its streams in files, its input
// the null device, a process group of its own.
TEST_F(InterpreterTest, SolutionsAtOnceKeepToTheirFoldersAndStreams) {
  WriteScript("SUM.exe",
              "pwd > where; echo out $1; echo err >&2; cat > seen; "
              "ps -o pgid= $$ | tr -d ' ' > group");
  std::map<int, int> slot_of;
  ASSERT_TRUE(sh_.MakeFolder(".run"));
  for (int k = 1; k <= 2; ++k) {
    ASSERT_TRUE(sh_.Append(".run\\" + std::to_string(k) + ".out", "before\n"));
    slot_of[StartInFolder(std::to_string(k))] = k;
  }
  std::set<int> ended;
  while (ended.size() < 2)
    for (const Ended& one : sh_.Wait()) {
      EXPECT_EQ(one.outcome.status, 0);
      ended.insert(slot_of.at(one.id));
    }
  for (int k = 1; k <= 2; ++k) {
    const fs::path slot = fs::path(".run") / std::to_string(k);
    EXPECT_EQ(Read(slot / "where"), (folder_ / slot).string() + "\n");
    EXPECT_EQ(Read(".run/" + std::to_string(k) + ".out"), "before\nout\n");
    EXPECT_EQ(Read(".run/" + std::to_string(k) + ".err"), "err\n");
    EXPECT_EQ(Read(slot / "seen"), "");
    EXPECT_NE(Read(slot / "group"), std::to_string(getpgrp()) + "\n");
  }
  EXPECT_TRUE(sh_.RemoveFolder(".run"));
  EXPECT_FALSE(fs::exists(".run"));
}

// A solution at its limit ends with what it started; another that runs at
// the same time keeps its own.
TEST_F(InterpreterTest, TimeLimitEndsOneSolutionsTreeOnly) {
  WriteScript("SUM.exe",
              "read how < SUM.INP; sleep 30 & echo $! > child.pid; "
              "if [ \"$how\" = slow ]; then wait; fi; sleep 0.6; "
              "kill -0 $(cat child.pid) && echo alive > SUM.OUT");
  std::map<int, std::string> name_of;
  ASSERT_TRUE(sh_.MakeFolder(".run"));
  name_of[StartInFolder("slow", 0.3)] = "slow";
  name_of[StartInFolder("fast", 20)] = "fast";
  std::map<std::string, Outcome> outcomes;
  while (outcomes.size() < 2)
    for (const Ended& one : sh_.Wait())
      outcomes[name_of.at(one.id)] = one.outcome;
  EXPECT_TRUE(outcomes["slow"].timed_out);
  EXPECT_GE(outcomes["slow"].wall, 0.3);
  EXPECT_FALSE(outcomes["fast"].timed_out);
  EXPECT_EQ(outcomes["fast"].status, 0);
  EXPECT_EQ(Read(".run/fast/SUM.OUT"), "alive\n");
  for (const char* how : {"slow", "fast"}) {
    const pid_t child = static_cast<pid_t>(
        std::stol(Read(".run/" + std::string(how) + "/child.pid")));
    EXPECT_NE(kill(child, 0), 0) << how;  // ended with its solution
  }
}

// A program that leaves its solution's group is ended when that solution
// ends, while another solution runs on.
TEST_F(InterpreterTest, ChildThatLeavesItsGroupEndsWithItsSolution) {
  WriteScript("SUM.exe",
              "read how < SUM.INP; if [ \"$how\" = slow ]; then sleep 1; "
              "else setsid sh -c 'echo $$ > child.pid; exec sleep 30' & "
              "while [ ! -s child.pid ]; do sleep 0.01; done; fi");
  ASSERT_TRUE(sh_.MakeFolder(".run"));
  std::map<int, std::string> name_of;
  for (const char* how : {"slow", "fast"}) name_of[StartInFolder(how)] = how;
  std::vector<Ended> first = sh_.Wait();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(name_of.at(first[0].id), "fast");
  const pid_t child =
      static_cast<pid_t>(std::stol(Read(".run/fast/child.pid")));
  // Killed, and reaped at the latest with the next solution.
  bool gone = false;
  for (int i = 0; i < 100 && !gone; ++i) {
    std::string state;
    std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
    std::getline(stat, state);
    gone = state.empty() || state.find(") Z") != std::string::npos;
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(gone);
  const std::vector<Ended> second = sh_.Wait();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(name_of.at(second[0].id), "slow");
  EXPECT_NE(kill(child, 0), 0);
}

}  // namespace
