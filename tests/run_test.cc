#include "run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "words.h"

namespace {

using Log = std::vector<std::string>;

// An interpreter over a pretend folder: del, copy and move work on a map of
// names to contents, fpc makes P.exe for a source P.PAS, and the solution P
// does what its input P.INP says: "ok N" answers "N", "fail" writes a partial
// answer and ends with 3, "silent" writes nothing, "interrupt" and "terminate"
// ask the run to stop.
class FakeInterpreter : public CommandInterpreter {
 public:
  explicit FakeInterpreter(Log* log) : log_(log) {}

  int Run(const std::string& command) override {
    log_->push_back("run " + command);
    const std::vector<std::string> w = SplitWords(command);
    if (w[0] == "fpc") {
      const std::string& source = w.back();
      if (compile_makes_program)
        files[source.substr(0, source.size() - 4) + ".exe"] = "program";
      return compile_status;
    }
    if (w[0] == "del") {
      const bool gone = !undeletable.count(w[1]) && files.erase(w[1]);
      return gone || quiet_failures ? 0 : 1;
    }
    if (w[0] == "copy") {
      if (!files.count(w[1])) return 1;
      files[w[2]] = files[w[1]];
      return 0;
    }
    if (w[0] == "move") {
      if (!files.count(w[1]) || refuse_moves_to.count(w[2]))
        return quiet_failures ? 0 : 1;
      files[w[2]] = files[w[1]];
      files.erase(w[1]);
      return 0;
    }
    if (w.size() != 1) return 9009;
    const auto found = files.find(w[0] + ".INP");
    const std::string input = found == files.end() ? "" : found->second;
    std::string& output = files[w[0] + ".OUT"];
    if (input.rfind("ok ", 0) == 0) {
      output = input.substr(3);
      return 0;
    }
    if (input == "fail") {
      output = "partial";
      return 3;
    }
    if (input == "interrupt" || input == "terminate") {
      stop = input == "interrupt" ? StopRequest::kInterrupt
                                  : StopRequest::kTerminate;
      output = "partial";
      return 130;
    }
    files.erase(w[0] + ".OUT");
    return 0;  // "silent"
  }

  bool FileExists(const std::string& name) override {
    return files.count(name) > 0;
  }

  StopRequest Stop() const override { return stop; }

  std::map<std::string, std::string> files;
  std::set<std::string> refuse_moves_to;
  std::set<std::string> undeletable;
  bool quiet_failures = false;  // del and move fail with status 0
  int compile_status = 0;
  bool compile_makes_program = true;
  StopRequest stop = StopRequest::kNone;

 private:
  Log* log_;
};

class FakeConsole : public Console {
 public:
  FakeConsole(Log* log, FakeInterpreter* sh) : log_(log), sh_(sh) {}
  void Write(const std::string& text) override {
    log_->push_back("out " + text);
  }
  void WriteError(const std::string& text) override {
    log_->push_back("err " + text);
  }
  bool OutputIntact() const override { return intact; }
  void WaitForKey() override {
    log_->push_back("key");
    if (interrupt_wait) sh_->stop = StopRequest::kInterrupt;
  }
  bool interrupt_wait = false;
  bool intact = true;

