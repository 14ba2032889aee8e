/*
 * Appends text to descriptors and files; ReportTo opens its file anew for each line and closes it
 * after.
 */
#include "write-posix.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "names-posix.h"

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n > 0) {
      // A write may take only part of the text: after 3 of 10 bytes, the next starts at offset 3.
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      return false;
    }
  }
  return true;
}

int OpenStream(const std::string& name) {
  if (name.empty()) return -1;
  // O_APPEND puts each write at the file's current end, so several writers don't overwrite one
  // another.
  return open(PosixSeparators(name).c_str(),
              O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY,
              0666);
}

void ReportTo(const std::string& error_stream, const std::string& line) {
  if (error_stream.empty()) {
    WriteAll(STDERR_FILENO, line + "\n");
    return;
  }
  const int fd = OpenStream(error_stream);
  if (fd < 0) return;
  WriteAll(fd, line + "\n");
  close(fd);
}
