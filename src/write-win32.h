// Writing to standard streams and files on Windows.
#ifndef ANSWERGEN_WRITE_WIN32_H_
#define ANSWERGEN_WRITE_WIN32_H_

#include <windows.h>

#include <string>

/// Writes the whole UTF-8 text to the standard stream `which`: as UTF-16 to
/// a console, as bytes with CR LF line ends to a file or pipe. Returns false
/// when the output is gone; the text is lost then, but not the run.
bool WriteStandard(DWORD which, const std::string& text);

/// Writes the text's bytes with CR LF line ends to the file or pipe. Returns
/// whether all of them got there.
bool WriteWithLineEnds(HANDLE handle, const std::string& text);

/// Writes the bytes as they are. Returns whether all of them got there.
bool WriteBytes(HANDLE handle, const char* bytes, size_t size);

/// Opens a file that a program's stream is appended to, its handle
/// inherited by the programs started next. Returns the handle, or
/// INVALID_HANDLE_VALUE.
HANDLE OpenStream(const std::string& name);

/// Writes a line of the tool's own where a program's errors go: to the end
/// of the file, or to the tool's standard error where it is "".
void ReportTo(const std::string& error_stream, const std::string& line);

/// Returns the system's text for the last error of this thread.
std::string LastErrorText();

#endif  // ANSWERGEN_WRITE_WIN32_H_