 private:
  Log* log_;
  FakeInterpreter* sh_;
};

struct RunTest : ::testing::Test {
  ExitStatus RunWith(std::vector<std::string> args) {
    return RunCommandLine(args, sh, console);
  }
  Log log;
  FakeInterpreter sh{&log};
  FakeConsole console{&log, &sh};
};

Log Concat(std::initializer_list<Log> parts) {
  Log all;
  for (const Log& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The start of test NN of SUM: its heading, the old answer deleted, its input
// fetched.
Log TestOpening(const std::string& nn, const std::string& suffix = ".OUT") {
  return {"out \nThuc hien Test" + nn + ":\n - Delete file cu! ",
          "run del SUM\\Test" + nn + "\\SUM" + suffix, "out \n - File Input\n",
          "run copy SUM\\Test" + nn + "\\SUM.INP SUM.INP"};
}

// The commands and messages of one test that gets its answer.
Log AnsweredTest(const std::string& nn) {
  return Concat({TestOpening(nn),
                 {"run SUM", "out  - File Output\n",
                  "run move SUM.OUT SUM\\Test" + nn + "\\SUM.OUT"}});
}

const Log kCleanUp = {"run del SUM.exe", "run del SUM.o", "run del SUM.INP"};
const Log kClose = {"out \nChuong trinh da hoan thanh. An Enter de tiep tuc...",
                    "key"};

TEST_F(RunTest, EmptyRangeCompilesCleansUpAndWaits) {
  for (const char* count : {"0", "-4"}) {
    log.clear();
    EXPECT_EQ(RunWith({"SUM.PAS", count, "1", ".OUT", ""}), kExitSuccess);
    EXPECT_EQ(log, Concat({{"run fpc  SUM.PAS"}, kCleanUp, kClose}));
  }
}

TEST_F(RunTest, TestsEightToTenGetTheirAnswers) {
  for (const char* nn : {"08", "09", "10"}) {
    sh.files["SUM\\Test" + std::string(nn) + "\\SUM.INP"] =
        std::string("ok ") + nn;
    sh.files["SUM\\Test" + std::string(nn) + "\\SUM.OUT"] = "old";
  }
  EXPECT_EQ(RunWith({"SUM.PAS", "3", "8", ".OUT", "-O2"}), kExitSuccess);
  EXPECT_EQ(log, Concat({{"run fpc -O2 SUM.PAS"},
                         AnsweredTest("08"),
                         AnsweredTest("09"),
                         AnsweredTest("10"),
                         kCleanUp,
                         kClose}));
  EXPECT_EQ(sh.files["SUM\\Test08\\SUM.OUT"], "08");
  EXPECT_EQ(sh.files["SUM\\Test10\\SUM.OUT"], "10");
}

TEST_F(RunTest, NegativeFirstNumberKeepsItsSign) {
  sh.files["SUM\\Test-1\\SUM.INP"] = "ok a";
  sh.files["SUM\\Test00\\SUM.INP"] = "ok b";
  EXPECT_EQ(RunWith({"SUM.PAS", "2", "-1", ".OUT", ""}), kExitSuccess);
  EXPECT_EQ(log, Concat({{"run fpc  SUM.PAS"},
                         AnsweredTest("-1"),
                         AnsweredTest("00"),
                         kCleanUp,
                         kClose}));
}

TEST_F(RunTest, NamesWithBlanksAndOperatorsStayOneWord) {
  sh.files["MY & SUM\\Test01\\MY & SUM.INP"] = "ok 5";
  EXPECT_EQ(RunWith({"MY & SUM.PAS", "1", "1", ".A B", "-O2 -Sd"}),
            kExitSuccess);
  const Log expected = {
      "run fpc -O2 -Sd \"MY & SUM.PAS\"",
      "out \nThuc hien Test01:\n - Delete file cu! ",
      "run del \"MY & SUM\\Test01\\MY & SUM.A B\"",
      "out \n - File Input\n",
      "run copy \"MY & SUM\\Test01\\MY & SUM.INP\" \"MY & SUM.INP\"",
      "run \"MY & SUM\"",
      "out  - File Output\n",
      "run move \"MY & SUM.OUT\" \"MY & SUM\\Test01\\MY & SUM.A B\"",
      "run del \"MY & SUM.exe\"",
      "run del \"MY & SUM.o\"",
      "run del \"MY & SUM.INP\"",
      kClose[0],
      kClose[1]};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(sh.files["MY & SUM\\Test01\\MY & SUM.A B"], "5");
}

TEST_F(RunTest, FailedCompileTouchesNoTest) {
  for (bool makes_program : {false, true}) {
    log.clear();
    sh.files = {{"SUM\\Test01\\SUM.INP", "ok 1"},
                {"SUM\\Test01\\SUM.OUT", "old"}};
    sh.compile_status = makes_program ? 1 : 0;
    sh.compile_makes_program = makes_program;
    EXPECT_EQ(RunWith({"SUM.PAS", "1", "1", ".OUT", ""}), kExitFailure);
    const std::string why = makes_program
                                ? "err answergen: the compile failed (status "
                                  "1); no test was touched\n"
                                : "err answergen: the compile made no "
                                  "SUM.exe; no test was touched\n";
    EXPECT_EQ(log, Concat({{"run fpc  SUM.PAS", why}, kCleanUp, kClose}));
    EXPECT_EQ(sh.files["SUM\\Test01\\SUM.OUT"], "old");
  }
}

TEST_F(RunTest, MissingInputStartsNoSolution) {
  sh.files["SUM\\Test01\\SUM.INP"] = "ok 1";
  sh.files["SUM\\Test03\\SUM.INP"] = "ok 3";
  EXPECT_EQ(RunWith({"SUM.PAS", "3", "1", ".OUT", ""}), kExitFailure);
  const Log second = Concat(
      {TestOpening("02"),
       {"err answergen: Test02 got no answer: its input SUM\\Test02\\SUM.INP "
        "could not be copied\n",
        "out  - File Output\n"}});
  EXPECT_EQ(log, Concat({{"run fpc  SUM.PAS"},
                         AnsweredTest("01"),
                         second,
                         AnsweredTest("03"),
                         kCleanUp,
                         {"err answergen: 1 of 3 tests got no answer\n"},
                         kClose}));
  EXPECT_FALSE(sh.files.count("SUM\\Test02\\SUM.OUT"));
}

TEST_F(RunTest, StaleOutputNeverBecomesAnAnswer) {
  // One left before the run, and one that a failed store left behind.
  sh.files["SUM.OUT"] = "stale";
  sh.files["SUM\\Test01\\SUM.INP"] = "silent";
  sh.files["SUM\\Test02\\SUM.INP"] = "ok 2";
  sh.files["SUM\\Test03\\SUM.INP"] = "silent";
  sh.refuse_moves_to = {"SUM\\Test02\\SUM.OUT"};
  EXPECT_EQ(RunWith({"SUM.PAS", "3", "1", ".OUT", ""}), kExitFailure);
  const Log expected = Concat(
      {{"run fpc  SUM.PAS"},
       TestOpening("01"),
       {"run del SUM.OUT", "run SUM", "out  - File Output\n",
        "err answergen: Test01 got no answer: SUM wrote no SUM.OUT\n"},
       TestOpening("02"),
       {"run SUM", "out  - File Output\n",
        "run move SUM.OUT SUM\\Test02\\SUM.OUT",
        "err answergen: Test02 got no answer: SUM.OUT could not be moved to "
        "SUM\\Test02\\SUM.OUT\n"},
       TestOpening("03"),
       {"run del SUM.OUT", "run SUM", "out  - File Output\n",
        "err answergen: Test03 got no answer: SUM wrote no SUM.OUT\n",
        "run del SUM.exe", "run del SUM.o", "run del SUM.INP",
        "err answergen: 3 of 3 tests got no answer\n", kClose[0], kClose[1]}});
  EXPECT_EQ(log, expected);
  EXPECT_FALSE(sh.files.count("SUM\\Test01\\SUM.OUT"));
  EXPECT_FALSE(sh.files.count("SUM\\Test03\\SUM.OUT"));
  EXPECT_FALSE(sh.files.count("SUM.OUT"));
}

TEST_F(RunTest, FailuresThatTheStatusHidesAreSeenInTheFiles) {
  sh.quiet_failures = true;
  sh.files["SUM.OUT"] = "stale";
  sh.undeletable = {"SUM.OUT"};
  sh.files["SUM\\Test01\\SUM.INP"] = "ok 1";
  EXPECT_EQ(RunWith({"SUM.PAS", "1", "1", ".OUT", ""}), kExitFailure);
  EXPECT_EQ(std::count(log.begin(), log.end(), "run SUM"), 0);
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "err answergen: Test01 got no answer: the old SUM.OUT "
                      "could not be deleted\n"),
            log.end());

  log.clear();
  sh.undeletable.clear();
  sh.refuse_moves_to = {"SUM\\Test01\\SUM.OUT"};
  EXPECT_EQ(RunWith({"SUM.PAS", "1", "1", ".OUT", ""}), kExitFailure);
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "err answergen: Test01 got no answer: SUM.OUT could not "
                      "be moved to SUM\\Test01\\SUM.OUT\n"),
            log.end());
  EXPECT_FALSE(sh.files.count("SUM\\Test01\\SUM.OUT"));
}

