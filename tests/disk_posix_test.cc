// The disk of a run on POSIX systems: Windows names found ignoring case,
// working files judged without following links.
#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "posix_fixture.h"

namespace {

// Checks PosixDisk against a real folder: each test lays out files, folders, links or pipes, calls
// the disk by the name a run would use, then compares the reply and what is left on disk. Names
// are relative, so the tests rely on the fixture's folder being the current one. Several cases put
// two spellings of one name side by side, which needs a file system that tells case apart.
struct DiskTest : PosixFolder {
  PosixDisk disk_;
};

TEST_F(DiskTest, FileExistsReadsWindowsNames) {
  Write("SUM/Test01/SUM.INP", "");
  EXPECT_TRUE(disk_.FileExists("sum\\test01\\sum.inp"));
  // The folder does exist here, made by Write's path, so this shows that a folder doesn't count as
  // a file.
  EXPECT_FALSE(disk_.FileExists("SUM\\Test01"));
  EXPECT_FALSE(disk_.FileExists("SUM\\Test02\\SUM.INP"));
}

// Only a regular file opens, found ignoring case, with its size; a link
// opens only where it is to be followed, and a named pipe is refused
// without waiting for a writer.
TEST_F(DiskTest, OpenFileOpensOnlyRegularFiles) {
  Write("SUM.OUT", "1 2\r\n");
  fs::create_symlink("SUM.OUT", "LINK.OUT");
  fs::create_directory("FOLDER");
  ASSERT_EQ(mkfifo("PIPE", 0600), 0);
  const struct {
    const char* name;
    bool follow_links;
    const char* why;  // nullptr where it opens
  } cases[] = {
      {"sum.out", false, nullptr},           {"LINK.OUT", true, nullptr},
      {"LINK.OUT", false, "a link"},         {"FOLDER", false, "a folder"},
      {"PIPE", false, "not a regular file"}, {"NONE.OUT", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.follow_links ? ", followed" : ""));
    // Starts as a text no case expects, so NONE.OUT passes only if OpenFile itself sets the reason
    // to empty.
    std::string why = "unset";
    const std::unique_ptr<FileReader> file =
        disk_.OpenFile(c.name, c.follow_links, &why);
    // Tests the pointer, not the text: the empty reason of NONE.OUT still means a refusal.
    if (c.why) {
      EXPECT_EQ(file, nullptr);
      EXPECT_EQ(why, c.why);
      continue;
    }
    ASSERT_NE(file, nullptr) << why;
    EXPECT_EQ(file->Size(), 5u);
    char bytes[16];
    // Five bytes are three characters plus CR and LF, so the line end arrives untranslated.
    EXPECT_EQ(file->Read(bytes, sizeof bytes), 5);
    EXPECT_EQ(std::string(bytes, 5), "1 2\r\n");
    EXPECT_EQ(file->Read(bytes, sizeof bytes), 0);
  }
}

TEST_F(DiskTest, ObstaclesToAWorkingFileAreNamed) {
  const struct {
    const char* what;
    // The lambdas capture nothing, so they can use only what needs no fixture object.
    std::function<void()> make;
    Obstacle::Kind kind;
    const char* other;  // the other case it names
  } cases[] = {
      {"nothing", [] {}, Obstacle::kNone, ""},
      {"a file", [] { Write("SUM.INP", "x"); }, Obstacle::kNone, ""},
      {"a dangling link", [] { fs::create_symlink("nowhere", "SUM.INP"); },
       Obstacle::kNone, ""},
      {"a link to a folder",
       [] {
         fs::create_directory("d");
         fs::create_symlink("d", "SUM.INP");
       },
       Obstacle::kNone, ""},
      {"its own alias",
       [] {
         Write("SUM.INP", "x");
         // Both names now lead to one file, unlike the later case where two separate files differ
         // in case.
         fs::create_hard_link("SUM.INP", "sum.inp");
       },
       Obstacle::kNone, ""},
      {"a folder", [] { fs::create_directory("SUM.INP"); }, Obstacle::kFolder,
       ""},
      {"a folder in another case", [] { fs::create_directory("Sum.Inp"); },
       Obstacle::kFolderInOtherCase, "Sum.Inp"},
      {"a file of the user's in another case",
       [] {
         Write("SUM.INP", "x");
         Write("sum.inp", "mine");
       },
       Obstacle::kFileInOtherCase, "sum.inp"},
      {"such a file alone", [] { Write("sum.inp", "mine"); },
       Obstacle::kFileInOtherCase, "sum.inp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the previous case left, since the cases share one folder and reuse the same
    // names.
    for (const auto& entry : fs::directory_iterator("."))
      fs::remove_all(entry.path());
    c.make();
    const Obstacle obstacle = disk_.FindObstacle("SUM.INP");
    EXPECT_EQ(obstacle.kind, c.kind);
    EXPECT_EQ(obstacle.other, c.other);
    // Includes the case with nothing there: Remove succeeds on a missing name too.
    if (c.kind == Obstacle::kNone) {
      EXPECT_TRUE(disk_.Remove("SUM.INP"));
      // Plain exists() follows links, so a dangling link left behind would look removed;
      // symlink_status looks at the link itself.
      EXPECT_FALSE(fs::exists(fs::symlink_status("SUM.INP")));
      // A link's folder stays.
      EXPECT_EQ(fs::exists("d"), std::string(c.what) == "a link to a folder");
    }
  }
}

TEST_F(DiskTest, RemoveTakesLinksAndOtherCasesNeverTargets) {
  Write("target", "keep");
  fs::create_symlink("target", "SUM.OUT");
  EXPECT_TRUE(disk_.Remove("SUM.OUT"));
  fs::create_symlink("gone", "sum.out");  // dangling, in another case
  EXPECT_TRUE(disk_.Remove("SUM.OUT"));
  EXPECT_EQ(Entries("."), std::vector<std::string>{"target"});
  EXPECT_EQ(Read("target"), "keep");
  // What a solution made at the name goes too, never followed.
  fs::create_directories("Sum.Out/inner");
  fs::create_symlink("../../target", "Sum.Out/inner/link");
  // Two folders now match the name ignoring case, and one Remove has to take both.
  fs::create_directory("SUM.OUT");
  EXPECT_TRUE(disk_.Remove("SUM.OUT"));
  EXPECT_EQ(Entries("."), std::vector<std::string>{"target"});
  EXPECT_EQ(Read("target"), "keep");
}

TEST_F(DiskTest, FoldersListsTheFoldersOfAFolderFoundIgnoringCase) {
  Write("sum/Test01/x", "");
  Write("sum/TEST02/x", "");
  Write("sum/Test03", "a file");
  fs::create_directory("elsewhere");
  fs::create_directory_symlink("../elsewhere", "sum/Test04");
  std::optional<std::vector<std::string>> folders = disk_.Folders("SUM");
  ASSERT_TRUE(folders);
  // The listing's order isn't relied on; bytewise, "TEST02" sorts before "Test01" because 'E' is
  // less than 'e'.
  std::sort(folders->begin(), folders->end());
  // Test03 is missing as a plain file, while Test04 counts because its link leads to a folder.
  EXPECT_EQ(*folders, (std::vector<std::string>{"TEST02", "Test01", "Test04"}));
  EXPECT_FALSE(disk_.Folders("OTHER"));
}

}  // namespace
