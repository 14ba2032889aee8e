// Writing to a file descriptor on POSIX systems.
#ifndef ANSWERGEN_WRITE_POSIX_H_
#define ANSWERGEN_WRITE_POSIX_H_

#include <string>

/// Writes the whole text to fd, going on after interruptions. Returns false
/// when the output is gone (closed, a pipe without reader): the text is lost
/// then, but not the run.
bool WriteAll(int fd, const std::string& text);

#endif  // ANSWERGEN_WRITE_POSIX_H_
