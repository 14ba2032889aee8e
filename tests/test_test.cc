// One test's steps and how it ends: only what its solution wrote for it is
// stored, every failure is said, and a check compares the output with the
// stored answer and touches no file of the task.
#include <gtest/gtest.h>

#include "fakes.h"

namespace {

using TestTest = RunTest;

// The task folder's files: what a check must leave as it was.
std::map<std::string, std::string> TaskFiles(const FakeDisk& disk) {
  std::map<std::string, std::string> task;
  for (const auto& [name, text] : disk.files)
    if (name.rfind("SUM\\", 0) == 0) task[name] = text;
  return task;
}

TEST_F(TestTest, SolutionNamedAfterABuiltInIsStillTheSolution) {
  disk.files["COPY\\Test01\\COPY.INP"] = "ok 7";
  EXPECT_EQ(RunWith({"COPY.PAS", "1", "1", ".OUT", ""}), kExitSuccess);
  EXPECT_NE(std::find(log.begin(), log.end(), "start COPY"), log.end());
  EXPECT_EQ(disk.files["COPY\\Test01\\COPY.OUT"], "7");
}

TEST_F(TestTest, MissingInputStartsNoSolution) {
  disk.files["SUM\\Test01\\SUM.INP"] = "ok 1";
  disk.files["SUM\\Test03\\SUM.INP"] = "ok 3";
  disk.folders = {"SUM\\Test02"};
  EXPECT_EQ(RunWith({"SUM.PAS", "3", "1", ".OUT", ""}), kExitFailure);
  const Log second = Concat(
      {TestOpening("02"),
       {"err answergen: Test02 got no answer: its input SUM\\Test02\\SUM.INP "
        "could not be copied\n",
        "out  - File Output\n"}});
  EXPECT_EQ(Steps(log),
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

TEST_F(TestTest, StaleOutputNeverBecomesAnAnswer) {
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
        "err answergen: Test01 got no answer: SUM wrote no SUM.OUT\n"},
       TestOpening("02"),
       {"start SUM", "out  - File Output\n",
        "run move SUM.OUT SUM\\Test02\\SUM.OUT",
        "err answergen: Test02 got no answer: SUM.OUT could not be moved to "
        "SUM\\Test02\\SUM.OUT\n"},
       TestOpening("03"),
       {"start SUM", "out  - File Output\n",
        "err answergen: Test03 got no answer: SUM wrote no SUM.OUT\n"},
       kCleanUp,
       {"err answergen: 3 of 3 tests got no answer: Test01, Test02, Test03\n"},
       kClose});
  EXPECT_EQ(Steps(log), expected);
  EXPECT_FALSE(disk.files.count("SUM\\Test01\\SUM.OUT"));
  EXPECT_FALSE(disk.files.count("SUM\\Test03\\SUM.OUT"));
  EXPECT_FALSE(disk.files.count("SUM.OUT"));
}

