// Comparing names the way Windows does: ASCII letters match in either case.
#ifndef ANSWERGEN_ASCII_H_
#define ANSWERGEN_ASCII_H_

#include <string>

/// Returns whether the two texts are equal ignoring the case of ASCII
/// letters (other bytes must be equal).
bool EqualsIgnoringCase(const std::string& a, const std::string& b);

#endif  // ANSWERGEN_ASCII_H_
