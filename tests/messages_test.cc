/*
 * Pins the transcript's headings and fixed messages to exact strings, so that a changed blank or
 * line break fails.
 */
#include "messages.h"

#include <gtest/gtest.h>

namespace {

// The transcript's own words, byte for byte.
TEST(Messages, TheTranscriptSaysItsWordsByteForByte) {
  // Numbers are padded to two characters: 1 becomes 01, while 100 and -1 stay.
  const struct {
    std::string got, want;
  } cases[] = {
      {TestHeading(1), "\nThuc hien Test01:\n"},
      {TestHeading(100), "\nThuc hien Test100:\n"},
      {TestHeading(-1), "\nThuc hien Test-1:\n"},
      {kClearingMessage, " - Delete file cu! "},
      {kInputMessage, "\n - File Input\n"},
      {kOutputMessage, " - File Output\n"},
      {kClosingMessage,
       "\nChuong trinh da hoan thanh. An Enter de tiep tuc..."},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace
