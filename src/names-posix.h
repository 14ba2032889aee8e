// Windows file names on a POSIX file system: either separator, and a name
// that is not there as written found again ignoring case.
#ifndef ANSWERGEN_NAMES_POSIX_H_
#define ANSWERGEN_NAMES_POSIX_H_

#include <optional>
#include <string>
#include <vector>

/// Returns the path of the existing entry that a Windows name means when it
/// is not there as written (callers try that first): each part the name as
/// written where that exists, else the one entry of its folder whose name
/// matches ignoring case. Returns nothing when there is no such entry,
/// or more than one.
std::optional<std::string> FindIgnoringCase(const std::string& name);

/// Returns the path to write a file of this Windows name to: the folders
/// found as by FindIgnoringCase, the file's own name as written. Returns
/// nothing when a folder is missing.
std::optional<std::string> PathForWriting(const std::string& name);

/// Returns whether two names are one name on Windows: equal but for the case
/// of their letters, all letters and not only ASCII ones, each pair of
/// letters equal in upper or in lower case by the simple case mapping of the
/// C.UTF-8 locale whatever the user's locale. Bytes that are not UTF-8 must
/// be equal.
bool SameNameIgnoringCase(const std::string& a, const std::string& b);

/// Returns the name with each letter in lower case, by the same mapping.
std::string LowerCase(const std::string& name);

/// Returns the name with each letter in upper case, by the same mapping.
std::string UpperCase(const std::string& name);

/// Returns the names of the entries of a folder (a POSIX path, "" for the
/// working folder) that are `part` ignoring case, as written, `part` itself
/// among them where it is there; nothing when the folder cannot be read.
std::optional<std::vector<std::string>> EntriesIgnoringCase(
    const std::string& folder, const std::string& part);

/// Returns the names of the folders in a folder (a POSIX path), links to
/// folders among them, or nothing when it cannot be read.
std::optional<std::vector<std::string>> SubFolders(const std::string& folder);

/// Returns whether a POSIX path is a regular file, links followed.
bool IsRegularFile(const std::string& path);

/// Returns the regular file a Windows name means, links followed: as
/// written, else found ignoring case; nothing where there is none.
std::optional<std::string> FindFile(const std::string& name);

/// Returns the name with backslashes turned into slashes.
std::string PosixSeparators(std::string name);

#endif  // ANSWERGEN_NAMES_POSIX_H_
