#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include "names-posix.h"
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

// The terminal's mode from before the wait, put back while the tool is
// stopped by Ctrl+Z, and whether it was continued since.
struct termios g_saved_mode;
volatile sig_atomic_t g_continued = 0;

void OnTerminalStop(int) {
  const int saved = errno;
  tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_mode);
  raise(SIGSTOP);
  errno = saved;
}

void OnContinue(int) { g_continued = 1; }

// Catches a signal for the wait without restarting the read it breaks.
void Catch(int signal, void (*handler)(int), struct sigaction* old) {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, old);
}

class PosixConsole : public Console {
 public:
  PosixConsole() : output_intact_(OpenClosedStreams()) {}

  // Once standard output is found broken it becomes the null device, so
  // that the programs started after that do not die of it.
  void Write(const std::string& text) override {
    if (WriteAll(STDOUT_FILENO, text)) return;
    output_intact_ = false;
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      close(null);
    }
  }

  void WriteError(const std::string& text) override {
    WriteAll(STDERR_FILENO, text);
  }

  bool Copy(const std::string& file, bool error) override {
    const int in =
        open(PosixSeparators(file).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0) return errno == ENOENT;
    std::string buffer(1 << 16, '\0');
    ssize_t n;
    while ((n = read(in, &buffer[0], buffer.size())) != 0) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      const std::string chunk(buffer, 0, static_cast<size_t>(n));
      if (error)
        WriteError(chunk);
      else
        Write(chunk);
    }
    close(in);
    return n == 0;
  }

  bool OutputIntact() const override { return output_intact_; }

  bool OwnWindow() const override { return false; }

  // On a terminal: one key, unechoed, without Enter; keys typed before the
  // wait began do not count; after Ctrl+Z and fg it waits as before. A stop
  // signal ends it. Elsewhere: one byte, or the end of input.
  void WaitForKey() override {
    char key;
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &g_saved_mode) != 0) {
      (void)!read(STDIN_FILENO, &key, 1);
      return;
    }
    struct termios raw = g_saved_mode;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    struct sigaction old_stop, old_continue;
    g_continued = 0;
    Catch(SIGTSTP, OnTerminalStop, &old_stop);
    Catch(SIGCONT, OnContinue, &old_continue);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
    while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR && g_continued) {
      g_continued = 0;
      tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    // Drops the rest of a key that sends several bytes, such as an arrow.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved_mode);
    sigaction(SIGTSTP, &old_stop, nullptr);
    sigaction(SIGCONT, &old_continue, nullptr);
    if (isatty(STDOUT_FILENO)) WriteAll(STDOUT_FILENO, "\n");
  }

 private:
  bool output_intact_;
};

}  // namespace

std::unique_ptr<Console> NewSystemConsole() {
  return std::make_unique<PosixConsole>();
}
