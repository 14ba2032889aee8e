#include <errno.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "platform.h"
#include "write-posix.h"

namespace {

// Standard streams that are closed get /dev/null, so that no file the run
// opens takes their place: what is meant for standard output must not end up
// in a test's input. Returns whether standard output was open.
bool OpenClosedStreams() {
  bool output_open = true;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO) output_open = false;
    const int null =
        open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
  return output_open;
}

class PosixConsole : public Console {
 public:
  PosixConsole() : output_intact_(OpenClosedStreams()) {}

  void Write(const std::string& text) override {
    if (!WriteAll(STDOUT_FILENO, text)) output_intact_ = false;
  }

  void WriteError(const std::string& text) override {
    WriteAll(STDERR_FILENO, text);
  }

  bool OutputIntact() const override { return output_intact_; }

  // On a terminal: one key, unechoed, without Enter; keys typed before the
  // wait began do not count. Elsewhere: one byte, or the end of input.
  void WaitForKey() override {
    char key;
    struct termios saved;
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved) != 0) {
      (void)!read(STDIN_FILENO, &key, 1);
      return;
    }
    struct termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
    (void)!read(STDIN_FILENO, &key, 1);
    // Drops the rest of a key that sends several bytes, such as an arrow.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    if (isatty(STDOUT_FILENO)) WriteAll(STDOUT_FILENO, "\n");
  }

 private:
  bool output_intact_;
};

}  // namespace

std::unique_ptr<Console> NewSystemConsole() {
  return std::make_unique<PosixConsole>();
}
