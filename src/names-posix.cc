#include "names-posix.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "ascii.h"

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::string Join(const std::string& folder, const std::string& part) {
  if (folder.empty()) return part;
  if (folder.back() == '/') return folder + part;
  return folder + "/" + part;
}

// Opens a folder to read its entries. The folder's access time is left
// alone where the file system allows it: these reads come several times a
// test, and each change of the time is a write to the disk.
int OpenFolder(const std::string& folder) {
  const char* path = folder.empty() ? "." : folder.c_str();
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  const int fd = open(path, flags | O_NOATIME);
  if (fd >= 0 || errno != EPERM) return fd;
  return open(path, flags);  // O_NOATIME is for the folder's owner only
}

// The one entry of the folder whose name is `part` ignoring ASCII case.
std::optional<std::string> MatchIgnoringCase(const std::string& folder,
                                             const std::string& part) {
  if (part == "." || part == "..") return std::nullopt;
  const int fd = OpenFolder(folder);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> found;
  bool ambiguous = false;
  alignas(struct dirent64) char buffer[16384];
  ssize_t size;
  while ((size = getdents64(fd, buffer, sizeof buffer)) > 0) {
    for (ssize_t at = 0; at < size;) {
      const struct dirent64* entry =
          reinterpret_cast<const struct dirent64*>(buffer + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (!EqualsIgnoringCase(name, part)) continue;
      if (found) ambiguous = true;
      found = name;
    }
  }
  close(fd);
  if (ambiguous || size < 0) return std::nullopt;
  return found;
}

// The parts of a POSIX path, without empty ones.
std::vector<std::string> Split(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c != '/') {
      part += c;
    } else if (!part.empty()) {
      parts.push_back(part);
      part.clear();
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

}  // namespace

std::string PosixSeparators(std::string name) {
  for (char& c : name)
    if (c == '\\') c = '/';
  return name;
}

std::optional<std::string> FindIgnoringCase(const std::string& name) {
  const std::string plain = PosixSeparators(name);
  if (plain.empty() || plain.back() == '/') return std::nullopt;

  const std::vector<std::string> parts = Split(plain);
  std::string path = plain[0] == '/' ? "/" : "";
  bool exact_so_far = true;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string exact = Join(path, parts[i]);
    // Where every folder before it is there as written, the last part is
    // known not to be.
    const bool known_missing = exact_so_far && i + 1 == parts.size();
    if (!known_missing && Exists(exact)) {
      path = exact;
      continue;
    }
    exact_so_far = false;
    const std::optional<std::string> match = MatchIgnoringCase(path, parts[i]);
    if (!match) return std::nullopt;
    path = Join(path, *match);
  }
  return path;
}

std::optional<std::string> PathForWriting(const std::string& name) {
  const std::string plain = PosixSeparators(name);
  const std::size_t slash = plain.rfind('/');
  if (slash == std::string::npos)
    return plain.empty() ? std::nullopt : std::optional(plain);
  if (slash + 1 == plain.size()) return std::nullopt;
  if (slash == 0) return plain;
  const std::string folder = plain.substr(0, slash);
  if (Exists(folder)) return plain;
  const std::optional<std::string> found = FindIgnoringCase(folder);
  if (!found) return std::nullopt;
  return *found + plain.substr(slash);
}
