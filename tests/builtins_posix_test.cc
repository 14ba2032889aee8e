// The built-in del, copy and move on POSIX systems, with Windows names, as
// command texts carry them out.
#include <sys/stat.h>

#include <functional>

#include "interpreter-posix.h"
#include "posix_fixture.h"

namespace {

using BuiltInsTest = PosixPlatform;

// The command spells folder and file in other cases than the disk does, so a pass needs a lookup
// per path part that ignores case. The input beside the answer must survive.
TEST_F(BuiltInsTest, DelRemovesAFileFoundIgnoringCase) {
  Write("SUM/Test01/SUM.OUT", "old");
  Write("SUM/Test01/SUM.INP", "in");
  EXPECT_EQ(Run("DEL sum\\test01\\Sum.Out"), 0);
  EXPECT_EQ(Entries("SUM/Test01"), std::vector<std::string>{"SUM.INP"});
}

// A missing file is no failure, since a test's old answer may not be there to clear. A folder is
// refused because cmd's del, given a folder, deletes the files in it; reading SUM.INP back shows
// nothing inside was touched.
TEST_F(BuiltInsTest, DelOfNothingSucceedsQuietlyAndRefusesFolders) {
  std::string error;
  EXPECT_EQ(Run("del SUM\\Test01\\SUM.OUT", &error), 0);
  EXPECT_EQ(error, "");
  Write("SUM/Test01/SUM.INP", "in");
  EXPECT_NE(Run("del SUM\\Test01", &error), 0);
  EXPECT_NE(error.find("folder"), std::string::npos);
  EXPECT_EQ(Read("SUM/Test01/SUM.INP"), "in");
  // Two unquoted names are a syntax error. The exact match also shows that error holds this run's
  // text alone, not the folder message before it.
  EXPECT_NE(Run("del a b", &error), 0);
  EXPECT_EQ(error, "The syntax of the command is incorrect.\n");
}

// Old answers in two cases are both the answer file on Windows: neither is
// guessed to be the one that is read, and del takes both.
TEST_F(BuiltInsTest, DelTakesEveryCaseOfTheName) {
  Write("a/Test01/SUM.OUT", "1");
  Write("a/Test01/sum.out", "2");
  Write("a/Test01/Sum.Out", "3");
  Write("a/Test01/SUM.INP", "in");
  // The link's target is relative to its own folder, so it points at the input. Del must remove
  // the link and leave SUM.INP.
  fs::create_symlink("SUM.INP", "a/Test01/sum.OUT");
  // The spelling asked for matches none of the entries exactly, so no single file can be chosen
  // and the name counts as absent.
  EXPECT_FALSE(disk_.FileExists("A\\TEST01\\sUm.oUt"));
  EXPECT_EQ(Run("del A\\TEST01\\sUm.oUt"), 0);
  EXPECT_EQ(Entries("a/Test01"), std::vector<std::string>{"SUM.INP"});
  EXPECT_EQ(Read("a/Test01/SUM.INP"), "in");
}

TEST_F(BuiltInsTest, CopyReplacesTheTargetWithoutAsking) {
  Write("sum/test01/sum.inp", "1 2\n");
  // The old target is longer than the new text, so bytes left from it would show in the read
  // below.
  Write("SUM.INP", "older and longer input\n");
  std::string error;
  EXPECT_EQ(Run("copy SUM\\Test01\\SUM.INP SUM.INP", &error), 0);
  EXPECT_EQ(error, "");
  EXPECT_EQ(Read("SUM.INP"), "1 2\n");
  EXPECT_EQ(Read("sum/test01/sum.inp"), "1 2\n");
}

TEST_F(BuiltInsTest, CopyAndMoveNameTheirTargetAsWritten) {
  Write("A.TXT", "a");
  Write("dir/x", "x");
  // Only the existing part of a target is matched ignoring case: DIR finds dir, while the new name
  // Copy.Txt keeps its spelling.
  EXPECT_EQ(Run("copy a.txt DIR\\Copy.Txt"), 0);
  EXPECT_EQ(Run("move DIR\\X Moved"), 0);
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"A.TXT", "Moved", "dir"}));
  EXPECT_EQ(Entries("dir"), std::vector<std::string>{"Copy.Txt"});
  EXPECT_EQ(Read("dir/Copy.Txt"), "a");
  EXPECT_EQ(Read("Moved"), "x");
}

TEST_F(BuiltInsTest, CopyHereAnswersInLowerAndUpperCase) {
  // The letter outside ASCII makes the lower case name depend on Unicode case mapping: U+1ED4
  // becomes U+1ED5.
  Write("T\u1ed4NG/Test01/T\u1ed4NG.INP", "1 2\n");
  EXPECT_EQ(Run("copy T\u1ed4NG\\Test01\\T\u1ed4NG.INP T\u1ed4NG.INP"), 0);
  EXPECT_EQ(Entries("."), (std::vector<std::string>{
                              "T\u1ed4NG", "T\u1ed4NG.INP", "t\u1ed5ng.inp"}));
  EXPECT_EQ(Read("t\u1ed5ng.inp"), "1 2\n");
  // A name that is taken is left to its file.
  Write("x.inp", "mine");
  // The target is in mixed case, so three names matter: x.INP is written, X.INP is added, and
  // x.inp already exists and keeps its text.
  EXPECT_EQ(Run("copy T\u1ed4NG.INP x.INP"), 0);
  EXPECT_EQ(Read("x.inp"), "mine");
  EXPECT_EQ(Read("X.INP"), "1 2\n");
  EXPECT_EQ(Run("del T\u1ed4NG.INP"), 0);
  EXPECT_EQ(Entries("."),
            (std::vector<std::string>{"T\u1ed4NG", "X.INP", "x.INP", "x.inp"}));
}

