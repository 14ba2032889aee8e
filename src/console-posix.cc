#include <errno.h>
#include <termios.h>
#include <unistd.h>

#include "platform.h"

namespace {

void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      return;  // a closed output loses the text, not the run
    }
  }
}

class PosixConsole : public Console {
 public:
  void Write(const std::string& text) override {
    WriteAll(STDOUT_FILENO, text);
  }

  void WriteError(const std::string& text) override {
    WriteAll(STDERR_FILENO, text);
  }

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
};

}  // namespace

std::unique_ptr<Console> NewSystemConsole() {
  return std::make_unique<PosixConsole>();
}
