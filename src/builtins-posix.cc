#include "builtins-posix.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "names-posix.h"

namespace {

int Failure(std::string* message, std::string text) {
  *message = std::move(text);
  return 1;
}

std::string Reason(int error) { return strerror(error); }

// Copies the rest of `in` to `out` in the kernel. Returns 0 or an errno.
int CopyContents(int in, int out) {
  bool use_sendfile = false;
  for (;;) {
    const size_t chunk = 1 << 30;
    ssize_t n = use_sendfile
                    ? sendfile(out, in, nullptr, chunk)
                    : copy_file_range(in, nullptr, out, nullptr, chunk, 0);
    if (n > 0) continue;
    if (n == 0) return 0;
    if (errno == EINTR) continue;
    if (!use_sendfile &&
        (errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
         errno == EOPNOTSUPP || errno == EPERM)) {
      use_sendfile = true;
      continue;
    }
    return errno;
  }
}

// Copies the open file `in` to a new file at `path`. Returns 0 or an errno;
// on failure no file is left at `path`.
int CopyToNewFile(int in, const std::string& path, int flags) {
  int out = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0666);
  if (out < 0) return errno;
  int error = CopyContents(in, out);
  if (close(out) != 0 && error == 0) error = errno;
  if (error != 0) unlink(path.c_str());
  return error;
}

// The folder part of a path, with its trailing slash, or "" for none.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

int DeleteFile(const std::string& name, std::string* message) {
  const std::optional<std::string> path = FindExisting(name);
  if (!path) return Failure(message, "Could Not Find " + name);
  struct stat st;
  if (lstat(path->c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return Failure(message, name + " is a folder; del removes files only");
  if (unlink(path->c_str()) != 0)
    return Failure(message, "Cannot delete " + name + ": " + Reason(errno));
  return 0;
}

int CopyFile(const std::string& from, const std::string& to,
             std::string* message) {
  const std::optional<std::string> source = FindExisting(from);
  if (!source)
    return Failure(message, "The system cannot find the file " + from);
  const std::optional<std::string> target = PathForWriting(to);
  if (!target) return Failure(message, "The system cannot find the path " + to);

  const int in = open(source->c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0)
    return Failure(message, "Cannot read " + from + ": " + Reason(errno));
  struct stat from_st, to_st;
  int error = fstat(in, &from_st) == 0 ? 0 : errno;
  std::string failure;
  if (error != 0) {
    failure = "Cannot read " + from + ": " + Reason(error);
  } else if (S_ISDIR(from_st.st_mode)) {
    failure = from + " is a folder; copy copies files only";
  } else if (stat(target->c_str(), &to_st) == 0 && S_ISDIR(to_st.st_mode)) {
    failure = "Cannot replace the folder " + to;
  } else if (stat(target->c_str(), &to_st) == 0 &&
             to_st.st_dev == from_st.st_dev && to_st.st_ino == from_st.st_ino) {
    failure = "The file cannot be copied onto itself.";
  } else if ((error = CopyToNewFile(in, *target, O_TRUNC)) != 0) {
    failure = "Cannot copy " + from + " to " + to + ": " + Reason(error);
  }
  close(in);
  if (!failure.empty()) return Failure(message, failure);
  return 0;
}

int MoveFile(const std::string& from, const std::string& to,
             std::string* message) {
  const std::optional<std::string> source = FindExisting(from);
  if (!source)
    return Failure(message, "The system cannot find the file " + from);
  const std::optional<std::string> target = PathForWriting(to);
  if (!target) return Failure(message, "The system cannot find the path " + to);
  struct stat st;
  if (lstat(source->c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return Failure(message, from + " is a folder; move moves files only");
  if (stat(target->c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return Failure(message, "Cannot replace the folder " + to);

  if (rename(source->c_str(), target->c_str()) == 0) return 0;
  if (errno != EXDEV)
    return Failure(message,
                   "Cannot move " + from + " to " + to + ": " + Reason(errno));

  // Another file system: copy beside the target under a temporary name, then
  // rename that over the target, so that the target is never partial.
  const int in = open(source->c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0)
    return Failure(message, "Cannot read " + from + ": " + Reason(errno));
  const std::string temporary =
      FolderOf(*target) + ".answergen-" + std::to_string(getpid()) + ".part";
  int error = CopyToNewFile(in, temporary, O_EXCL);
  if (error == 0 && rename(temporary.c_str(), target->c_str()) != 0) {
    error = errno;
    unlink(temporary.c_str());
  }
  close(in);
  if (error != 0)
    return Failure(message,
                   "Cannot move " + from + " to " + to + ": " + Reason(error));
  if (unlink(source->c_str()) != 0)
    return Failure(message, "Moved " + from + " to " + to +
                                " but cannot delete it: " + Reason(errno));
  return 0;
}
