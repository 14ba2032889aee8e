/*
 * Checks SplitWords against a table of command lines and the exact words expected.
 */
#include "words.h"

#include <gtest/gtest.h>

namespace {

TEST(SplitWords, SplitsAtBlanksAndKeepsQuotedStretchesWhole) {
  const struct {
    std::string text;
    // Quotes vanish but join their surroundings: a"b c"d gives ab cd, and "" alone gives an empty
    // word.
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"del SUM.o", {"del", "SUM.o"}},
      {"fpc  SUM.PAS", {"fpc", "SUM.PAS"}},
      {" \tcopy\ta  b ", {"copy", "a", "b"}},
      {"del \"MY SUM.o\"", {"del", "MY SUM.o"}},
      {"\"MY SUM\"", {"MY SUM"}},
      {"a\"b c\"d e", {"ab cd", "e"}},
      {"x \"\" y", {"x", "", "y"}},
      {"del \"open end", {"del", "open end"}},
      {"a&b|c>d<e^f(g)", {"a&b|c>d<e^f(g)"}},
      {"echo %PATH% $HOME;x", {"echo", "%PATH%", "$HOME;x"}},
  };
  // A mismatch doesn't stop the loop; the streamed text identifies the failing row.
  for (const auto& c : cases) EXPECT_EQ(SplitWords(c.text), c.words) << c.text;
}

}  // namespace
