// Names as the Windows file system reads them.
#ifndef ANSWERGEN_NAMES_WIN32_H_
#define ANSWERGEN_NAMES_WIN32_H_

#include <string>

/// Returns whether two names are one name on Windows: equal but for the case
/// of their letters, by the file system's own ordinal comparison.
bool SameNameIgnoringCase(const std::string& a, const std::string& b);

#endif  // ANSWERGEN_NAMES_WIN32_H_
