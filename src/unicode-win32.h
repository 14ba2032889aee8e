// Text between the tool's UTF-8 and Windows' UTF-16: a concern of Windows
// alone, as POSIX systems take the tool's bytes as they are.
#ifndef ANSWERGEN_UNICODE_WIN32_H_
#define ANSWERGEN_UNICODE_WIN32_H_

#include <string>

/// Returns the UTF-16 form of a UTF-8 text.
std::wstring Widen(const std::string& text);

/// Returns the UTF-8 form of a UTF-16 text.
std::string Narrow(const std::wstring& text);

#endif  // ANSWERGEN_UNICODE_WIN32_H_
