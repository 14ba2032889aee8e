// The interpreter's built-in commands del, copy and move, done in-process:
// a concern of POSIX systems alone, where no cmd carries them out. Each
// takes Windows names (see names-posix.h) and ends as a command does: with
// 0 on success, and otherwise a non-zero status with a one-line reason in
// *message.
//
// A file that copy makes in a folder that a solution runs in (`aliased`)
// answers to its name in lower and in upper case as well, through links made
// where nothing else has those names, as a solution written on Windows
// expects; del removes them with it, as it removes every other case of the
// name.
#ifndef ANSWERGEN_BUILTINS_POSIX_H_
#define ANSWERGEN_BUILTINS_POSIX_H_

#include <atomic>
#include <cstdint>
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
/// named pipe, a device or a folder is refused unread. Once `stopped` is
/// set it gives up at the next part of its copy.
int CopyFile(const std::string& from, const std::string& to, bool aliased,
             const std::atomic<bool>& stopped, std::string* message);

/// Renames `from` to `to`, replacing a file or link `to`; across file systems
/// it copies and then deletes. Returns 0, or 1 with no partial `to` left
/// behind. It gives up as CopyFile does.
int MoveFile(const std::string& from, const std::string& to,
             const std::atomic<bool>& stopped, std::string* message);

/// Returns how many bytes a copy of `from` (to `to`, where `moved` is set:
/// none where `to`'s folder is on `from`'s file system) would copy, as far
/// as can be told before it starts: 0 where `from` is not found.
std::uint64_t BytesToCopy(const std::string& from, const std::string& to,
                          bool moved);

#endif  // ANSWERGEN_BUILTINS_POSIX_H_
