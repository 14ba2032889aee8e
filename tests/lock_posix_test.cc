// The locks of a run on POSIX systems.
#include "lock-posix.h"
#include "posix_fixture.h"

namespace {

struct LockTest : PosixFolder {
  PosixLocks locks_;
};

// A name's lock is the same in any case, whatever the source, and whether
// its folder is there or not (a program's name has none); a try that finds
// one busy takes none, so that no run holds one while it waits.
TEST_F(LockTest, LockKeepsASecondRunOfTheNameOut) {
  Write("SUM/Test01/SUM.INP", "");
  std::string busy, why;
  EXPECT_EQ(locks_.TryLock({"SUM", "X"}, &busy, &why), LockResult::kTaken);
  EXPECT_EQ(locks_.TryLock({"sum"}, &busy, &why), LockResult::kTaken);
  {
    PosixLocks second;
    EXPECT_EQ(second.TryLock({"sum"}, &busy, &why), LockResult::kBusy);
    EXPECT_EQ(busy, "sum");
    EXPECT_EQ(second.TryLock({"MAX", "x"}, &busy, &why), LockResult::kBusy);
    EXPECT_EQ(busy, "x");
    // MAX was not kept by the try that found x busy.
    PosixLocks third;
    EXPECT_EQ(third.TryLock({"MAX"}, &busy, &why), LockResult::kTaken);
  }
  // Once one lets go, the next takes it.
  {
    PosixLocks first;
    EXPECT_EQ(first.TryLock({"MAX"}, &busy, &why), LockResult::kTaken);
  }
  // A lock is this folder's alone.
  fs::create_directory("other");
  ASSERT_EQ(chdir("other"), 0);
  {
    PosixLocks elsewhere;
    EXPECT_EQ(elsewhere.TryLock({"SUM"}, &busy, &why), LockResult::kTaken);
  }
  ASSERT_EQ(chdir(".."), 0);
  // Nothing of the locks is left in the folders.
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"SUM", "other"}));
}

}  // namespace