TEST_F(RunTest, FailedSolutionStoresNothingAndLeavesNoOutput) {
  sh.files["SUM\\Test01\\SUM.INP"] = "fail";
  EXPECT_EQ(RunWith({"SUM.PAS", "1", "1", ".ANS", ""}), kExitFailure);
  const Log expected = Concat(
      {{"run fpc  SUM.PAS"},
       TestOpening("01", ".ANS"),
       {"run SUM", "out  - File Output\n",
        "err answergen: Test01 got no answer: SUM ended with status 3\n",
        "run del SUM.OUT", kCleanUp[0], kCleanUp[1], kCleanUp[2],
        "err answergen: 1 of 1 tests got no answer\n", kClose[0], kClose[1]}});
  EXPECT_EQ(log, expected);
  EXPECT_FALSE(sh.files.count("SUM.OUT"));
}

TEST_F(RunTest, StopDuringATestCleansUpWithoutWaiting) {
  for (const char* how : {"interrupt", "terminate"}) {
    log.clear();
    sh.stop = StopRequest::kNone;
    sh.files = {{"SUM\\Test01\\SUM.INP", how},
                {"SUM\\Test02\\SUM.INP", "ok 2"}};
    const ExitStatus want =
        std::string(how) == "interrupt" ? kExitInterrupted : kExitTerminated;
    EXPECT_EQ(RunWith({"SUM.PAS", "2", "1", ".OUT", ""}), want);
    const Log expected = Concat(
        {{"run fpc  SUM.PAS"},
         TestOpening("01"),
         {"run SUM", kCleanUp[0], kCleanUp[1], kCleanUp[2], "run del SUM.OUT",
          "err \nanswergen: stopped; the working files are removed\n"}});
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(sh.files.count("SUM\\Test01\\SUM.OUT"));
  }
}

