// --changed: which tests run again, and what the record keeps.
#include <gtest/gtest.h>

#include "fakes.h"

namespace {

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
                            "--changed SUM.PAS 2 2 .OUT \"\"\n"),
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
  // Nor does one whose output, digested, could not be stored.
  disk.unreadable.clear();
  disk.files["SUM\\Test01\\SUM.INP"] = "ok 11";
  set.refuse_moves_to = {"SUM\\Test01\\SUM.OUT"};
  EXPECT_EQ(Run(), kExitFailure);
  EXPECT_EQ(disk.files["SUM\\.answergen-answers"].find("Test01"),
            std::string::npos);
  log.clear();
  set.compile_status = 1;
  EXPECT_EQ(RunWith({"--changed", "SUM.PAS", "0", "1", ".OUT", ""}),
            kExitFailure);
  EXPECT_TRUE(Compiled(log));
}

}  // namespace
