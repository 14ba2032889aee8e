// What a run says at its end, or after a stop.
#include <gtest/gtest.h>

#include "fakes.h"

namespace {

using ReportTest = RunTest;

// After a stop, the tests that got their answers (under -j not one range)
// and the command that goes on from the first without one, with the run's
// options, each word as the shell takes it back.
TEST_F(ReportTest, StopSaysWhatGotItsAnswerAndHowToGoOn) {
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
            "SUM.PAS 7 2 .OUT \"-O2 -Sd\"\n");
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

// A test that ran and got no answer is not done: the stop goes on from it.
// Checked, every test that ended is.
TEST_F(ReportTest, AStopGoesOnFromTheFirstTestWithoutAnAnswer) {
  const struct {
    const char* check;
    std::string said;
  } cases[] = {
      {"",
       "answergen: Test02 got its answer\n"
       "answergen: to go on from Test01: answergen SUM.PAS 3 1 .OUT \"\"\n"},
      {"--check",
       "answergen: Test01 to Test02 were checked\n"
       "answergen: to go on from Test03: answergen --check SUM.PAS 1 3 .OUT "
       "\"\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.check);
    Reset();
    disk.files = {{"SUM\\Test01\\SUM.INP", "fail"},
                  {"SUM\\Test01\\SUM.OUT", "1"},
                  {"SUM\\Test02\\SUM.INP", "ok 2"},
                  {"SUM\\Test02\\SUM.OUT", "2"},
                  {"SUM\\Test03\\SUM.INP", "interrupt ticks 3"},
                  {"SUM\\Test03\\SUM.OUT", "3"}};
    std::vector<std::string> args = {"SUM.PAS", "3", "1", ".OUT", ""};
    if (*c.check) args.insert(args.begin(), c.check);
    EXPECT_EQ(RunWith(args), kExitInterrupted);
    EXPECT_EQ(
        log.back(),
        "err \nanswergen: stopped; the working files are removed\n" + c.said);
  }
}

TEST_F(ReportTest, StopDuringACheckSaysWhatWasChecked) {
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

// A run in which every test got its answer says so where a person reads
// standard error as it goes, and nothing where it goes to a file.
TEST_F(ReportTest, EveryTestAnsweredIsSaidOnATerminal) {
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

}  // namespace
