// answergen end to end: the built tool, the real fpc, a task in a temporary
// folder.
#include <sstream>

#include "task_fixture.h"

namespace {

using EndToEnd = TaskFolder;

std::string Transcript(int first, int last, bool solved = true) {
  std::string text;
  for (int n = first; n <= last; ++n) {
    text += "\nThuc hien Test" + std::string(n < 10 ? "0" : "") +
            std::to_string(n) + ":\n - Delete file cu! \n - File Input\n" +
            (solved ? "solving\n" : "") + " - File Output\n";
  }
  return text + "\nChuong trinh da hoan thanh. An Enter de tiep tuc...";
}

TEST_F(EndToEnd, StoresTheAnswersInOrderAndCleansUp) {
  MakeTask({"1 2\n", "3 4\n", "5 6\n"});
  Write("SUM/Test02/SUM.OUT", "old\n");
  const Result r = Run({"SUM.PAS", "3", "1", ".OUT", kQuiet});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Transcript(1, 3));
  EXPECT_EQ(Read("SUM/Test01/SUM.OUT"), "3\n");
  EXPECT_EQ(Read("SUM/Test02/SUM.OUT"), "7\n");
  EXPECT_EQ(Read("SUM/Test03/SUM.OUT"), "11\n");
  EXPECT_EQ(Read("SUM/Test01/SUM.INP"), "1 2\n");
  EXPECT_EQ(WorkingFolder(), (std::vector<std::string>{"SUM", "SUM.PAS"}));
  EXPECT_EQ(r.err, "");  // a first run over new tests has nothing to say
}

TEST_F(EndToEnd, LeavesTestsOutsideTheRangeAlone) {
  MakeTask({"1 1\n", "2 2\n", "3 3\n", "4 4\n"});
  Write("SUM/Test01/SUM.ANS", "one\n");
  Write("SUM/Test04/SUM.ANS", "four\n");
  const Result r = Run({"SUM.PAS", "2", "2", ".ANS", kQuiet});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Transcript(2, 3));
  EXPECT_EQ(Read("SUM/Test01/SUM.ANS"), "one\n");
  EXPECT_EQ(Read("SUM/Test02/SUM.ANS"), "4\n");
  EXPECT_EQ(Read("SUM/Test03/SUM.ANS"), "6\n");
  EXPECT_EQ(Read("SUM/Test04/SUM.ANS"), "four\n");
}

TEST_F(EndToEnd, EmptyRangeCompilesAndCleansUp) {
  MakeTask({"1 1\n"});
  const Result r = Run({"SUM.PAS", "0", "1", ".OUT", kQuiet});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Transcript(1, 0));
  EXPECT_FALSE(Exists("SUM/Test01/SUM.OUT"));
  EXPECT_EQ(WorkingFolder(), (std::vector<std::string>{"SUM", "SUM.PAS"}));
}

TEST_F(EndToEnd, TestsWithoutAnAnswerAreReportedAndGetNone) {
  // 1 fine, 2 no input, 3 fails, 4 is killed, 5 writes nothing while a
  // stale SUM.OUT waits in the working folder, 6 fine.
  MakeTask({"1 2\n", "", "-1 0\n", "-2 0\n", "-3 0\n", "6 6\n"});
  for (const char* nn : {"01", "02", "03", "04", "05", "06"})
    Write("SUM/Test" + std::string(nn) + "/SUM.OUT", "old\n");
  Write("SUM.OUT", "stale\n");
  const Result r = Run({"SUM.PAS", "6", "1", ".OUT", kQuiet});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Read("SUM/Test01/SUM.OUT"), "3\n");
  EXPECT_EQ(Read("SUM/Test06/SUM.OUT"), "12\n");
  for (const char* nn : {"02", "03", "04", "05"}) {
    EXPECT_FALSE(Exists("SUM/Test" + std::string(nn) + "/SUM.OUT")) << nn;
    EXPECT_NE(
        r.err.find("answergen: Test" + std::string(nn) + " got no answer"),
        std::string::npos)
        << r.err;
  }
  EXPECT_NE(
      r.err.find(
          "answergen: 4 of 6 tests got no answer: Test02, Test03, Test04, "
          "Test05\n"),
      std::string::npos);
  EXPECT_EQ(WorkingFolder(), (std::vector<std::string>{"SUM", "SUM.PAS"}));
  // Standard output keeps the transcript's shape.
  EXPECT_NE(r.out.find("\nThuc hien Test02:\n - Delete file cu! \n - File "
                       "Input\n - File Output\n\nThuc hien Test03:"),
            std::string::npos)
      << r.out;
}

