#include "builtins-posix.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "names-posix.h"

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
// if `in` ends first. Returns 0 or an errno.
int CopyContents(int in, int out, off_t size) {
  bool use_sendfile = false;
  off_t done = 0;
  while (done < size) {
    const size_t chunk = static_cast<size_t>(
        std::min<off_t>(size - done, static_cast<off_t>(1) << 30));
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

// Opens a file that a command reads: as written, else found ignoring case.
int OpenToRead(const std::string& name, std::string* path) {
  *path = PosixSeparators(name);
  int fd = open(path->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0 || !NotFound(errno)) return fd;
  const std::optional<std::string> found = FindIgnoringCase(name);
  if (!found) {
    errno = ENOENT;
    return -1;
  }
  *path = *found;
  return open(path->c_str(), O_RDONLY | O_CLOEXEC);
}

// Opens a file that a command writes, creating it where it is not there.
int OpenToWrite(const std::string& name, std::string* path, int flags) {
  *path = PosixSeparators(name);
  const int mode = O_WRONLY | O_CREAT | O_CLOEXEC | flags;
  int fd = open(path->c_str(), mode, 0666);
  if (fd >= 0 || !NotFound(errno)) return fd;
  const std::optional<std::string> found = PathForWriting(name);
  if (!found) {
    errno = ENOENT;
    return -1;
  }
  *path = *found;
  return open(path->c_str(), mode, 0666);
}

}  // namespace

int DeleteFile(const std::string& name, std::string* message) {
  std::string path = PosixSeparators(name);
  if (unlink(path.c_str()) == 0) return 0;
  if (NotFound(errno)) {
    const std::optional<std::string> found = FindIgnoringCase(name);
    if (!found) return Failure(message, "Could Not Find " + name);
    path = *found;
    if (unlink(path.c_str()) == 0) return 0;
  }
  if (errno == EISDIR)
    return Failure(message, name + " is a folder; del removes files only");
  return Failure(message, "Cannot delete " + name + ": " + Reason(errno));
}

int CopyFile(const std::string& from, const std::string& to,
             std::string* message) {
  std::string from_path, to_path;
  const int in = OpenToRead(from, &from_path);
  if (in < 0) {
    if (errno == ENOENT)
      return Failure(message, "The system cannot find the file " + from);
    return Failure(message, "Cannot read " + from + ": " + Reason(errno));
  }
  struct stat from_st, to_st;
  std::string failure;
  int out = -1;
  if (fstat(in, &from_st) != 0) {
    failure = "Cannot read " + from + ": " + Reason(errno);
  } else if (S_ISDIR(from_st.st_mode)) {
    failure = from + " is a folder; copy copies files only";
  } else if ((out = OpenToWrite(to, &to_path, 0)) < 0) {
    failure = errno == ENOENT   ? "The system cannot find the path " + to
              : errno == EISDIR ? "Cannot replace the folder " + to
                                : "Cannot write " + to + ": " + Reason(errno);
  } else if (fstat(out, &to_st) != 0) {
    failure = "Cannot write " + to + ": " + Reason(errno);
  } else if (to_st.st_dev == from_st.st_dev && to_st.st_ino == from_st.st_ino) {
    failure = "The file cannot be copied onto itself.";
  } else {
    // An empty target is not truncated: on ext4 a truncation makes the
    // close start writing the whole new content out at once.
    int error = to_st.st_size == 0 || ftruncate(out, 0) == 0 ? 0 : errno;
    if (error == 0) error = CopyContents(in, out, from_st.st_size);
    if (close(out) != 0 && error == 0) error = errno;
    out = -1;
    if (error != 0) {
      unlink(to_path.c_str());  // no partial copy is left behind
      failure = "Cannot copy " + from + " to " + to + ": " + Reason(error);
    }
  }
  if (out >= 0) close(out);
  close(in);
  if (!failure.empty()) return Failure(message, failure);
  return 0;
}

int MoveFile(const std::string& from, const std::string& to,
             std::string* message) {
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
  const int in = OpenToRead(from, &from_path);
  if (in < 0 && errno == ENOENT)
    return Failure(message, "The system cannot find the file " + from);
  struct stat st;
  if (in < 0 || fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int error = in < 0 ? errno : EISDIR;
    if (in >= 0) close(in);
    return Failure(message,
                   "Cannot move " + from + " to " + to + ": " + Reason(error));
  }
  const std::size_t slash = to_path.rfind('/');
  const std::string temporary =
      (slash == std::string::npos ? "" : to_path.substr(0, slash + 1)) +
      ".answergen-" + std::to_string(getpid()) + ".part";
  int error = 0;
  const int out =
      open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out < 0) {
    error = errno;
  } else {
    error = CopyContents(in, out, st.st_size);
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
