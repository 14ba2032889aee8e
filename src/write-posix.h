// Writing to files and streams on POSIX systems.
#ifndef ANSWERGEN_WRITE_POSIX_H_
#define ANSWERGEN_WRITE_POSIX_H_

#include <string>

/// Writes the whole text to fd, going on after interruptions. Returns false
/// when the output is gone (closed, a pipe without reader): the text is lost
/// then, but not the run.
bool WriteAll(int fd, const std::string& text);

/// Opens a file that a program's stream is appended to, never through a
/// link. Returns its descriptor, or -1 for "" and on failure.
int OpenStream(const std::string& name);

/// Writes a line of the tool's own where a program's errors go: to the end
/// of the file, or to the tool's standard error where it is "".
void ReportTo(const std::string& error_stream, const std::string& line);

#endif  // ANSWERGEN_WRITE_POSIX_H_
