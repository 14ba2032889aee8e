#include "builtins-posix.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "names-posix.h"
#include "run_files.h"

// Each command first tries its names as written, which is one system call
// when they are there; only a name that is not found is looked for again
// ignoring case.

namespace {

int Failure(std::string* message, std::string text) {
  *message = std::move(text);
  return 1;
}

std::string Reason(int error) { return strerror(error); }

bool NotFound(int error) { return error == ENOENT || error == ENOTDIR; }

// Copies `size` bytes from the start of `in` to `out` in the kernel, fewer
// if `in` ends first, in parts small enough (a few milliseconds each) that a
// stop is seen soon. Returns 0 or an errno: ECANCELED once stopped.
int CopyContents(int in, int out, off_t size,
                 const std::atomic<bool>& stopped) {
  bool use_sendfile = false;
  off_t done = 0;
  while (done < size) {
    if (stopped) return ECANCELED;
    const size_t chunk = static_cast<size_t>(
        std::min<off_t>(size - done, static_cast<off_t>(16) << 20));
    const ssize_t n =
        use_sendfile ? sendfile(out, in, nullptr, chunk)
                     : copy_file_range(in, nullptr, out, nullptr, chunk, 0);
    if (n > 0) {
      done += n;
    } else if (n == 0) {
      return 0;
    } else if (errno == EINTR) {
      continue;
    } else if (!use_sendfile &&
               (errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                errno == EOPNOTSUPP || errno == EPERM)) {
      use_sendfile = true;
    } else {
      return errno;
    }
  }
  return 0;
}

// A file in a folder a solution runs in also answers to its name in lower
// and in upper case, as a solution written on Windows expects: returns those
// other names, where `aliased`.
std::vector<std::string> AliasNames(const std::string& path, bool aliased) {
  std::vector<std::string> aliases;
  if (!aliased) return aliases;
  const std::size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string file = path.substr(folder.size());
  for (const std::string& alias :
       {folder + LowerCase(file), folder + UpperCase(file)})
    if (alias != path &&
        std::find(aliases.begin(), aliases.end(), alias) == aliases.end())
      aliases.push_back(alias);
  return aliases;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the entry at the path, a link and never its target, with the
// aliases that are links to the same file. Returns 0 or an errno.
int Unlink(const std::string& path, bool aliased) {
  const std::vector<std::string> aliases = AliasNames(path, aliased);
  if (aliases.empty()) {  // unlink(2) takes no folder
    if (unlink(path.c_str()) != 0) return errno;
    return 0;
  }
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  for (const std::string& alias : aliases) {
    struct stat other;
    if (lstat(alias.c_str(), &other) == 0 && SameFile(st, other))
      unlink(alias.c_str());
  }
  // On a file system that ignores case an alias was the file itself.
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return errno;
  return 0;
}

// Gives a new file in the working folder its aliases where nothing else
// has those names.
void MakeAliases(const std::string& path) {
  for (const std::string& alias : AliasNames(path, true))
    link(path.c_str(), alias.c_str());  // fails where the name is taken
}

const char* Kind(mode_t mode) {
  return S_ISDIR(mode)                    ? "a folder"
         : S_ISFIFO(mode)                 ? "a named pipe"
         : S_ISSOCK(mode)                 ? "a socket"
         : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                                          : "not a regular file";
}

// Opens a regular file that a command reads: as written, else found
// ignoring case; links are followed. Anything else (a named pipe, a device,
// a folder) is refused before it is opened, and again after.
// Finds the file a command reads, links followed: as written, else
// ignoring case. Returns 0 with its path and status, or the errno of the
// name as written.
int Locate(const std::string& name, std::string* path, struct stat* st) {
  *path = PosixSeparators(name);
  if (stat(path->c_str(), st) == 0) return 0;
  const int error = errno;
  const std::optional<std::string> found =
      NotFound(error) ? FindIgnoringCase(name) : std::nullopt;
  if (!found || stat(found->c_str(), st) != 0) return error;
  *path = *found;
  return 0;
}

// The folder part of a path, "" for none.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? ""
         : slash == 0               ? "/"
                                    : path.substr(0, slash);
}

int OpenToRead(const std::string& name, std::string* path, struct stat* st,
               std::string* message) {
  if (const int error = Locate(name, path, st); error != 0) {
    *message = NotFound(error) ? "The system cannot find the file " + name
                               : "Cannot read " + name + ": " + Reason(error);
    return -1;
  }
  if (!S_ISREG(st->st_mode)) {
    *message = name + " is " + Kind(st->st_mode) + ", not a file";
    return -1;
  }
  const int fd =
      open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0 || fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
    *message = "Cannot read " + name + ": " +
               (fd < 0 ? Reason(errno) : std::string(Kind(st->st_mode)));
    if (fd >= 0) close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

void RemoveAliases(const std::string& path) {
  for (const std::string& alias : AliasNames(path, true)) unlink(alias.c_str());
}

int DeleteFile(const std::string& name, std::string* message) {
  const std::string path = PosixSeparators(name);
  const std::string part = path.substr(path.rfind('/') + 1);
  std::string folder = FolderOf(path);
  int error = 0;
  bool folder_at_name = false;
  auto remove = [&](const std::string& at) {
    if (unlink(at.c_str()) == 0 || NotFound(errno)) return;
    const int failed = errno;
    struct stat st;
    if (lstat(at.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      folder_at_name = true;
    else if (error == 0)
      error = failed;
  };
  remove(path);
  // On Windows every name that matches ignoring case is this one file.
  std::optional<std::vector<std::string>> others =
      EntriesIgnoringCase(folder, part);
  if (!others) {  // the folder is not there as written
    const std::optional<std::string> found = FindIgnoringCase(folder);
    if (!found) return 0;  // nothing to delete is no failure
    folder = *found;
    others = EntriesIgnoringCase(folder, part);
  }
  for (const std::string& other : others.value_or(std::vector<std::string>()))
    remove(folder.empty()         ? other
           : folder.back() == '/' ? folder + other
                                  : folder + "/" + other);
  if (error != 0)
    return Failure(message, "Cannot delete " + name + ": " + Reason(error));
  if (folder_at_name)
    return Failure(message, name + " is a folder; del removes files only");
  return 0;
}

int CopyFile(const std::string& from, const std::string& to, bool aliased,
             const std::atomic<bool>& stopped, std::string* message) {
  std::string from_path, failure;
  struct stat from_st;
  const int in = OpenToRead(from, &from_path, &from_st, &failure);
  if (in < 0) return Failure(message, failure);

  // The copy is always a new file: what stands at the target's name, a link
  // to another file say, is removed, never written through.
  std::string to_path = PosixSeparators(to);
  struct stat to_st;
  const bool there = lstat(to_path.c_str(), &to_st) == 0;
  int out = -1;
  int error = 0;
  if (there && S_ISREG(to_st.st_mode) && SameFile(to_st, from_st)) {
    failure = "The file cannot be copied onto itself.";
  } else if (there && (error = Unlink(to_path, aliased)) != 0 &&
             !NotFound(error)) {
    failure = error == EISDIR ? "Cannot replace the folder " + to
                              : "Cannot replace " + to + ": " + Reason(error);
  } else {
    const int mode = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    out = open(to_path.c_str(), mode, 0666);
    if (out < 0 && NotFound(errno)) {
      if (const std::optional<std::string> path = PathForWriting(to)) {
        to_path = *path;
        out = open(to_path.c_str(), mode, 0666);
      } else {
        errno = ENOENT;
      }
    }
    if (out < 0) {
      failure = NotFound(errno) ? "The system cannot find the path " + to
                                : "Cannot write " + to + ": " + Reason(errno);
    } else {
      error = CopyContents(in, out, from_st.st_size, stopped);
      if (close(out) != 0 && error == 0) error = errno;
      if (error != 0) {
        unlink(to_path.c_str());  // no partial copy is left behind
        failure = "Cannot copy " + from + " to " + to + ": " + Reason(error);
      } else if (aliased) {
        MakeAliases(to_path);
      }
    }
  }
  close(in);
  if (!failure.empty()) return Failure(message, failure);
  return 0;
}

int MoveFile(const std::string& from, const std::string& to,
             const std::atomic<bool>& stopped, std::string* message) {
  std::string from_path = PosixSeparators(from);
  std::string to_path = PosixSeparators(to);
  if (rename(from_path.c_str(), to_path.c_str()) == 0) return 0;
  if (NotFound(errno)) {
    const std::optional<std::string> source = FindIgnoringCase(from);
    if (!source)
      return Failure(message, "The system cannot find the file " + from);
    const std::optional<std::string> target = PathForWriting(to);
    if (!target)
      return Failure(message, "The system cannot find the path " + to);
    from_path = *source;
    to_path = *target;
    if (rename(from_path.c_str(), to_path.c_str()) == 0) return 0;
  }
  if (errno == EISDIR)
    return Failure(message, "Cannot replace the folder " + to);
  if (errno != EXDEV)
    return Failure(message,
                   "Cannot move " + from + " to " + to + ": " + Reason(errno));

  // Another file system: copy beside the target under a temporary name, then
  // rename that over the target, so that the target is never partial.
  // (The kernel tells EXDEV before it looks for the source.)
  struct stat st;
  std::string failure;
  const int in = OpenToRead(from, &from_path, &st, &failure);
  if (in < 0) return Failure(message, failure);
  // The temporary name is the same for every run, so that what a killed
  // run left there goes now.
  const std::size_t slash = to_path.rfind('/');
  const std::size_t entry = slash == std::string::npos ? 0 : slash + 1;
  const std::string temporary =
      to_path.substr(0, entry) + PartialFile(to_path.substr(entry));
  int error = 0;
  unlink(temporary.c_str());
  const int out =
      open(temporary.c_str(),
           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (out < 0) {
    error = errno;
  } else {
    error = CopyContents(in, out, st.st_size, stopped);
    if (close(out) != 0 && error == 0) error = errno;
    if (error == 0 && rename(temporary.c_str(), to_path.c_str()) != 0)
      error = errno;
    if (error != 0) unlink(temporary.c_str());
  }
  close(in);
  if (error != 0)
    return Failure(message,
                   "Cannot move " + from + " to " + to + ": " + Reason(error));
  if (unlink(from_path.c_str()) != 0)
    return Failure(message, "Moved " + from + " to " + to +
                                " but cannot delete it: " + Reason(errno));
  return 0;
}

std::uint64_t BytesToCopy(const std::string& from, const std::string& to,
                          bool moved) {
  std::string from_path;
  struct stat from_st;
  if (Locate(from, &from_path, &from_st) != 0 || !S_ISREG(from_st.st_mode))
    return 0;
  if (moved) {
    const std::string folder = FolderOf(PosixSeparators(to));
    struct stat folder_st;
    if (stat(folder.empty() ? "." : folder.c_str(), &folder_st) == 0 &&
        folder_st.st_dev == from_st.st_dev)
      return 0;
  }
  return static_cast<std::uint64_t>(from_st.st_size);
}
