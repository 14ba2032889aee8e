// The interpreter's built-in commands del, copy and move, done in-process.
// Each takes Windows names (see names-posix.h), returns 0 on success, and
// otherwise a non-zero status with a one-line reason in *message.
//
// A file that copy makes in a folder that a solution runs in (`aliased`)
// answers to its name in lower and in upper case as well, through links made
// where nothing else has those names, as a solution written on Windows
// expects; del removes them with it, as it removes every other case of the
// name.
#ifndef ANSWERGEN_BUILTINS_POSIX_H_
#define ANSWERGEN_BUILTINS_POSIX_H_

#include <string>

/// Removes the file or link (never a link's target), and every other file
/// or link of its folder whose name matches it ignoring case: on Windows
/// they are all this one file. Returns 0, also when nothing is there; 1 when
/// a folder stands at the name or a file cannot be removed.
int DeleteFile(const std::string& name, std::string* message);

/// Removes the names in lower and in upper case that copy gives a file in a
/// folder a solution runs in: nothing of the user's has them there.
void RemoveAliases(const std::string& path);

/// Copies the regular file `from` (links followed) to a new file `to` in the
/// kernel: whatever stood at `to`, a link say, is removed first, never
/// written through. Returns 0, or 1 with no partial `to` left behind; a
/// named pipe, a device or a folder is refused unread.
int CopyFile(const std::string& from, const std::string& to, bool aliased,
             std::string* message);

/// Removes what stands at the path (a POSIX path): a folder with all it
/// holds, links removed and never followed; a folder of the user's that
/// cannot be read or written is given those rights first. Returns "", also
/// when nothing is there, or the path of what is left and why.
std::string RemoveTree(const std::string& path);

/// Renames `from` to `to`, replacing a file or link `to`; across file systems
/// it copies and then deletes. Returns 0, or 1 with no partial `to` left
/// behind.
int MoveFile(const std::string& from, const std::string& to,
             std::string* message);

/// Returns why a working file of this name could not be made, replaced and
/// removed in its folder, or "": a folder stands at the name, or at another
/// case of it a file that is not the one at the name itself (on Windows the
/// two would be one file; here it is the user's).
std::string WorkingFileObstacle(const std::string& name);

#endif  // ANSWERGEN_BUILTINS_POSIX_H_
