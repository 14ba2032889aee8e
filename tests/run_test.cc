// The steps of a run in their order: the locks, the refusals before
// anything is touched, the compile, each test, the clean-up, the closing
// message and the wait; and how a stop ends it.
#include <gtest/gtest.h>

#include "fakes.h"

namespace {

// A COUNT of 0 or below is no error: the compile, the clean-up and the closing wait still happen,
// with no test between them.
TEST_F(RunTest, EmptyRangeCompilesCleansUpAndWaits) {
  for (const char* count : {"0", "-4"}) {
    log.clear();
    EXPECT_EQ(RunWith({"SUM.PAS", count, "1", ".OUT", ""}), kExitSuccess);
    // The two blanks in the compile command stand on either side of the options, which are empty
    // here.
    EXPECT_EQ(Steps(log),
              Concat({kOpening, {"run fpc  SUM.PAS"}, kCleanUp, kClose}));
  }
}

// FIRST 8 and COUNT 3 give 8 to 8 + 3 - 1 = 10, so the range crosses from padded numbers to one
// that needs no zero.
TEST_F(RunTest, TestsEightToTenGetTheirAnswers) {
  for (const char* nn : {"08", "09", "10"}) {
    // The input's text tells the fake program what to do: after "ok 08" it answers 08.
    disk.files["SUM\\Test" + std::string(nn) + "\\SUM.INP"] =
        std::string("ok ") + nn;
    // An old answer lies in each folder, so the checks at the end show that it was replaced and
    // not merely found.
    disk.files["SUM\\Test" + std::string(nn) + "\\SUM.OUT"] = "old";
  }
  EXPECT_EQ(RunWith({"SUM.PAS", "3", "8", ".OUT", "-O2"}), kExitSuccess);
  EXPECT_EQ(Steps(log), Concat({kOpening,
                                {"run fpc -O2 SUM.PAS"},
                                AnsweredTest("08"),
                                AnsweredTest("09"),
                                AnsweredTest("10"),
                                kCleanUp,
                                kClose}));
  EXPECT_EQ(disk.files["SUM\\Test08\\SUM.OUT"], "08");
  EXPECT_EQ(disk.files["SUM\\Test10\\SUM.OUT"], "10");
}

// The sign counts as one of the two characters: -1 names Test-1, and the next number, 0, names
// Test00.
TEST_F(RunTest, NegativeFirstNumberKeepsItsSign) {
  disk.files["SUM\\Test-1\\SUM.INP"] = "ok a";
  disk.files["SUM\\Test00\\SUM.INP"] = "ok b";
  EXPECT_EQ(RunWith({"SUM.PAS", "2", "-1", ".OUT", ""}), kExitSuccess);
  EXPECT_EQ(Steps(log), Concat({kOpening,
                                {"run fpc  SUM.PAS"},
                                AnsweredTest("-1"),
                                AnsweredTest("00"),
                                kCleanUp,
                                kClose}));
}

// The source's name holds a blank and an &, and the suffix a blank, so every command that names a
// file must quote it. The options go in unquoted, because they are words of their own.
TEST_F(RunTest, NamesWithBlanksAndOperatorsStayOneWord) {
  disk.files["MY & SUM\\Test01\\MY & SUM.INP"] = "ok 5";
  EXPECT_EQ(RunWith({"MY & SUM.PAS", "1", "1", ".A B", "-O2 -Sd"}),
            kExitSuccess);
  // The whole order is spelled out: lock, compile, then del, copy, start and move for the test,
  // then the clean-up. No del follows for MY & SUM.OUT, since the move has already taken it out of
  // the working folder. The start entry gives a program's name and not a command text, so it has
  // no quotes.
  const Log expected = {
      "lock MY & SUM",
      "run fpc -O2 -Sd \"MY & SUM.PAS\"",
      "out \nThuc hien Test01:\n - Delete file cu! ",
      "run del \"MY & SUM\\Test01\\MY & SUM.A B\"",
      "out \n - File Input\n",
      "run copy \"MY & SUM\\Test01\\MY & SUM.INP\" \"MY & SUM.INP\"",
      "start MY & SUM",
      "out  - File Output\n",
      "run move \"MY & SUM.OUT\" \"MY & SUM\\Test01\\MY & SUM.A B\"",
      "run del \"MY & SUM.exe\"",
      "run del \"MY & SUM.o\"",
      "run del \"MY & SUM.INP\"",
      kClose[0],
      kClose[1]};
  EXPECT_EQ(Steps(log), expected);
  EXPECT_EQ(disk.files["MY & SUM\\Test01\\MY & SUM.A B"], "5");
}

// Where the interpreter finds no fpc, the line says so.
TEST_F(RunTest, FailedCompileTouchesNoTest) {
  // The two ways to fail are kept apart, each with and without a hint. A hint that is not empty
  // goes between the cause and the closing words.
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
    // Setting the whole map again gives each case its old answer and drops whatever the case
    // before left behind.
    disk.files = {{"SUM\\Test01\\SUM.INP", "ok 1"},
                  {"SUM\\Test01\\SUM.OUT", "old"}};
    // With makes_program the compile leaves a SUM.exe but ends with 1, so the status alone must
    // fail the run. Without it the status is 0, and only the missing SUM.exe gives the failure
    // away.
    set.compile_status = c.makes_program ? 1 : 0;
    set.compile_makes_program = c.makes_program;
    set.hints = {{"fpc", c.hint}};
    EXPECT_EQ(RunWith({"SUM.PAS", "1", "1", ".OUT", ""}), kExitFailure);
    // The clean-up and the closing wait come even after a failed compile; only the tests are left
    // out.
    EXPECT_EQ(Steps(log),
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
  // The compile still ends with status 0, so the old SUM.exe would pass for its result unless the
  // run removed it beforehand.
  set.compile_makes_program = false;
  EXPECT_EQ(RunWith({"SUM.PAS", "1", "1", ".OUT", ""}), kExitFailure);
  EXPECT_EQ(std::count(log.begin(), log.end(), "start SUM"), 0);
  EXPECT_FALSE(disk.files.count("SUM\\Test01\\SUM.OUT"));
}

// The run must not walk through two billion numbers: it ends with the last test folder in the
// range and reports the rest as one span.
TEST_F(RunTest, TestsAfterTheLastTestFolderAreNotRun) {
  disk.files["SUM\\Test01\\SUM.INP"] = "ok 1";
  disk.files["SUM\\Test02\\SUM.INP"] = "ok 2";
  // None of these may lengthen the run: the first number is beyond 2000000000, Test1 lacks its
  // zero, and other is no test folder.
  disk.folders = {"SUM\\Test2147483646", "SUM\\Test1", "SUM\\other"};
  EXPECT_EQ(RunWith({"SUM.PAS", "2000000000", "1", ".OUT", ""}), kExitFailure);
  // Two tests are answered, so 2000000000 - 2 = 1999999998 are not. Ten of them are named, which
  // leaves 1999999988 more.
  EXPECT_EQ(Steps(log),
            Concat({kOpening,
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
  // With COUNT 3 only Test03 is left over, and the line names one test instead of a span.
  EXPECT_EQ(RunWith({"SUM.PAS", "3", "1", ".OUT", ""}), kExitFailure);
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "err answergen: Test03 has no test folder\n"),
            log.end());
}

// A run that finds its folder unfit says why in one line before it compiles
// or touches anything, and ends with 1: no transcript, no wait.
TEST_F(RunTest, UnfitFolderIsRefusedBeforeAnything) {
  // Each case starts from a reset fixture, make spoils one thing in it, and line is the whole
  // message expected on standard error.
  const struct {
    const char* what;
    std::function<void(RunTest&)> make;
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {"no task folder",
       [](RunTest&) {},
       {"SUM.PAS", "2", "1", ".OUT", ""},
       "answergen: there is no task folder SUM here; no test was touched\n"},
      {"no test folder in the range",
       [](RunTest& t) { t.disk.folders = {"SUM\\Test05"}; },
       {"SUM.PAS", "2", "1", ".OUT", ""},
       "answergen: SUM has no test folder from Test01 to Test02; no test was "
       "touched\n"},
      {"test folders named otherwise",
       [](RunTest& t) {
         // Test05 is properly named but outside 1 to 3, so the range is still empty. The message
         // shows three of the folders and stands dots for the others.
         t.disk.folders = {"SUM\\Test05", "SUM\\test_01", "SUM\\Test1",
                           "SUM\\Test2",  "SUM\\Test3",   "SUM\\notes"};
       },
       {"SUM.PAS", "3", "1", ".OUT", ""},
       "answergen: SUM has no test folder from Test01 to Test03 (it has "
       "Test1, Test2, Test3, ...; a test folder is Test and the number in two "
       "digits at least: Test01, Test02, ..., Test100); no test was "
       "touched\n"},
      {"a folder at a working file's name",
       [](RunTest& t) {
         t.disk.folders = {"SUM\\Test01"};
         // The input's working copy would have to go where this folder stands.
         t.disk.obstacles = {"SUM.INP"};
       },
       {"SUM.PAS", "1", "1", ".OUT", ""},
       "answergen: SUM.INP in the working folder is a folder, not a file that "
       "answergen may replace; no test was touched\n"},
      {"a path too long for the system",
       [](RunTest& t) {
         t.disk.folders = {"SUM\\Test100"};
         // SUM\Test100\SUM.INP has 3 + 1 + 7 + 1 + 7 = 19 characters, one more than the 18 allowed
         // here.
         t.disk.longest_path = 18;
       },
       {"SUM.PAS", "100", "1", ".OUT", ""},
       "answergen: the path SUM\\Test100\\SUM.INP would be 1 character too "
       "long for Windows, which takes at most 18; run answergen in a folder "
       "with a shorter path; no test was touched\n"},
      {"a working file that cannot go",
       [](RunTest& t) {
         t.disk.folders = {"SUM\\Test01"};
         t.disk.files["SUM.o"] = "old";
         // SUM.o is left from before. The run has to clear such files before it compiles, so one
         // that stays is found in time to refuse.
         t.disk.undeletable = {"SUM.o"};
       },
       {"SUM.PAS", "1", "1", ".OUT", ""},
       "answergen: SUM.o in the working folder cannot be removed; no test was "
       "touched\n"},
      {"a lock that cannot be taken",
       [](RunTest& t) { t.locks.fails = true; },
       {"SUM.PAS", "1", "1", ".OUT", ""},
       "answergen: cannot lock SUM; no test was touched\n"},
      {"programs that could outlive the run",
       [](RunTest& t) {
         t.disk.folders = {"SUM\\Test01"};
         // The reason comes from the fake platform and must reach the message unchanged.
         t.set.unfit = "cannot become the subreaper";
       },
       {"SUM.PAS", "1", "1", ".OUT", ""},
       "answergen: cannot become the subreaper; no test was touched\n"},
      {"a memory limit above the tool's own",
       [](RunTest& t) {
         t.disk.folders = {"SUM\\Test01"};
         // The limit asked for, 501, is just one above the most that is allowed.
         t.set.most_memory = 500;
       },
       {"-m", "501", "SUM.PAS", "1", "1", ".OUT", ""},
       "answergen: above 500; no test was touched\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    c.make(*this);
    EXPECT_EQ(RunWith(c.args), kExitFailure);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "err " + c.line);
    // The last entry alone would not show that nothing went before it, so the whole log is
    // searched for commands, transcript text and a wait.
    for (const std::string& entry : log) {
      EXPECT_EQ(entry.rfind("run ", 0), std::string::npos) << entry;
      EXPECT_EQ(entry.rfind("out ", 0), std::string::npos) << entry;
      EXPECT_NE(entry, "key");
    }
  }
  // Where the window is the tool's own, the line stays until a key.
  Reset();
  // After Reset there is no SUM folder, so this run is refused for the same reason as the first
  // case.
  console.own_window = true;
  EXPECT_EQ(RunWith({"SUM.PAS", "1", "1", ".OUT", ""}), kExitFailure);
  EXPECT_EQ(log.back(), "key");
}

// A busy lock is tried again after each sleep, and nothing else happens until it is taken.
TEST_F(RunTest, SecondRunOfAProblemWaitsForTheFirst) {
  disk.files["SUM\\Test01\\SUM.INP"] = "ok 1";
  locks.busy_tries = 2;
  EXPECT_EQ(RunWith({"SUM.PAS", "1", "1", ".OUT", ""}), kExitSuccess);
  // Two busy tries mean three lock entries with a sleep before each new try. The notice is given
  // once, not at every try.
  EXPECT_EQ(Log(log.begin(), log.begin() + 6),
            (Log{"lock SUM",
                 "err answergen: another run of SUM works in this folder; "
                 "waiting for it to end\n",
                 "sleep", "lock SUM", "sleep", "lock SUM"}));
  EXPECT_EQ(disk.files["SUM\\Test01\\SUM.OUT"], "1");

  // A stop while it waits ends the run before anything is touched.
  log.clear();
  locks.busy_tries = 1;
  // The one busy try makes the run sleep, and the stop arrives during that sleep.
  set.stop_when_idle = true;
  EXPECT_EQ(RunWith({"SUM.PAS", "1", "1", ".OUT", ""}), kExitInterrupted);
  for (const std::string& entry : log)
    EXPECT_EQ(entry.rfind("run ", 0), std::string::npos) << entry;
}

// Each kind of stop has its own exit status, but all take the same way out: clean-up, then a
// report, with no closing message and no key.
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
    // The request stays set after a run, so without this the next case would begin already
    // stopped.
    set.stop = StopRequest::kNone;
    disk.files = {{"SUM\\Test01\\SUM.INP", c.how},
                  {"SUM\\Test02\\SUM.INP", "ok 2"}};
    EXPECT_EQ(RunWith({"SUM.PAS", "2", "1", ".OUT", ""}), c.status);
    // Test02 must not appear at all. Test01 got no answer, so the command to go on repeats the
    // full range, with the empty options written as "" to keep their place.
    const Log expected =
        Concat({kOpening,
                {"run fpc  SUM.PAS"},
                TestOpening("01"),
                {"start SUM"},
                kCleanUp,
                {"err \nanswergen: stopped; the working files are removed\n"
                 "answergen: no test got its answer\n"
                 "answergen: to go on from Test01: answergen SUM.PAS 2 1 .OUT "
                 "\"\"\n"}});
    EXPECT_EQ(Steps(log), expected);
    EXPECT_FALSE(disk.files.count("SUM\\Test01\\SUM.OUT"));
  }
}

TEST_F(RunTest, StopDuringTheWaitEndsItAsAKeyDoes) {
  // The stop comes when the work is over, so it only ends the wait, and the exit status stays what
  // the run had earned.
  console.interrupt_wait = true;
  EXPECT_EQ(RunWith({"SUM.PAS", "0", "1", ".OUT", ""}), kExitSuccess);
  EXPECT_EQ(log.back(), "key");
  log.clear();
  set.stop = StopRequest::kNone;
  // The same holds for a failure: the status must be that of the failed compile and not that of an
  // interruption.
  set.compile_status = 1;
  EXPECT_EQ(RunWith({"SUM.PAS", "0", "1", ".OUT", ""}), kExitFailure);
  EXPECT_EQ(log.back(), "key");
}

// The answers do not depend on the transcript: the test is still answered and stored, but the run
// ends with 1.
TEST_F(RunTest, LostTranscriptIsAFailure) {
  console.intact = false;
  disk.files["SUM\\Test01\\SUM.INP"] = "ok 1";
  EXPECT_EQ(RunWith({"SUM.PAS", "1", "1", ".OUT", ""}), kExitFailure);
  EXPECT_EQ(disk.files["SUM\\Test01\\SUM.OUT"], "1");
  // The error comes before the wait, so that it can be read before the key is pressed.
  const Log tail = {
      kClose[0],
      "err \nanswergen: standard output could not be written; the transcript "
      "is incomplete\n",
      kClose[1]};
  EXPECT_EQ(Log(log.end() - 3, log.end()), tail);
  // Held blocks that cannot be kept are told apart from a broken output.
  log.clear();
  console.intact = true;
  // Under -j a test's part of the transcript is kept in the run folder first, so a failed append
  // there spoils the transcript while standard output is sound.
  disk.appends_fail = true;
  disk.files["SUM\\Test02\\SUM.INP"] = "ok 2";
  EXPECT_EQ(RunWith({"-j", "2", "SUM.PAS", "2", "1", ".OUT", ""}),
            kExitFailure);
  EXPECT_EQ(disk.files["SUM\\Test02\\SUM.OUT"], "2");
  // The last entry is the wait for a key, so the message is the one before it.
  EXPECT_EQ(log[log.size() - 2],
            "err \nanswergen: a test's part of the transcript could not be "
            "kept in .answergen-SUM; the transcript is incomplete\n");
}

TEST_F(RunTest, BadArgumentsRunNothing) {
  EXPECT_EQ(RunWith({"SUM.PAS", "x", "1", ".OUT", ""}), kExitUsage);
  // The log is compared whole: one message and nothing else, not even a lock.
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
  // Each call leaves a single entry, so neither takes a lock or waits for a key.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].rfind("out usage: answergen [OPTION]... SOURCE", 0), 0u);
  EXPECT_EQ(log[1], "out answergen " ANSWERGEN_VERSION "\n");
  // A text that could not be written is a failure.
  console.intact = false;
  EXPECT_EQ(RunWith({"-h"}), kExitFailure);
  EXPECT_EQ(RunWith({"--version"}), kExitFailure);
}

TEST_F(RunTest, PrivateFoldersThatCannotBeMadeRefuseTheRun) {
  disk.files["SUM\\Test01\\SUM.INP"] = "ok 1";
  disk.files["SUM\\Test02\\SUM.INP"] = "ok 2";
  // Only the second test's folder fails, yet the whole run is refused: the private folders must
  // all be there before the compile.
  disk.unmakeable = {".answergen-SUM\\2"};
  EXPECT_EQ(RunWith({"-j", "2", "SUM.PAS", "2", "1", ".OUT", ""}),
            kExitFailure);
  EXPECT_EQ(log.back(),
            "err answergen: the folder .answergen-SUM for the tests' private "
            "folders cannot be made; no test was touched\n");
  // What was already made of the run folder has to go again, although the run is refused.
  EXPECT_NE(std::find(log.begin(), log.end(), "remove folder .answergen-SUM"),
            log.end());
  for (const std::string& entry : log)
    EXPECT_EQ(entry.rfind("run ", 0), std::string::npos) << entry;
}

TEST_F(RunTest, RunFolderThatStaysIsAFailure) {
  disk.files["SUM\\Test01\\SUM.INP"] = "ok 1";
  disk.files["SUM\\Test02\\SUM.INP"] = "ok 2";
  // The same run first succeeds, so the failure below can come only from the folder that stays.
  EXPECT_EQ(RunWith({"-j", "2", "SUM.PAS", "2", "1", ".OUT", ""}),
            kExitSuccess);
  disk.unremovable = {".answergen-SUM"};
  log.clear();
  EXPECT_EQ(RunWith({"-j", "2", "SUM.PAS", "2", "1", ".OUT", ""}),
            kExitFailure);
  EXPECT_EQ(disk.files["SUM\\Test02\\SUM.OUT"], "2");
  // The message names the entry that could not go and the system's reason, not just the run
  // folder.
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "err answergen: .answergen-SUM could not be removed: "
                      ".answergen-SUM\\x: Permission denied\n"),
            log.end());
}