TEST_F(EndToEnd, FailedCompileKeepsEveryAnswer) {
  MakeTask({"1 2\n", "3 4\n"});
  // A program from before must not answer for a source that does not build.
  ASSERT_EQ(std::system(("cd '" + dir_.string() +
                         "' && fpc -v0 -l- -oSUM.exe SUM.PAS >/dev/null")
                            .c_str()),
            0);
  ASSERT_TRUE(Exists("SUM.exe"));
  Write("SUM.PAS", "begin this is not pascal end.\n");
  Write("SUM/Test01/SUM.OUT", "old\n");
  const Result r = Run({"SUM.PAS", "2", "1", ".OUT", kQuiet});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("answergen: the compile failed"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.out.find("Thuc hien"), std::string::npos);
  EXPECT_NE(r.out.find("Chuong trinh da hoan thanh."), std::string::npos);
  EXPECT_EQ(Read("SUM/Test01/SUM.OUT"), "old\n");
  EXPECT_FALSE(Exists("SUM/Test02/SUM.OUT"));
  EXPECT_FALSE(Exists("SUM.exe"));
  EXPECT_FALSE(Exists("SUM.o"));
}

TEST_F(EndToEnd, NamesWithBlanksWork) {
  MakeTask({"2 3\n", "4 5\n"}, "MY SUM");
  for (const char* jobs : {"-j1", "-j2"}) {
    SCOPED_TRACE(jobs);
    const Result r = Run({jobs, "MY SUM.PAS", "2", "1", ".O K", kQuiet});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Read("MY SUM/Test01/MY SUM.O K"), "5\n");
    EXPECT_EQ(Read("MY SUM/Test02/MY SUM.O K"), "9\n");
    EXPECT_EQ(WorkingFolder(),
              (std::vector<std::string>{"MY SUM", "MY SUM.PAS"}));
  }
}

TEST_F(EndToEnd, TaskFolderMadeOnWindowsInOtherCaseWorks) {
  Write("SUM.PAS", Solution("SUM"));
  Write("sum/test01/sum.inp", "4 4\n");
  // Old answers in two other cases: on Windows both are the answer file.
  Write("sum/test01/sum.out", "old\n");
  Write("sum/test01/Sum.Out", "old\n");
  const Result r = Run({"SUM.PAS", "1", "1", ".OUT", kQuiet});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Read("sum/test01/SUM.OUT"), "8\n");
  EXPECT_EQ(Entries(dir_ / "sum/test01"),
            (std::vector<std::string>{"SUM.OUT", "sum.inp"}));
}

// SOURCE typed in another case than the file's names the answers as the
// file does, whatever the case of the task folder.
TEST_F(EndToEnd, SourceTypedInAnotherCaseNamesTheAnswersAsItsFile) {
  Write("ADD.PAS", Solution("ADD"));
  Write("Add/Test01/ADD.INP", "2 2\n");
  const Result r = Run({"add.pas", "1", "1", ".OUT", kQuiet});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Entries(dir_ / "Add/Test01"),
            (std::vector<std::string>{"ADD.INP", "ADD.OUT"}));
  EXPECT_EQ(Read("Add/Test01/ADD.OUT"), "4\n");
  EXPECT_EQ(WorkingFolder(), (std::vector<std::string>{"ADD.PAS", "Add"}));
}

// A solution written on Windows opens its files in whatever case its author
// typed; names outside ASCII are matched ignoring case as well.
// Names in another case than the source's, as made on Windows, also in
// the private folders of tests at once.
TEST_F(EndToEnd, WindowsMadeTasksWork) {
  Write("sum.pas",
        "var f, g: text; a, b: longint;\n"
        "begin\n"
        "  assign(f, 'sum.inp'); reset(f); read(f, a, b); close(f);\n"
        "  assign(g, 'sum.out'); rewrite(g); writeln(g, a + b); close(g);\n"
        "end.\n");
  Write("SUM/TEST01/SUM.INP", "4 5\n");
  Write("SUM/TEST02/SUM.INP", "1 5\n");
  Write("T\u1ed4NG.PAS", Solution("T\u1ed4NG"));
  Write("t\u1ed5ng/test01/t\u1ed5ng.inp", "20 22\n");
  Write("t\u1ed5ng/test02/t\u1ed5ng.inp", "1 1\n");
  for (const char* jobs : {"-j1", "-j2"}) {
    SCOPED_TRACE(jobs);
    Result r = Run({jobs, "sum.pas", "2", "1", ".out", kQuiet});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Read("SUM/TEST01/sum.out"), "9\n");
    EXPECT_EQ(Read("SUM/TEST02/sum.out"), "6\n");

    r = Run({jobs, "T\u1ed4NG.PAS", "2", "1", ".OUT", kQuiet});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Read("t\u1ed5ng/test01/T\u1ed4NG.OUT"), "42\n");
    EXPECT_EQ(Read("t\u1ed5ng/test02/T\u1ed4NG.OUT"), "2\n");
    EXPECT_EQ(WorkingFolder(),
              (std::vector<std::string>{"SUM", "T\u1ed4NG.PAS", "sum.pas",
                                        "t\u1ed5ng"}));
  }
}

