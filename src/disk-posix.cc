#include "disk-posix.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stddef.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <unistd.h>

#include <iterator>
#include <limits>
#include <memory>

#include "builtins-posix.h"
#include "names-posix.h"
#include "write-posix.h"

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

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

}  // namespace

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
  for (const auto& [path, lock] : locks_) close(lock);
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
    return RemoveTree(path).empty();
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
std::string PosixDisk::PathProblem(const std::vector<std::string>& paths) {
  std::string longest;
  for (const std::string& path : paths)
    if (path.size() > longest.size()) longest = path;
  if (longest.size() < PATH_MAX) return "";
  return "the path " + longest + " is " +
         std::to_string(longest.size() - PATH_MAX + 1) +
         " bytes too long for this system (at most " +
         std::to_string(PATH_MAX - 1) + ")";
}

std::string PosixDisk::Obstacle(const std::string& name) {
  return WorkingFileObstacle(name);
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
  if (!RemoveTree(path).empty() || mkdir(path.c_str(), 0777) != 0 ||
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

std::string PosixDisk::RemoveFolder(const std::string& name) {
  const std::string path = PosixSeparators(name);
  for (auto made = made_.begin(); made != made_.end();)
    made =
        made->compare(0, path.size(), path) == 0 ? made_.erase(made) : ++made;
  for (auto made = identities_.begin(); made != identities_.end();)
    made = made->first.compare(0, path.size(), path) == 0
               ? identities_.erase(made)
               : ++made;
  return RemoveTree(path);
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
  if (!RemoveTree(fresh).empty()) return false;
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

namespace {

// FNV-1a, 64 bits: a short, stable digest of a name for a socket's address.
std::uint64_t Digest(const std::string& text) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (char c : text)
    hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
  return hash;
}

std::string Hex(std::uint64_t value) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  do {
    hex.insert(hex.begin(), kDigits[value & 15]);
    value >>= 4;
  } while (value != 0);
  return hex;
}

}  // namespace

// A lock is the address of a socket in the abstract namespace, made of the
// working folder's identity and the name's folded form: it needs no file,
// leaves nothing behind, and ends with the last process that holds the
// socket, however it ends. The names of one task, or one program, in any
// case fold alike; a task's lock and a program's of the same name are one.
// Every program the run starts holds the sockets too (they are inherited),
// so a solution that outlives a run killed with SIGKILL keeps the next run
// waiting until it ends, rather than writing into that run's tests; and no
// program can give a lock back, as closing its own copy does not.
LockResult PosixDisk::TryLock(const std::vector<std::string>& names,
                              std::string* why) {
  struct stat folder;
  if (stat(".", &folder) != 0) {
    *why = std::string("cannot read the working folder to lock it: ") +
           strerror(errno);
    return LockResult::kFailed;
  }
  std::map<std::string, int> taken;
  const auto give_back = [&taken] {
    for (const auto& [key, fd] : taken) close(fd);
  };
  for (const std::string& name : names) {
    const std::string key = UpperCase(LowerCase(name));
    if (locks_.count(key) || taken.count(key)) continue;
    const std::string address =
        "answergen-lock/" + Hex(static_cast<std::uint64_t>(folder.st_dev)) +
        "/" + Hex(static_cast<std::uint64_t>(folder.st_ino)) + "/" +
        Hex(Digest(key));
    struct sockaddr_un socket_address = {};
    socket_address.sun_family = AF_UNIX;
    address.copy(socket_address.sun_path + 1, address.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const socklen_t length = static_cast<socklen_t>(
        offsetof(struct sockaddr_un, sun_path) + 1 + address.size());
    if (fd >= 0 && bind(fd, reinterpret_cast<struct sockaddr*>(&socket_address),
                        length) == 0) {
      taken[key] = fd;
      continue;
    }
    const int error = errno;
    if (fd >= 0) close(fd);
    give_back();
    if (error == EADDRINUSE) {
      *why = name;
      return LockResult::kBusy;
    }
    *why = "cannot lock " + name + ": " + strerror(error);
    return LockResult::kFailed;
  }
  locks_.insert(taken.begin(), taken.end());
  return LockResult::kTaken;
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
