/*
 * Runs a table of folder names through TestNumber, with a PosixDisk as its second argument, and
 * compares the test number each gives.
 */
#include "test_number.h"

#include <gtest/gtest.h>

#include "disk-posix.h"

namespace {

// An empty optional means the name is no test's folder. Zeros pad only 0 to 9, to two digits:
// Test01 gives 1, but Test1, Test001 and Test-01 give nothing.
TEST(TestNumber, TestFoldersAreReadBackOnlyInTheirOwnForm) {
  const struct {
    std::string folder;
    std::optional<std::int64_t> test;
  } cases[] = {
      {"Test01", 1},
      {"test07", 7},
      {"TEST100", 100},
      {"Test-1", -1},
      {"Test00", 0},
      {"Test2147483646", 2147483646},
      {"Test1", {}},
      {"Test001", {}},
      {"Test", {}},
      {"Test01 ", {}},
      {"Test0a", {}},
      {"Tests01", {}},
      {"Test-01", {}},
      {"Test99999999999", {}},
      {"Test+1", {}},
      // The lookup finds Test01 at these too.
      {"Te\u017ft01", 1},
      {"\u0165est01", {}},
  };
  const PosixDisk names;
  for (const auto& c : cases)
    EXPECT_EQ(TestNumber(c.folder, names), c.test) << c.folder;
}

}  // namespace