TEST_F(TestTest, FailuresThatTheStatusHidesAreSeenInTheFiles) {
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

TEST_F(TestTest, FailedSolutionStoresNothingAndLeavesNoOutput) {
  disk.files["SUM\\Test01\\SUM.INP"] = "fail";
  disk.files["SUM\\Test02\\SUM.INP"] = "crash";
  EXPECT_EQ(RunWith({"SUM.PAS", "2", "1", ".ANS", ""}), kExitFailure);
  const Log expected = Concat(
      {kOpening,
       {"run fpc  SUM.PAS"},
       TestOpening("01", ".ANS"),
       {"start SUM", "out  - File Output\n",
        "err answergen: Test01 got no answer: SUM ended with status 3\n"},
       TestOpening("02", ".ANS"),
       {"start SUM", "out  - File Output\n",
        "err answergen: Test02 got no answer: SUM ended with status "
        "0xC0000005\n"},
       kCleanUp,
       {"err answergen: 2 of 2 tests got no answer: Test01, Test02\n"},
       kClose});
  EXPECT_EQ(Steps(log), expected);
  EXPECT_FALSE(disk.files.count("SUM.OUT"));
}

// -t limits processor time, with twice that and a second of wall-clock time
// as the backstop of one that sleeps; where the system tells no processor
// time, the wall clock is the limit, and the run says so. Each limit ends
// only its own test.
TEST_F(TestTest, TimeLimitEndsOnlyItsOwnTest) {
  const struct {
    bool told;
    std::string said;
  } cases[] = {
      {true,
       "answergen: Test01 got no answer: SUM ran past its CPU time limit of "
       "2.5 s\n"
       "answergen: Test03 got no answer: SUM ran past its wall-clock limit of "
       "6 s\n"
       "answergen: 2 of 4 tests got no answer: Test01, Test03\n"},
      {false,
       "answergen: this system tells no processor time of the programs it "
       "runs, so -t 2.5 limits each solution's wall-clock time\n"
       "answergen: Test01 got no answer: SUM ran past its wall-clock limit of "
       "2.5 s\n"
       "answergen: Test03 got no answer: SUM ran past its wall-clock limit of "
       "2.5 s\n"
       "answergen: Test04 got no answer: SUM ran past its wall-clock limit of "
       "2.5 s\n"
       "answergen: 3 of 4 tests got no answer: Test01, Test03, Test04\n"},
  };
  for (const auto& c : cases)
    for (const char* jobs : {"-j1", "-j2"}) {
      SCOPED_TRACE(std::string(jobs) + (c.told ? " told" : " not told"));
      Reset();
      set.processor_time_told = c.told;
      disk.files = {{"SUM\\Test01\\SUM.INP", "ok 1 never"},
                    {"SUM\\Test02\\SUM.INP", "ok 2 ticks 2"},
                    {"SUM\\Test03\\SUM.INP", "ok 3 ticks 9 sleeps"},
                    {"SUM\\Test04\\SUM.INP", "ok 4 ticks 4"}};
      EXPECT_EQ(
          RunWith({jobs, "--time-limit=2.5", "SUM.PAS", "4", "1", ".OUT", ""}),
          kExitFailure);
      EXPECT_FALSE(disk.files.count("SUM\\Test01\\SUM.OUT"));
      EXPECT_EQ(disk.files["SUM\\Test02\\SUM.OUT"], "2");
      EXPECT_FALSE(disk.files.count("SUM\\Test03\\SUM.OUT"));
      EXPECT_EQ(disk.files.count("SUM\\Test04\\SUM.OUT"), c.told ? 1u : 0u);
      EXPECT_EQ(Stream(log, "err "), c.said);
      EXPECT_FALSE(disk.files.count("SUM.OUT"));
    }
}

// A solution that fails while its disk is full says so.
TEST_F(TestTest, FailureOnAFullDiskSaysSo) {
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
TEST_F(TestTest, FoldersAreNeverDeletedByDel) {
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

// Under a memory limit a failure says the limit, and where the system or
// fpc's runtime tells that the limit was reached, it says so.
TEST_F(TestTest, MemoryLimitIsNamedInTheFailure) {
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

// A solution that waits out its wall-clock limit at the keyboard, using
// next to no processor time, is said to be maybe reading it; not one in a
// private folder, which has no keyboard, nor where there is no terminal,
// nor where the system tells no processor time.
TEST_F(TestTest, ASolutionAtItsLimitWithoutCpuMayBeReadingTheKeyboard) {
  const std::string hint =
      "; it used next to no CPU, as one that reads the keyboard does: a "
      "solution reads SUM.INP";
  const struct {
    bool keyboard, told;
  } cases[] = {{true, true}, {false, true}, {true, false}};
  for (const auto& c : cases) {
    Reset();
    console.input_terminal = c.keyboard;
    set.idle = true;
    set.processor_time_told = c.told;
    disk.files = {{"SUM\\Test01\\SUM.INP", "ok 1 never"}};
    EXPECT_EQ(RunWith({"-t", "2", "SUM.PAS", "1", "1", ".OUT", ""}),
              kExitFailure);
    EXPECT_EQ(Stream(log, "err ").find(hint) != std::string::npos,
              c.keyboard && c.told);
  }
}

// A check runs each test's solution and says, on standard output and in
// test order, how its output compares with the stored answer; every test
// that does not agree makes the run a failure. Nothing of the task is
// deleted, moved or written, and standard output is the same with tests
// at once.
TEST_F(TestTest, CheckSaysHowEachOutputComparesAndTouchesNoAnswer) {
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
            "Test04: ran past its CPU time limit of 2 s\n"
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
TEST_F(TestTest, CheckAgreesByWordsOrByBytes) {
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
TEST_F(TestTest, ALargeComparisonRunsBesideTheOtherTests) {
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

}  // namespace
