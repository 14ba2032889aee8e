// The transcript of tests at once: the live block out as it is written,
// the others held, and bounded by their disk.
#include <gtest/gtest.h>

#include "fakes.h"

namespace {

using TranscriptTest = RunTest;

// The oldest test's block goes out as its solution writes it; later ones
// are held, and while they take more than a quarter of their disk's space
// left no new test starts.
TEST_F(TranscriptTest, HeldBlocksAreBoundedByTheirDisk) {
  const struct {
    std::uint64_t free_space;
    std::size_t most_at_once;
  } cases[] = {{std::uint64_t{1} << 40, 4}, {100, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.free_space);
    log.clear();
    disk.files = {{"SUM.PAS", ""},
                  {"SUM\\Test01\\SUM.INP", "ok 1 print ticks 5"},
                  {"SUM\\Test02\\SUM.INP", "ok 2 print ticks 1"},
                  {"SUM\\Test03\\SUM.INP", "ok 3 print ticks 1"},
                  {"SUM\\Test04\\SUM.INP", "ok 4 print ticks 1"}};
    disk.free_space = c.free_space;
    set.most_at_once = 0;
    EXPECT_EQ(RunWith({"-j", "4", "SUM.PAS", "4", "1", ".OUT", ""}),
              kExitSuccess);
    EXPECT_EQ(set.most_at_once, c.most_at_once);
    // Test01's lines came out before any of its solution's end was taken.
    const auto printed =
        std::find(log.begin(), log.end(), "out printed by SUM\n");
    ASSERT_NE(printed, log.end());
    EXPECT_EQ(std::find(log.begin(), printed,
                        "run move .answergen-SUM\\1\\SUM.OUT "
                        "SUM\\Test01\\SUM.OUT"),
              printed);
    std::string expected;
    for (const char* nn : {"01", "02", "03", "04"})
      expected += std::string("\nThuc hien Test") + nn +
                  ":\n - Delete file cu! \n - File Input\n"
                  "printed by SUM\n - File Output\n";
    expected += kClose[0].substr(4);
    EXPECT_EQ(Stream(log, "out "), expected);
  }
}

}  // namespace
