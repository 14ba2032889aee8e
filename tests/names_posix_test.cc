// Windows names on a POSIX file system: which two are one.
#include "names-posix.h"
#include "posix_fixture.h"

namespace {

struct NamesTest : PosixFolder {
  PosixDisk disk_;
};

TEST_F(NamesTest, NamesMatchIgnoringCaseBeyondAscii) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"t\u1ed5ng.inp", "T\u1ed4NG.INP", true},
      {"\u0111\u00e0i", "\u0110\u00c0I", true},
      {"SUM", "sum", true},
      {"SUM", "SUMS", false},
      {"\u00e0", "a", false},
      {"bad\xff", "BAD\xff", true},
      {"bad\xff", "BAD\xfe", false},
      // Letters that fold onto ASCII ones: by raising, and by lowering.
      {".\u0131np", ".INP", true},
      {"\u017fum", "SUM", true},
      {"\u212a", "k", true},
      {"\u212a", "K", true},
      {".\u0130NP", ".inp", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SameNameIgnoringCase(c.a, c.b), c.same) << c.a << " " << c.b;
  Write("t\u1ed5ng/test01/t\u1ed5ng.inp", "x");
  EXPECT_TRUE(disk_.FileExists("T\u1ed4NG\\Test01\\T\u1ed4NG.INP"));
}

}  // namespace
