// How a solution's output compares with a test's stored answer.
#ifndef ANSWERGEN_COMPARE_H_
#define ANSWERGEN_COMPARE_H_

#include <string>

#include "disk.h"

/// How two files compare.
struct Comparison {
  enum Result { kAgree, kDiffer, kAnswerUnreadable, kOutputUnreadable };
  Result result = kAgree;
  // With kDiffer, where and how: "line 3, word 2: expected 42, got 41".
  std::string difference;
};

/// Returns how the output compares with the answer. By words (runs of bytes
/// other than blanks, tabs, CR and LF): they agree when they hold the same
/// words in the same order, however the words are spaced and the lines end;
/// a difference is placed by the answer's line and word, or the output's
/// where the answer has ended. Or, where `exact`, by bytes, a difference
/// placed by line and byte. Each file is read once, from its start, as far
/// as the end of the first word that differs (where exact, the first byte),
/// in a buffer of a fixed size.
Comparison Compare(FileReader& answer, FileReader& output, bool exact);

/// Returns a word as a line shows it: its first 40 characters, then "..."
/// where it has more; control characters, characters that turn a line's
/// text around or cannot be seen, and bytes that are not UTF-8, as \xNN
/// escapes, so that no output can work the terminal or pass for another.
std::string ShownWord(const std::string& word);

#endif  // ANSWERGEN_COMPARE_H_