TEST_F(RunTest, StopDuringTheWaitEndsWithItsStatus) {
  console.interrupt_wait = true;
  EXPECT_EQ(RunWith({"SUM.PAS", "0", "1", ".OUT", ""}), kExitInterrupted);
  EXPECT_EQ(log.back(),
            "err \nanswergen: stopped; the working files are removed\n");
}

TEST_F(RunTest, LostTranscriptIsAFailure) {
  console.intact = false;
  sh.files["SUM\\Test01\\SUM.INP"] = "ok 1";
  EXPECT_EQ(RunWith({"SUM.PAS", "1", "1", ".OUT", ""}), kExitFailure);
  EXPECT_EQ(sh.files["SUM\\Test01\\SUM.OUT"], "1");
  const Log tail = {
      kClose[0],
      "err \nanswergen: standard output could not be written; the transcript "
      "is incomplete\n",
      kClose[1]};
  EXPECT_EQ(Log(log.end() - 3, log.end()), tail);
}

TEST_F(RunTest, BadArgumentsRunNothing) {
  EXPECT_EQ(RunWith({"SUM.PAS", "x", "1", ".OUT", ""}), kExitUsage);
  EXPECT_EQ(log, (Log{"err answergen: COUNT \"x\" does not begin with a whole "
                      "number\nusage: answergen SOURCE COUNT FIRST "
                      "ANSWER_SUFFIX COMPILER_OPTIONS\n"}));
}

TEST_F(RunTest, HelpAndVersionGoToStandardOutput) {
  EXPECT_EQ(RunWith({"--help"}), kExitSuccess);
  EXPECT_EQ(RunWith({"--version"}), kExitSuccess);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].rfind("out usage: answergen SOURCE", 0), 0u);
  EXPECT_EQ(log[1], "out answergen " ANSWERGEN_VERSION "\n");
}

}  // namespace
