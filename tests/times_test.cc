// The table of --times.
#include <gtest/gtest.h>

#include "fakes.h"

namespace {

using TimesTest = RunTest;

// A tick counts as 1 s of wall time and 0.5 s of processor time, so 3 ticks show as 3.000 and
// 1.500. Test02 ends well before Test01, yet the rows keep test order.
TEST_F(TimesTest, TimesFollowTheLastTestInTestOrder) {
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
  // The search allows other text around the table, but joining the two strings requires the line
  // on missing answers to follow it directly.
  const std::string err = Stream(log, "err ");
  EXPECT_NE(err.find(times +
                     "answergen: 2 of 4 tests got no answer: Test02, Test03\n"),
            std::string::npos)
      << err;
}

// The table's last column says how each test ended.
TEST_F(TimesTest, TimesSayHowEachTestEnded) {
  // At half a second of processor time a tick, 11 ticks make 5.5 s, past the 5 s of -t.
  disk.files = {{"SUM\\Test01\\SUM.INP", "ok 1"},
                {"SUM\\Test02\\SUM.INP", "ok 2 ticks 11"},
                {"SUM\\Test03\\SUM.INP", "oom"},
                {"SUM\\Test04\\SUM.INP", "crash"},
                {"SUM\\Test05\\SUM.INP", "silent"},
                {"SUM\\Test06\\SUM.INP", "ok 6"}};
  disk.folders = {"SUM\\Test07"};
  // Test06 itself ends well; only the move of its output fails, which has to show as "not stored".
  set.refuse_moves_to = {"SUM\\Test06\\SUM.OUT"};
  EXPECT_EQ(RunWith({"--times", "-t", "5", "-m", "64", "SUM.CPP", "7", "1",
                     ".OUT", ""}),
            kExitFailure);
  std::vector<std::string> ended;
  // The + 1 skips the newline that the search matched, so the first getline reads the heading, not
  // an empty line.
  std::istringstream table(
      Stream(log, "err ").substr(Stream(log, "err ").find("\ntest ") + 1));
  std::string row;
  std::getline(table, row);
  EXPECT_EQ(row.substr(row.size() - 5), "ended");
  // The count is tested first, so the line after the seventh row is not read as a row.
  for (int k = 1; k <= 7 && std::getline(table, row); ++k)
    ended.push_back(row.substr(47));  // after the memory column
  EXPECT_EQ(ended, (std::vector<std::string>{"ok", "time", "memory",
                                             "status 0xC0000005", "no output",
                                             "not stored", "no input"}));
}

}  // namespace
