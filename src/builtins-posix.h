// The interpreter's built-in commands del, copy and move, done in-process.
// Each takes Windows names (see names-posix.h), returns 0 on success, and
// otherwise a non-zero status with a one-line reason in *message.
#ifndef ANSWERGEN_BUILTINS_POSIX_H_
#define ANSWERGEN_BUILTINS_POSIX_H_

#include <string>

/// Removes the file. Returns 0, or 1 when it is missing, a folder, or cannot
/// be removed.
int DeleteFile(const std::string& name, std::string* message);

/// Copies the file `from` to `to` in the kernel, replacing `to`. Returns 0,
/// or 1 with no partial `to` left behind.
int CopyFile(const std::string& from, const std::string& to,
             std::string* message);

/// Renames `from` to `to`, replacing a file `to`; across file systems it
/// copies and then deletes. Returns 0, or 1 with no partial `to` left behind.
int MoveFile(const std::string& from, const std::string& to,
             std::string* message);

#endif  // ANSWERGEN_BUILTINS_POSIX_H_
