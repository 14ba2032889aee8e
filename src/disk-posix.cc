#include "disk-posix.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <iterator>
#include <limits>
#include <memory>

#include "builtins-posix.h"
#include "names-posix.h"
#include "write-posix.h"

namespace {

// The folder a Windows name means: as written, else found ignoring case.
std::optional<std::string> FindFolder(const std::string& name) {
  const std::string path = PosixSeparators(name);
  struct stat st;
  if (stat(path.c_str(), &st) == 0)
    return S_ISDIR(st.st_mode) ? std::optional(path) : std::nullopt;
  std::optional<std::string> found = FindIgnoringCase(name);
  if (found && stat(found->c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return found;
  return std::nullopt;
}

// The path of a name in its folder as found ignoring case (the name itself
// as written), as the folder a task's files are looked for in.
std::string InFoundFolder(const std::string& name) {
  const std::string path = PosixSeparators(name);
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return path;
  const std::optional<std::string> folder = FindFolder(path.substr(0, slash));
  return folder ? *folder + path.substr(slash) : path;
}

// Removes the entry `name` of the folder `at` (whose path is `path`), a
// folder with all it holds. Returns whether nothing stands there now; where
// something does, the path of what is left first and why in *left.
bool RemoveEntry(int at, const std::string& path, const char* name,
                 std::string* left) {
  const auto fail = [&](const std::string& where, int error) {
    *left = where + ": " + strerror(error);
    return false;
  };
  if (unlinkat(at, name, 0) == 0 || errno == ENOENT) return true;
  if (errno != EISDIR && errno != EPERM) return fail(path, errno);
  struct stat st;
  if (fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT || fail(path, errno);
  if (!S_ISDIR(st.st_mode)) return fail(path, EPERM);
  // A folder whose program took the right to read or write it away gets
  // it back where it is the user's, before it is read.
  if ((st.st_mode & S_IRWXU) != S_IRWXU && st.st_uid == geteuid())
    fchmodat(at, name, (st.st_mode & 07777) | S_IRWXU, 0);
  // Opened as a folder and never through a link.
  const int fd =
      openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || fail(path, errno);
  DIR* folder = fdopendir(fd);
  if (!folder) {
    const int error = errno;
    close(fd);
    return fail(path, error);
  }
  bool gone = true;
  while (const struct dirent* entry = readdir(folder)) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
      continue;
    std::string failed;
    if (!RemoveEntry(dirfd(folder), path + "/" + entry->d_name, entry->d_name,
                     &failed) &&
        gone) {
      gone = false;
      *left = failed;
    }
  }
  closedir(folder);
  if (unlinkat(at, name, AT_REMOVEDIR) != 0 && errno != ENOENT && gone)
    return fail(path, errno);
  return gone;
}

// Removes what stands at the path (a POSIX path): a folder with all it
// holds, links removed and never followed; a folder of the user's that
// cannot be read or written is given those rights first. Returns whether
// nothing stands there now; where something does, its path and why in
// *left.
bool RemoveTree(const std::string& path, std::string* left) {
  return RemoveEntry(AT_FDCWD, path, path.c_str(), left);
}

bool RemoveTree(const std::string& path) {
  std::string left;
  return RemoveTree(path, &left);
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

// The folder is held open: its mode can be set back through it however a
// solution left it.
PosixDisk::PosixDisk()
    : working_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  struct stat st;
  if (working_ >= 0 && fstat(working_, &st) == 0)
    working_mode_ = st.st_mode & 07777;
}

PosixDisk::~PosixDisk() {
  if (working_ >= 0) close(working_);
}

bool PosixDisk::FileExists(const std::string& name) {
  return FindFile(name).has_value();
}

bool PosixDisk::SameName(const std::string& a, const std::string& b) const {
  return SameNameIgnoringCase(a, b);
}

std::size_t PosixDisk::NameLength(const std::string& name) const {
  return name.size();
}

const char* PosixDisk::LengthUnit() const { return "bytes"; }

Entry PosixDisk::Look(const std::string& name, bool follow_links) {
  std::string path = PosixSeparators(name);
  struct stat st;
  const auto look = follow_links ? stat : lstat;
  if (look(path.c_str(), &st) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) return {Entry::kOther, 0};
    const std::optional<std::string> found = FindIgnoringCase(name);
    if (!found || look(found->c_str(), &st) != 0) return {};
  }
  if (S_ISREG(st.st_mode)) return {Entry::kFile, st.st_nlink};
  if (S_ISLNK(st.st_mode)) return {Entry::kLink, 0};
  if (S_ISDIR(st.st_mode)) return {Entry::kFolder, 0};
  if (S_ISFIFO(st.st_mode)) return {Entry::kPipe, 0};
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return {Entry::kDevice, 0};
  return {Entry::kOther, 0};
}

std::string PosixDisk::NameOnDisk(const std::string& name) {
  if (access(PosixSeparators(name).c_str(), F_OK) == 0) return name;
  return FindIgnoringCase(name).value_or(name);
}

// What a run made at a working file's name goes whatever it is, under
// every case of the name. A file there as written is the common case, and
// takes a system call or two: only a solution could have made other cases
// beside it, and they go when the name itself is looked for and not found
// (the clean-up's removal, at the latest).
bool PosixDisk::Remove(const std::string& name) {
  const std::string path = PosixSeparators(name);
  const bool solutions = InSolutionFolder(name);
  if (unlink(path.c_str()) == 0) {
    if (solutions) RemoveAliases(path);
    return true;
  }
  // Elsewhere (the run folder's block files) only the tool writes, by
  // these very names.
  if (!solutions) {
    if (errno == ENOENT) return true;
    return RemoveTree(path);
  }
  std::string ignored;
  if (DeleteFile(name, &ignored) == 0) return true;
  const std::size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "" : path.substr(0, slash + 1);
  for (const std::string& entry :
       EntriesIgnoringCase(folder, path.substr(folder.size()))
           .value_or(std::vector<std::string>()))
    RemoveTree(folder + entry);
  return Look(name, false).kind == Entry::kNothing;
}

// A copy here is always a new file of the run's, and a file's own mode
// does not keep it from being replaced or removed: only its folder's does.
bool PosixDisk::MakeWritable(const std::string& name) {
  return FileExists(name);
}

// Every path is handed to the system relative to the working folder, so
// only a path too long for one system call fails.
PathLength PosixDisk::MeasurePath(const std::string& path) {
  return {path, path.size(), PATH_MAX - 1};
}

// A folder at the name, or at another case of it a file that is not the one
// at the name itself (on Windows the two would be one file; here it is the
// user's).
Obstacle PosixDisk::FindObstacle(const std::string& name) {
  const std::string path = PosixSeparators(name);
  const std::size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string part = path.substr(folder.size());
  struct stat exact;
  const bool there = lstat(path.c_str(), &exact) == 0;
  if (there && S_ISDIR(exact.st_mode)) return {Obstacle::kFolder, ""};
  for (const std::string& other :
       EntriesIgnoringCase(folder, part).value_or(std::vector<std::string>())) {
    struct stat st;
    if (other == part || lstat((folder + other).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) return {Obstacle::kFolderInOtherCase, other};
    if (!there || !SameFile(st, exact))
      return {Obstacle::kFileInOtherCase, other};
  }
  return {};
}

std::optional<std::vector<std::string>> PosixDisk::Folders(
    const std::string& folder) {
  const std::optional<std::string> path = FindFolder(folder);
  if (!path) return std::nullopt;
  return SubFolders(*path);
}

bool PosixDisk::MakeFolder(const std::string& name) {
  const std::string path = PosixSeparators(name);
  struct stat st;
  if (!RemoveTree(path) || mkdir(path.c_str(), 0777) != 0 ||
      lstat(path.c_str(), &st) != 0)
    return false;
  made_.insert(path);
  identities_[path] = {st.st_dev, st.st_ino};
  return true;
}

namespace {

// Gives the user back the right to read, write and enter a folder of theirs
// that a program took them from.
void GiveRightsBack(const std::string& path, const struct stat& st) {
  if ((st.st_mode & S_IRWXU) != S_IRWXU && st.st_uid == geteuid())
    chmod(path.c_str(), (st.st_mode & 07777) | S_IRWXU);
}

}  // namespace

bool PosixDisk::KeepFolder(const std::string& folder) {
  struct stat st;
  if (folder.empty()) {
    // The working folder is the user's: what a solution took from its mode
    // goes back as it was.
    if (working_ >= 0 && fstat(working_, &st) == 0 &&
        (st.st_mode & 07777) != working_mode_ && st.st_uid == geteuid())
      fchmod(working_, working_mode_);
    return true;
  }
  const std::string path = PosixSeparators(folder);
  const std::size_t slash = path.rfind('/');
  if (slash != std::string::npos) {
    const std::string holder = path.substr(0, slash);
    if (identities_.count(holder) && lstat(holder.c_str(), &st) == 0 &&
        S_ISDIR(st.st_mode))
      GiveRightsBack(holder, st);
  }
  const auto identity = identities_.find(path);
  if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
      (identity == identities_.end() ||
       identity->second == std::make_pair(st.st_dev, st.st_ino))) {
    GiveRightsBack(path, st);
    return true;
  }
  MakeFolder(folder);
  return false;
}

bool PosixDisk::RemoveFolder(const std::string& name, std::string* why) {
  const std::string path = PosixSeparators(name);
  for (auto made = made_.begin(); made != made_.end();)
    made =
        made->compare(0, path.size(), path) == 0 ? made_.erase(made) : ++made;
  for (auto made = identities_.begin(); made != identities_.end();)
    made = made->first.compare(0, path.size(), path) == 0
               ? identities_.erase(made)
               : ++made;
  return RemoveTree(path, why);
}

std::uint64_t PosixDisk::FreeSpace(const std::string& folder) {
  struct statvfs st;
  if (statvfs(PosixSeparators(folder).c_str(), &st) != 0)
    return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
}

bool PosixDisk::Append(const std::string& file, const std::string& text) {
  const int fd = OpenStream(file);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, text);
  return close(fd) == 0 && written;
}

namespace {

class PosixFileReader : public FileReader {
 public:
  PosixFileReader(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  PosixFileReader(const PosixFileReader&) = delete;
  PosixFileReader& operator=(const PosixFileReader&) = delete;
  ~PosixFileReader() override { close(fd_); }

  std::int64_t Read(char* into, std::size_t size) override {
    for (;;) {
      const ssize_t got = read(fd_, into, size);
      if (got >= 0 || errno != EINTR) return got;
    }
  }
  std::uint64_t Size() const override { return size_; }

 private:
  int fd_;
  std::uint64_t size_;
};

}  // namespace

// The file is opened without waiting (a pipe put there would otherwise keep
// the open waiting for a writer), and read only once it is known to be a
// regular file.
std::unique_ptr<FileReader> PosixDisk::OpenFile(const std::string& name,
                                                bool follow_links,
                                                std::string* why) {
  std::string path = PosixSeparators(name);
  struct stat st;
  const auto look = follow_links ? stat : lstat;
  if (look(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
    const std::optional<std::string> found = FindIgnoringCase(name);
    if (!found) {
      why->clear();
      return nullptr;
    }
    path = *found;
  }
  const int fd =
      open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY |
                             (follow_links ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    const int error = errno;
    *why = error == ELOOP ? "a link" : error == ENOENT ? "" : strerror(error);
    return nullptr;
  }
  if (fstat(fd, &st) != 0) {
    *why = strerror(errno);
    close(fd);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    *why = S_ISDIR(st.st_mode) ? "a folder" : "not a regular file";
    close(fd);
    return nullptr;
  }
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return std::make_unique<PosixFileReader>(
      fd, static_cast<std::uint64_t>(st.st_size));
}

// The new file is made afresh: whatever stood at its own name goes first,
// and it is opened only where nothing stands, so that a link put there
// cannot take the text elsewhere.
bool PosixDisk::ReplaceFile(const std::string& name, const std::string& text) {
  const std::string path = InFoundFolder(name);
  const std::string fresh = path + ".new";
  if (!RemoveTree(fresh)) return false;
  const int fd =
      open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
           0666);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, text) && fsync(fd) == 0;
  if (close(fd) == 0 && written && rename(fresh.c_str(), path.c_str()) == 0)
    return true;
  unlink(fresh.c_str());
  return false;
}

bool PosixDisk::MoveAside(const std::string& name, const std::string& to) {
  return rename(InFoundFolder(name).c_str(), InFoundFolder(to).c_str()) == 0;
}

// The run folder is made too, but holds the private folders rather than
// running a solution itself.
bool PosixDisk::InSolutionFolder(const std::string& name) const {
  const std::string path = PosixSeparators(name);
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return true;
  const std::string folder = path.substr(0, slash);
  const auto made = made_.find(folder);
  if (made == made_.end()) return false;
  const auto next = std::next(made);
  return next == made_.end() || next->compare(0, slash + 1, folder + "/") != 0;
}
