#include "names-posix.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <vector>

namespace {

// The case mapping of C.UTF-8, made once; plain C (ASCII letters only) where
// the system lacks it. The process's own locale is left as it is.
locale_t CaseLocale() {
  static const locale_t locale = [] {
    locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return made ? made : newlocale(LC_CTYPE_MASK, "C", locale_t{});
  }();
  return locale;
}

// A byte that is not part of a UTF-8 sequence stands for itself, above the
// range of code points, where no case mapping touches it.
constexpr char32_t kRawByte = 0x110000;

// Decodes the code point at text[*i] and moves *i past it.
char32_t Decode(const std::string& text, std::size_t* i) {
  const unsigned char lead = static_cast<unsigned char>(text[*i]);
  const std::size_t length = lead < 0x80             ? 1
                             : (lead & 0xE0) == 0xC0 ? 2
                             : (lead & 0xF0) == 0xE0 ? 3
                             : (lead & 0xF8) == 0xF0 ? 4
                                                     : 0;
  if (length == 1) {
    ++*i;
    return lead;
  }
  char32_t point = length == 0 ? 0 : lead & (0x7F >> length);
  bool valid = length != 0 && *i + length <= text.size();
  for (std::size_t k = 1; valid && k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[*i + k]);
    valid = (next & 0xC0) == 0x80;
    point = (point << 6) | (next & 0x3F);
  }
  static const char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (!valid || point < kSmallest[length] || point > 0x10FFFF ||
      (point >= 0xD800 && point <= 0xDFFF)) {
    ++*i;
    return kRawByte + lead;
  }
  *i += length;
  return point;
}

void Encode(char32_t point, std::string* out) {
  if (point >= kRawByte) {
    *out += static_cast<char>(point - kRawByte);
  } else if (point < 0x80) {
    *out += static_cast<char>(point);
  } else if (point < 0x800) {
    *out += static_cast<char>(0xC0 | (point >> 6));
    *out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    *out += static_cast<char>(0xE0 | (point >> 12));
    *out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (point >> 18));
    *out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

char32_t Upper(char32_t point) {
  if (point >= kRawByte) return point;
  return static_cast<char32_t>(
      towupper_l(static_cast<wint_t>(point), CaseLocale()));
}

char32_t Lower(char32_t point) {
  if (point >= kRawByte) return point;
  return static_cast<char32_t>(
      towlower_l(static_cast<wint_t>(point), CaseLocale()));
}

template <typename Map>
std::string MapCase(const std::string& name, Map map) {
  std::string out;
  for (std::size_t i = 0; i < name.size();) Encode(map(Decode(name, &i)), &out);
  return out;
}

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

// Calls `visit` with the name and type (DT_*) of each entry of the folder
// ("" for the working folder). Returns false when the folder cannot be read.
template <typename Visit>
bool ForEachEntry(const std::string& folder, Visit visit) {
  const int fd = OpenFolder(folder);
  if (fd < 0) return false;
  alignas(struct dirent64) char buffer[16384];
  ssize_t size;
  while ((size = getdents64(fd, buffer, sizeof buffer)) > 0) {
    for (ssize_t at = 0; at < size;) {
      const struct dirent64* entry =
          reinterpret_cast<const struct dirent64*>(buffer + at);
      at += entry->d_reclen;
      const std::string name = entry->d_name;
      if (name != "." && name != "..") visit(name, entry->d_type);
    }
  }
  close(fd);
  return size == 0;
}

// The one entry of the folder whose name is `part` ignoring case.
std::optional<std::string> MatchIgnoringCase(const std::string& folder,
                                             const std::string& part) {
  if (part == "." || part == "..") return std::nullopt;
  std::vector<std::string> found;
  if (!ForEachEntry(folder,
                    [&](const std::string& name, unsigned char) {
                      if (SameNameIgnoringCase(name, part))
                        found.push_back(name);
                    }) ||
      found.size() != 1)
    return std::nullopt;
  return found[0];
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

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const char32_t x = Decode(a, &i), y = Decode(b, &j);
    // Raising alone misses letters that only lowering folds together, such
    // as the Kelvin sign and K.
    if (x != y && Upper(x) != Upper(y) && Lower(x) != Lower(y)) return false;
  }
  return i == a.size() && j == b.size();
}

std::string LowerCase(const std::string& name) { return MapCase(name, Lower); }

std::string UpperCase(const std::string& name) { return MapCase(name, Upper); }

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

std::optional<std::vector<std::string>> EntriesIgnoringCase(
    const std::string& folder, const std::string& part) {
  std::vector<std::string> found;
  if (!ForEachEntry(folder, [&](const std::string& name, unsigned char) {
        if (SameNameIgnoringCase(name, part)) found.push_back(name);
      }))
    return std::nullopt;
  return found;
}

std::optional<std::vector<std::string>> SubFolders(const std::string& folder) {
  std::vector<std::string> folders;
  if (!ForEachEntry(folder, [&](const std::string& name, unsigned char type) {
        struct stat st;
        if (type == DT_DIR ||
            ((type == DT_LNK || type == DT_UNKNOWN) &&
             stat(Join(folder, name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
          folders.push_back(name);
      }))
    return std::nullopt;
  return folders;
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

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> FindFile(const std::string& name) {
  std::string path = PosixSeparators(name);
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISREG(st.st_mode)) return path;
    return std::nullopt;
  }
  if (errno != ENOENT && errno != ENOTDIR) return std::nullopt;
  std::optional<std::string> found = FindIgnoringCase(name);
  if (found && IsRegularFile(*found)) return found;
  return std::nullopt;
}