// A task named after a command of the interpreter still runs its solution.
TEST_F(EndToEnd, TaskNamedAfterACommandRunsItsSolution) {
  for (const char* problem : {"COPY", "del"}) {
    MakeTask({"1 2\n"}, problem);
    const Result r =
        Run({std::string(problem) + ".PAS", "1", "1", ".OUT", kQuiet});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Read(std::string(problem) + "/Test01/" + problem + ".OUT"),
              "3\n");
  }
}

TEST_F(EndToEnd, HelpThatCannotBeWrittenIsAFailure) {
  Launch full;
  full.output = Output::kFull;
  EXPECT_EQ(Run({"--help"}, full).status, 1);
  EXPECT_EQ(Run({"--version"}, full).status, 1);
}

TEST_F(EndToEnd, BadArgumentsTouchNothing) {
  MakeTask({"1 2\n"});
  const Result r = Run({"SUM.PAS", "ten", "1", ".OUT", kQuiet});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(
      r.err,
      "answergen: COUNT \"ten\" does not begin with a whole number\n"
      "usage: answergen SOURCE COUNT FIRST ANSWER_SUFFIX "
      "COMPILER_OPTIONS\n"
      "options, before SOURCE or after COMPILER_OPTIONS: -j N, -t "
      "SECONDS, -m MIB, --task NAME, --times, --check, --exact, --changed "
      "(see --help)\n");
  EXPECT_EQ(WorkingFolder(), (std::vector<std::string>{"SUM", "SUM.PAS"}));
  EXPECT_EQ(Run({"--help"}).status, 0);
  // A dotless i is I to the lookup: this suffix names each test's input.
  Write("SUM/Test02/SUM.INP", "3 4\n");
  const Result dotless = Run({"SUM.PAS", "2", "1", ".\u0131np", kQuiet});
  EXPECT_EQ(dotless.status, 2);
  EXPECT_NE(dotless.err.find("would replace each test's input"),
            std::string::npos)
      << dotless.err;
  EXPECT_EQ(Read("SUM/Test01/SUM.INP"), "1 2\n");
  EXPECT_EQ(Read("SUM/Test02/SUM.INP"), "3 4\n");
}

// Tests that end out of order give, at -j 4, the answers, and the bytes on
// each stream, of a run of one test at a time.
TEST_F(EndToEnd, TestsAtOnceGiveTheRunOfOneAtATime) {
  std::vector<std::string> inputs;
  for (int k = 1; k <= 24; ++k) inputs.push_back("-9 " + std::to_string(k));
  inputs[9] = "-1 0\n";  // one fails in the middle
  MakeTask(inputs);
  Result runs[2];
  std::map<int, std::string> answers[2];
  for (int parallel = 0; parallel < 2; ++parallel) {
    std::vector<std::string> args = {"SUM.PAS", "24", "1", ".OUT", kQuiet};
    if (parallel) args = {"-j", "4", "SUM.PAS", "24", "1", ".OUT", kQuiet};
    runs[parallel] = Run(args);
    EXPECT_EQ(runs[parallel].status, 1) << runs[parallel].err;
    for (int k = 1; k <= 24; ++k)
      if (Exists("SUM/" + TestName(k) + "/SUM.OUT")) {
        answers[parallel][k] = Read("SUM/" + TestName(k) + "/SUM.OUT");
        fs::remove(dir_ / "SUM" / TestName(k) / "SUM.OUT");
      }
    EXPECT_EQ(WorkingFolder(), (std::vector<std::string>{"SUM", "SUM.PAS"}));
  }
  EXPECT_EQ(runs[1].out, runs[0].out);
  EXPECT_EQ(runs[1].err, runs[0].err);
  EXPECT_EQ(answers[1], answers[0]);
  EXPECT_EQ(answers[1].size(), 23u);
  EXPECT_EQ(answers[1][24], "24\n");
  EXPECT_NE(runs[1].out.find("Test24:\n - Delete file cu! \n - File "
                             "Input\nsolving\n24\n - File Output\n"),
            std::string::npos)
      << runs[1].out;
}