TEST_F(BuiltInsTest, CopyReplacesLinksInsteadOfWritingThrough) {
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
  // Each case needs an empty place for its link, so the del at the end must take both SUM.INP and
  // sum.inp.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    EXPECT_EQ(Run("copy SUM\\Test01\\SUM.INP SUM.INP"), 0);
    EXPECT_EQ(Read("SUM.INP"), "one\n");
    EXPECT_EQ(Read("sum.inp"), "one\n");
    EXPECT_EQ(Read("SUM/Test03/SUM.INP"), "three\n");
    // Writing through the dangling link would create NEW here. A hard link written through shows
    // in the read above instead, as is_symlink cannot tell it.
    EXPECT_EQ(Entries("SUM/Test03"), std::vector<std::string>{"SUM.INP"});
    EXPECT_FALSE(fs::is_symlink("SUM.INP"));
    EXPECT_EQ(Run("del SUM.INP"), 0);
    EXPECT_EQ(Entries("."), std::vector<std::string>{"SUM"});
  }
}

// Opening a pipe to read blocks until a writer comes, and /dev/zero never ends, so the kind of
// file has to be checked first or this test hangs.
TEST_F(BuiltInsTest, CopyRefusesWhatIsNoFileWithoutOpeningIt) {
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

TEST_F(BuiltInsTest, CopyFailuresLeaveTheTargetAlone) {
  Write("B", "keep");
  Write("dir/x", "x");
  std::string error;
  EXPECT_NE(Run("copy missing B", &error), 0);
  EXPECT_EQ(error, "The system cannot find the file missing\n");
  // b finds B ignoring case, so source and target are one file, which a copy that empties its
  // target first would lose.
  EXPECT_NE(Run("copy b B", &error), 0);
  EXPECT_EQ(error, "The file cannot be copied onto itself.\n");
  EXPECT_NE(Run("copy B nofolder\\B", &error), 0);
  EXPECT_NE(Run("copy B dir", &error), 0);
  EXPECT_NE(Run("copy dir C", &error), 0);
  EXPECT_EQ(Read("B"), "keep");
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"B", "dir"}));
  EXPECT_EQ(Entries("dir"), std::vector<std::string>{"x"});
}

TEST_F(BuiltInsTest, MoveRenamesReplacingTheTarget) {
  Write("SUM.OUT", "3\n");
  Write("sum/test07/SUM.OUT", "old\n");
  EXPECT_EQ(Run("move SUM.OUT SUM\\Test07\\SUM.OUT"), 0);
  EXPECT_EQ(Read("sum/test07/SUM.OUT"), "3\n");
  EXPECT_FALSE(fs::exists("SUM.OUT"));
  std::string error;
  // The first move took the source away, so this one fails, and it must do so before touching the
  // stored answer.
  EXPECT_NE(Run("move SUM.OUT SUM\\Test07\\SUM.OUT", &error), 0);
  EXPECT_EQ(error, "The system cannot find the file SUM.OUT\n");
  EXPECT_EQ(Read("sum/test07/SUM.OUT"), "3\n");
}

TEST_F(BuiltInsTest, MoveAcrossFileSystemsCopiesThenDeletes) {
  struct stat here, shm;
  // A rename cannot cross file systems, so the test means something only where the two device
  // numbers differ.
  if (stat(".", &here) != 0 || stat("/dev/shm", &shm) != 0 ||
      here.st_dev == shm.st_dev)
    GTEST_SKIP() << "no second file system at /dev/shm";
  // mkdtemp writes the final name over the X's, so this must be a writable array, and the path is
  // taken from it only afterwards.
  char pattern[] = "/dev/shm/answergen-move-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path other = pattern;
  Write(other / "ANSWER", "old");
  // What a run killed in the middle of its copy left there.
  Write(other / ".answergen-ANSWER.part", "half");
  Write("P.OUT", "new answer\n");
  EXPECT_EQ(Run("move p.out " + other.string() + "/ANSWER"), 0);
  // One entry means that the stale part file is gone too, not just that the answer was replaced.
  EXPECT_EQ(Entries(other), std::vector<std::string>{"ANSWER"});
  EXPECT_EQ(Read(other / "ANSWER"), "new answer\n");
  EXPECT_FALSE(fs::exists("P.OUT"));
  // The checks since the folder was made are EXPECT, not ASSERT, so a failed one still reaches
  // this cleanup.
  fs::remove_all(other);
}

}  // namespace
