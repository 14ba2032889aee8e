// Splitting a command text into its words, as the Windows interpreter does.
#ifndef ANSWERGEN_WORDS_H_
#define ANSWERGEN_WORDS_H_

#include <string>
#include <vector>

/// Returns the words of a command text: split at blanks (spaces and tabs),
/// a double-quoted stretch kept in one word with its quotes dropped. An
/// unclosed quote runs to the end of the text.
std::vector<std::string> SplitWords(const std::string& text);

#endif  // ANSWERGEN_WORDS_H_