// A solution that never ends, sleeping, is ended at the backstop of -t 0.5
// (twice that and a second of wall time), with and without -j; the run goes
// on.
TEST_F(EndToEnd, TimeLimitEndsASolutionThatNeverEnds) {
  for (const char* jobs : {"-j1", "-j3"}) {
    SCOPED_TRACE(jobs);
    MakeTask({"1 2\n", "-4 0\n", "5 6\n"});
    Write("SUM/Test02/SUM.OUT", "old\n");
    const Result r =
        Run({jobs, "-t", "0.5", "SUM.PAS", "3", "1", ".OUT", kQuiet});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("answergen: Test02 got no answer: SUM ran past its "
                         "wall-clock limit of 2 s\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(Read("SUM/Test01/SUM.OUT"), "3\n");
    EXPECT_FALSE(Exists("SUM/Test02/SUM.OUT"));
    EXPECT_EQ(Read("SUM/Test03/SUM.OUT"), "11\n");
    fs::remove(dir_ / "started");  // the sequential run's solution made it
    EXPECT_EQ(WorkingFolder(), (std::vector<std::string>{"SUM", "SUM.PAS"}));
    EXPECT_EQ(ProcessesInside(), std::vector<pid_t>());
  }
}

// Among thousands of tests that end at once, sixteen at a time, one that
// sleeps past its backstop is ended at it and gets no answer, though the
// others keep ending all the time it runs; none of them is taken for late.
TEST_F(EndToEnd, LimitHoldsAmongThousandsOfTests) {
  std::vector<std::string> inputs(6000, "1 2\n");
  inputs[9] = "-7 3000\n";
  MakeTask(inputs);
  const Result r =
      Run({"-j", "16", "-t", "0.5", "SUM.PAS", "6000", "1", ".OUT", kQuiet});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(
      r.err,
      "answergen: Test10 got no answer: SUM ran past its wall-clock limit "
      "of 2 s\n"
      "answergen: 1 of 6000 tests got no answer: Test10\n");
  EXPECT_FALSE(Exists("SUM/Test10/SUM.OUT"));
  for (int k : {1, 9, 11, 6000})
    EXPECT_EQ(Read("SUM/" + TestName(k) + "/SUM.OUT"), "3\n") << k;
  EXPECT_EQ(WorkingFolder(), (std::vector<std::string>{"SUM", "SUM.PAS"}));
}

// Solutions that end at once, four at a time under a limit, all answer.
TEST_F(EndToEnd, InstantSolutionsUnderALimitAreNeverLate) {
  std::vector<std::string> inputs;
  for (int k = 1; k <= 40; ++k) inputs.push_back(std::to_string(k) + " 1\n");
  MakeTask(inputs);
  const Result r =
      Run({"-j", "4", "-t", "0.5", "SUM.PAS", "40", "1", ".OUT", kQuiet});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  for (int k = 1; k <= 40; ++k)
    EXPECT_EQ(Read("SUM/" + TestName(k) + "/SUM.OUT"),
              std::to_string(k + 1) + "\n");
}

TEST_F(EndToEnd, TimesShowARowForEachTestAndHowItEnded) {
  MakeTask({"-7 300\n", "", "1 1\n"});
  const Result r = Run({"SUM.PAS", "3", "1", ".OUT", kQuiet, "--times"});
  EXPECT_EQ(r.status, 1);
  fs::remove(dir_ / "started");
  // A heading, a row each for Test01 and Test03 with their times, one for
  // Test02 without, and the slowest.
  const std::size_t at = r.err.find("\ntest ");
  ASSERT_NE(at, std::string::npos) << r.err;
  std::istringstream rows(r.err.substr(at + 1));
  std::string line;
  std::getline(rows, line);
  double wall[2], cpu, memory;
  for (int i = 0; i < 2; ++i) {
    std::string folder, ended;
    ASSERT_TRUE(std::getline(rows, line));
    if (i == 1) {
      EXPECT_EQ(line,
                "Test02                -         -           -  no input");
      ASSERT_TRUE(std::getline(rows, line));
    }
    std::istringstream row(line);
    ASSERT_TRUE(row >> folder >> wall[i] >> cpu >> memory >> ended) << line;
    EXPECT_EQ(folder, i == 0 ? "Test01" : "Test03");
    EXPECT_EQ(ended, "ok");
    EXPECT_GE(wall[i], cpu) << line;
    EXPECT_GT(memory, 0) << line;
  }
  EXPECT_GE(wall[0], 0.3);
  ASSERT_TRUE(std::getline(rows, line));
  EXPECT_EQ(line.rfind("slowest: Test01, ", 0), 0u) << line;
  ASSERT_TRUE(std::getline(rows, line));
  EXPECT_EQ(line, "answergen: 1 of 3 tests got no answer: Test02");
}

}  // namespace
