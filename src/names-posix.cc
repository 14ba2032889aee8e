#include "names-posix.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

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

// The one entry of the folder whose name is `part` ignoring ASCII case.
std::optional<std::string> MatchIgnoringCase(const std::string& folder,
                                             const std::string& part) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> found;
  bool ambiguous = false;
  while (struct dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || !EqualsIgnoringCase(name, part))
      continue;
    if (found) ambiguous = true;
    found = name;
  }
  closedir(dir);
  if (ambiguous) return std::nullopt;
  return found;
}

std::optional<std::string> Resolve(const std::string& name, bool for_writing) {
  if (name.empty()) return std::nullopt;
  const std::string plain = PosixSeparators(name);
  if (Exists(plain)) return plain;

  std::vector<std::string> parts;
  std::string part;
  for (char c : plain) {
    if (c != '/') {
      part += c;
    } else if (!part.empty()) {
      parts.push_back(part);
      part.clear();
    }
  }
  if (part.empty()) return std::nullopt;  // names a folder
  parts.push_back(part);

  std::string path = plain[0] == '/' ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    const std::string exact = Join(path, parts[i]);
    if (Exists(exact)) {
      path = exact;
      continue;
    }
    std::optional<std::string> match = parts[i] == "." || parts[i] == ".."
                                           ? std::nullopt
                                           : MatchIgnoringCase(path, parts[i]);
    if (match) {
      path = Join(path, *match);
    } else if (last && for_writing) {
      path = exact;
    } else {
      return std::nullopt;
    }
  }
  return path;
}

}  // namespace

std::string PosixSeparators(std::string name) {
  for (char& c : name)
    if (c == '\\') c = '/';
  return name;
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::optional<std::string> FindExisting(const std::string& name) {
  return Resolve(name, false);
}

std::optional<std::string> PathForWriting(const std::string& name) {
  return Resolve(name, true);
}
