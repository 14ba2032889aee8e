// Command texts on POSIX systems: how they split into words, and the
// programs that words other than del, copy and move start.
#include <signal.h>

#include "interpreter-posix.h"
#include "posix_fixture.h"

namespace {

using InterpreterTest = PosixPlatform;

// Only double quotes group words. The signs & | > and $ are plain characters, so each del below
// must find a file that bears that very name.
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

// Case is ignored: TOOL finds tool.exe in the working folder and never gets to bin/tool.
TEST_F(InterpreterTest, StartsNameDotExeHereThenNameOnThePath) {
  WriteScript("tool.exe", "echo here > ran");
  WriteScript("bin/tool", "echo path > ran");
  WriteScript("bin/other", "echo other \"$@\" > ran");
  // PATH holds bin alone, so the script other can come from nowhere else. TearDown puts the old
  // PATH back.
  setenv("PATH", (folder_ / "bin").c_str(), 1);
  EXPECT_EQ(Run("TOOL"), 0);
  EXPECT_EQ(Read("ran"), "here\n");
  EXPECT_EQ(Run("other -x \"a b\""), 0);
  EXPECT_EQ(Read("ran"), "other -x a b\n");
  WriteScript("sub/prog.exe", "echo sub > ran");
  // A backslash parts folders here too, and the whole path matches in any case: Sub\Prog starts
  // sub/prog.exe.
  EXPECT_EQ(Run("Sub\\Prog"), 0);
  EXPECT_EQ(Read("ran"), "sub\n");
}

TEST_F(InterpreterTest, UnknownProgramsAreReported) {
  setenv("PATH", (folder_ / "bin").c_str(), 1);
  std::string error;
  EXPECT_EQ(Run("nosuch arg", &error), 9009);
  EXPECT_EQ(error, "'nosuch' is not recognized as a command\n");
  // A missing fpc gets the same status 9009, but its message also names fp-compiler.
  EXPECT_EQ(Run("fpc SUM.PAS", &error), 9009);
  EXPECT_NE(error.find("fp-compiler"), std::string::npos);
  fs::create_directory("SUM");
  EXPECT_EQ(Run("SUM", &error), 9009);  // a folder is no program
}

// The hint for a failed compile looks where the command looks.
TEST_F(InterpreterTest, HintSaysWhereNoSuchProgramIsFound) {
  setenv("PATH", (folder_ / "bin").c_str(), 1);
  EXPECT_EQ(MissingProgramHint("fpc"), "fpc is not on the PATH");
  // The file has the right name but no execute permission, so the hint must stay the same.
  Write("bin/fpc", "");  // not runnable
  EXPECT_EQ(MissingProgramHint("fpc"), "fpc is not on the PATH");
  WriteScript("bin/fpc", "exit 1");
  EXPECT_EQ(MissingProgramHint("fpc"), "");
  // PATH now leads to no fpc, so only FPC.exe in the working folder can clear the hint.
  setenv("PATH", (folder_ / "none").c_str(), 1);
  WriteScript("FPC.exe", "exit 1");
  EXPECT_EQ(MissingProgramHint("fpc"), "");
}

TEST_F(InterpreterTest, StatusIsTheExitCodeOrTheSignal) {
  WriteScript("three.exe", "exit 3");
  // $$ is the script's own process number, so the shell ends itself by the signal: 128 + 11 = 139.
  WriteScript("killed.exe", "kill -SEGV $$");
  std::string error;
  EXPECT_EQ(Run("three", &error), 3);
  EXPECT_EQ(error, "");
  EXPECT_EQ(Run("killed", &error), 128 + SIGSEGV);
  EXPECT_NE(error.find("'killed' was ended by signal 11"), std::string::npos);
}

TEST_F(InterpreterTest, SystemPathServesWhenPathIsUnset) {
  // Unset is not the same as empty: the programs must then come from the system's default path.
  unsetenv("PATH");
  EXPECT_EQ(Run("true"), 0);
  EXPECT_EQ(Run("sh -c \"exit 4\""), 4);
}

}  // namespace