// A Python source is checked rather than compiled, and each test's solution
// is its interpreter with the working folder's script; nothing is compiled,
// so nothing but the input is removed.
TEST_F(RunTest, PythonSourceIsCheckedAndRunByItsInterpreter) {
  disk.files["SUM\\Test01\\SUM.INP"] = "ok 1";
  EXPECT_EQ(RunWith({"SUM.PY", "1", "1", ".OUT", "-X utf8"}), kExitSuccess);
  // The options go between -B and the script, in the check as in the test's own start, so both run
  // the interpreter in the same way.
  EXPECT_EQ(
      Steps(log),
      Concat({{"lock SUM", "check (python -B -X utf8 SUM.PY)"},
              TestOpening("01"),
              {"start SUM (python -B -X utf8 SUM.PY)", "out  - File Output\n",
               "run move SUM.OUT SUM\\Test01\\SUM.OUT", "run del SUM.INP"},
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
  // The status for a program that was not found gets a message of its own, since the source's
  // syntax was never looked at.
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
  const Log steps = Steps(log);
  // The task's lock is named before the program's. In the g++ command -x none ends the forced
  // language, so that a file named in the options is not read as C++ source.
  EXPECT_EQ(Log(steps.begin(), steps.begin() + 4),
            (Log{"lock SUM SUM_REF",
                 "run g++ -o SUM_REF.exe -x c++ SUM_REF.CPP -x none -O2",
                 "out \nThuc hien Test01:\n - Delete file cu! ",
                 "run del SUM\\Test01\\SUM.OUT"}));
  EXPECT_NE(std::find(log.begin(), log.end(), "start SUM_REF"), log.end());
  EXPECT_EQ(disk.files["SUM\\Test01\\SUM.OUT"], "1");
  // While the program's is busy, the run waits, and says for which.
  Reset();
  disk.files["B\\Test01\\B.INP"] = "ok 1";
  // One busy try is enough to show that both names are asked for again together, and that the
  // message names only the busy one.
  locks.busy_tries = 1;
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
  // SUM and sum differ only in case, so one lock is asked for, under the task's spelling.
  EXPECT_EQ(log[0], "lock SUM");
}

}  // namespace
