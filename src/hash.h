// Digests of files and texts: xxHash's XXH3, 128 bits, written as 32 hex
// digits. They tell whether bytes changed, not who changed them.
#ifndef ANSWERGEN_HASH_H_
#define ANSWERGEN_HASH_H_

#include <optional>
#include <string>

#include "disk.h"

/// Returns the digest of the bytes.
std::string HashText(const std::string& bytes);

/// Returns the digest of what the file reads from where it is to its end,
/// or nothing where it cannot be read to its end.
std::optional<std::string> HashReader(FileReader& file);

/// Returns the digest of a regular file's bytes, read once from its start
/// to its end, or nothing where it cannot be opened (see Disk::OpenFile; a
/// link at the name is followed only where asked) or read to its end.
std::optional<std::string> HashFile(Disk& disk, const std::string& name,
                                    bool follow_links = false);

#endif  // ANSWERGEN_HASH_H_
