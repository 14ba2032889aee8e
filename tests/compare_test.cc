#include "compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "text_reader.h"

namespace {

struct Case {
  const char* answer;
  const char* output;
  bool exact;
  const char* difference;  // "" where they agree
};

TEST(Compare, AgreesOnTheSameWordsAndPlacesTheFirstDifference) {
  const Case cases[] = {
      {"42\n", "42\n", false, ""},
      {"1 2\r\n3\r\n", "1 2\n3\n", false, ""},
      {"1 2\n", "1   2  \t\n\n", false, ""},
      {"1 2\n3\n", "1 2\n3", false, ""},
      {"", "", false, ""},
      {"", " \r\n\n", false, ""},
      {"1\n2 3\n", "1 2\n3\n", false, ""},
      {"1 2\n3\n", "1 2\n3\n7\n", false,
       "line 3, word 1: expected end of file, got 7"},
      {"1 2\n3 4\n", "1 2\n3\n", false,
       "line 2, word 2: expected 4, got end of file"},
      {"", "0\n", false, "line 1, word 1: expected end of file, got 0"},
      {"1 2\n3 4 5\n", "1 2\n3 4 6\n", false,
       "line 2, word 3: expected 5, got 6"},
      {"1 2\n", "12\n", false, "line 1, word 1: expected 1, got 12"},
      {"12\n", "1 2\n", false, "line 1, word 1: expected 12, got 1"},
      {"abc\n", "abd\n", false, "line 1, word 1: expected abc, got abd"},
      // Taken alike again after the files part, each keeps its own place.
      {"1\n\n2 3\n", "1\n2 4\n", false, "line 3, word 2: expected 3, got 4"},
      {"1\n\n2\n", "1 2 5\n", false,
       "line 1, word 3: expected end of file, got 5"},
      {"1 2\r\n3 4\r\n", "1 2\n3 5\n", false,
       "line 2, word 2: expected 4, got 5"},
      {"42\r\n", "42\n", true, "line 1, byte 3: expected \"\\r\", got \"\\n\""},
      {"42\n", "42", true, "line 1, byte 3: expected \"\\n\", got end of file"},
      {"1\n2\n", "1\n2\n", true, ""},
      {"1\n2\n", "1\n3\n", true, "line 2, byte 1: expected \"2\", got \"3\""},
      {"", "", true, ""},
      {"7", "7\n", true, "line 1, byte 2: expected end of file, got \"\\n\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.answer) + " | " + c.output);
    for (const std::size_t step :
         {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20}) {
      TextReader answer(c.answer, step), output(c.output, step);
      const Comparison comparison = Compare(answer, output, c.exact);
      EXPECT_EQ(comparison.result,
                *c.difference ? Comparison::kDiffer : Comparison::kAgree);
      EXPECT_EQ(comparison.difference, c.difference);
    }
  }
}

// Past the buffer's size: the places count on across reads, and a word
// longer than a buffer compares whole.
TEST(Compare, ReadsLargeFilesThroughItsBuffer) {
  std::string answer, output;
  for (int line = 1; line <= 100000; ++line) {
    answer += std::to_string(line) + " x\n";
    output += std::to_string(line) + " x\r\n";
  }
  const std::string long_word(300000, 'a');
  answer += long_word + "b\n";
  output += long_word + "c\n";
  TextReader a(answer, 1 << 20), b(output, 1 << 20);
  EXPECT_EQ(Compare(a, b, false).difference,
            "line 100001, word 1: expected " + std::string(40, 'a') +
                "..., got " + std::string(40, 'a') +
                "... (they part at their byte 300001)");
  TextReader c(answer, 1 << 20), d(answer, 7777);
  EXPECT_EQ(Compare(c, d, true).result, Comparison::kAgree);
}

// The words of a text with their places, as a line names them.
struct Word {
  std::string text;
  std::int64_t line, word;
};
std::vector<Word> Words(const std::string& text) {
  std::vector<Word> words;
  std::int64_t line = 1, word = 0;
  std::size_t k = 0;
  while (k < text.size()) {
    if (text[k] == '\n') ++line, word = 0;
    if (std::string(" \t\r\n").find(text[k]) != std::string::npos) {
      ++k;
      continue;
    }
    const std::size_t end = text.find_first_of(" \t\r\n", k);
    words.push_back({text.substr(k, end - k), line, ++word});
    k = end == std::string::npos ? text.size() : end;
  }
  return words;
}

// What the comparison must say, found the plain way: all the words of each.
std::string Expected(const std::string& answer, const std::string& output) {
  const std::vector<Word> a = Words(answer), b = Words(output);
  for (std::size_t i = 0;; ++i) {
    if (i == a.size() && i == b.size()) return "";
    const auto at = [](const Word& w) {
      return "line " + std::to_string(w.line) + ", word " +
             std::to_string(w.word) + ": ";
    };
    if (i == a.size())
      return at(b[i]) + "expected end of file, got " + ShownWord(b[i].text);
    if (i == b.size() || a[i].text != b[i].text)
      return at(a[i]) + "expected " + ShownWord(a[i].text) + ", got " +
             (i == b.size() ? "end of file" : ShownWord(b[i].text));
  }
}

// Texts made of few characters, most of them alike, so that the two files
// hold the same bytes for a while and then part, and may part again: each
// way they can part, at each place in a buffer.
TEST(Compare, SaysWhatTheWordsOfBothFilesSay) {
  std::mt19937 random(20261219);
  const std::string alphabet = "1122  \n\r\t";
  for (int round = 0; round < 5000; ++round) {
    std::string answer;
    const std::size_t length = random() % 80;
    for (std::size_t k = 0; k < length; ++k)
      answer += alphabet[random() % alphabet.size()];
    std::string output = answer;
    for (int edits = static_cast<int>(random() % 6); edits > 0; --edits) {
      const std::size_t at = output.empty() ? 0 : random() % output.size();
      switch (random() % 3) {
        case 0:
          output.insert(at, 1, alphabet[random() % alphabet.size()]);
          break;
        case 1:
          if (!output.empty()) output.erase(at, 1);
          break;
        default:
          if (!output.empty())
            output[at] = alphabet[random() % alphabet.size()];
      }
    }
    SCOPED_TRACE(::testing::PrintToString(answer) + " against " +
                 ::testing::PrintToString(output));
    const std::size_t step = 1 + random() % 7;
    TextReader a(answer, step), b(output, step);
    EXPECT_EQ(Compare(a, b, false).difference, Expected(answer, output));
  }
}

TEST(Compare, TellsWhichFileCouldNotBeRead) {
  for (const bool exact : {false, true}) {
    TextReader answer("1 2 3", 1, true), output("1 2 3", 1);
    EXPECT_EQ(Compare(answer, output, exact).result,
              Comparison::kAnswerUnreadable);
    TextReader answer2("1 2 3", 1), output2("1 2 3", 1, true);
    EXPECT_EQ(Compare(answer2, output2, exact).result,
              Comparison::kOutputUnreadable);
  }
}

// A word that differs is read only as far as a line shows it: an output of
// one endless word (a file made large without writing it, all NULs) has its
// verdict at once.
TEST(Compare, ReadsAWordThatDiffersOnlyAsFarAsItIsShown) {
  std::string nuls;
  for (int i = 0; i < 40; ++i) nuls += "\\x00";
  const struct {
    const char* answer;
    std::string difference;
  } cases[] = {
      {"1 2", "line 1, word 1: expected 1, got " + nuls + "..."},
      {"", "line 1, word 1: expected end of file, got " + nuls + "..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    TextReader answer(c.answer, 1 << 20);
    TextReader output(std::string(4096, '\0'), 1 << 20, false, true);
    EXPECT_EQ(Compare(answer, output, false).difference, c.difference);
    EXPECT_LT(output.given(), 1u << 20);
  }
}

TEST(ShownWord, CutsAtFortyCharactersAndEscapesWhatCouldWorkATerminal) {
  const struct {
    std::string word, shown;
  } cases[] = {
      {"42", "42"},
      {std::string(40, 'x'), std::string(40, 'x')},
      {std::string(41, 'x'), std::string(40, 'x') + "..."},
      {"T\u1ed4NG", "T\u1ed4NG"},
      {"\x1b[2J", "\\x1B[2J"},
      {"a\xff"
       "b",
       "a\\xFFb"},
      {"\xe1\xbb", "\\xE1\\xBB"},  // a character cut short
      {"\x7f", "\\x7F"},
      {"a\xc2\x9b"
       "2J",
       "a\\xC2\\x9B2J"},  // the C1 CSI
      {"\xe2\x80\xae"
       "ab",
       "\\xE2\\x80\\xAEab"},                         // right-to-left override
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},           // a surrogate
      {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
      {"\xe0\x80\xaf", "\\xE0\\x80\\xAF"},           // overlong
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},      // an emoji stays
      {"abc\xe2\x80\x8b", "abc\\xE2\\x80\\x8B"},     // a zero-width space
      {"\xef\xbb\xbf"
       "1",
       "\\xEF\\xBB\\xBF1"},                          // a byte order mark
      {"\xf3\xa0\x80\x81", "\\xF3\\xA0\\x80\\x81"},  // a tag
  };
  for (const auto& c : cases) EXPECT_EQ(ShownWord(c.word), c.shown);
  std::string vietnamese;
  for (int i = 0; i < 41; ++i) vietnamese += "\u1ed4";
  EXPECT_EQ(ShownWord(vietnamese), vietnamese.substr(0, 120) + "...");
}

}  // namespace
