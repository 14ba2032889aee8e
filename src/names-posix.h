// Windows file names on a POSIX file system: either separator, and a name
// that is not there as written found again ignoring ASCII case.
#ifndef ANSWERGEN_NAMES_POSIX_H_
#define ANSWERGEN_NAMES_POSIX_H_

#include <optional>
#include <string>

/// Returns the path of the existing entry that a Windows name means when it
/// is not there as written (callers try that first): each part the name as
/// written where that exists, else the one entry of its folder whose name
/// matches ignoring ASCII case. Returns nothing when there is no such entry,
/// or more than one.
std::optional<std::string> FindIgnoringCase(const std::string& name);

/// Returns the path to write a file of this Windows name to: the folders
/// found as by FindIgnoringCase, the file's own name as written. Returns
/// nothing when a folder is missing.
std::optional<std::string> PathForWriting(const std::string& name);

/// Returns the name with backslashes turned into slashes.
std::string PosixSeparators(std::string name);

#endif  // ANSWERGEN_NAMES_POSIX_H_
