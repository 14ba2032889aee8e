#include "console-posix.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "names-posix.h"
#include "write-posix.h"

namespace {

// Standard streams that are closed get /dev/null: what is meant for
// standard output must not end up in a test's input. Returns whether
// standard output was open.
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

// Sets how the wait takes a signal, without restarting the sleep it breaks.
void Catch(int signal, void (*handler)(int), struct sigaction* old) {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, old);
}

// The run keeps its signals blocked; the wait lets through those that end
// it (a stop) and those of Ctrl+Z and fg. The run's handlers of these two
// only note them for its own wait: this one puts its own in place.
sigset_t WaitMask() {
  sigset_t mask;
  sigprocmask(SIG_SETMASK, nullptr, &mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT})
    sigdelset(&mask, signal);
  return mask;
}

// Sleeps until standard input can be read or a signal comes. Returns
// whether the input can be read.
bool AwaitInput() {
  const sigset_t mask = WaitMask();
  struct pollfd input = {STDIN_FILENO, POLLIN, 0};
  return ppoll(&input, 1, nullptr, &mask) == 1;
}

// Whether the tool is in the foreground of its terminal, where it may set
// the terminal's mode and read a key without being stopped for it.
bool InForeground() { return tcgetpgrp(STDIN_FILENO) == getpgrp(); }

// A job in the background that needs the terminal is stopped until fg
// continues it, as the terminal stops one that sets its mode; where that
// signal is ignored it looks again a moment later. Returns false when a
// stop signal came instead.
bool AwaitForeground() {
  kill(0, SIGTTOU);
  if (g_continued) return true;
  const sigset_t mask = WaitMask();
  const struct timespec moment = {0, 250 * 1000 * 1000};
  return ppoll(nullptr, 0, &moment, &mask) == 0 || g_continued;
}

// Sets the terminal's mode, again where a signal broke the try off.
void SetMode(const struct termios& mode, int when) {
  while (tcsetattr(STDIN_FILENO, when, &mode) != 0 && errno == EINTR) {
  }
}

}  // namespace

PosixConsole::PosixConsole() : output_intact_(OpenClosedStreams()) {}

// Once standard output is found broken it becomes the null device, so that
// the programs started after that do not die of it.
void PosixConsole::Write(const std::string& text) {
  if (WriteAll(STDOUT_FILENO, text)) return;
  output_intact_ = false;
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    dup2(null, STDOUT_FILENO);
    close(null);
  }
}

void PosixConsole::WriteError(const std::string& text) {
  WriteAll(STDERR_FILENO, text);
}

// The tool's own text is bytes as well here.
void PosixConsole::WriteBytes(const std::string& bytes, Stream to) {
  if (to == Stream::kError)
    WriteError(bytes);
  else
    Write(bytes);
}

bool PosixConsole::Copy(const std::string& file, Stream to) {
  const int in =
      open(PosixSeparators(file).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (in < 0) return errno == ENOENT;
  std::string buffer(1 << 16, '\0');
  ssize_t n;
  while ((n = read(in, &buffer[0], buffer.size())) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    WriteBytes(std::string(buffer, 0, static_cast<size_t>(n)), to);
  }
  close(in);
  return n == 0;
}

// On a terminal: one key, unechoed, without Enter; keys typed before the
// wait began do not count; in the background (after & or bg) it sleeps
// until it is continued, and whenever it is in the foreground (at first,
// or after fg) the terminal is set to take single keys. A stop signal ends
// it. Elsewhere: one byte, or the end of input.
// On a terminal the prompt that follows starts a line of its own, however
// the wait ended.
void PosixConsole::WaitForKey() {
  AwaitKey();
  if (isatty(STDOUT_FILENO)) WriteAll(STDOUT_FILENO, "\n");
}

void PosixConsole::AwaitKey() {
  char key;
  struct sigaction old_stop, old_continue;
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &g_saved_mode) != 0) {
    // Ctrl+Z stops the wait and fg goes on with it, as with any program;
    // an ignored Ctrl+Z stays so.
    sigaction(SIGTSTP, nullptr, &old_stop);
    if (old_stop.sa_handler != SIG_IGN) Catch(SIGTSTP, SIG_DFL, nullptr);
    Catch(SIGCONT, SIG_DFL, &old_continue);
    if (AwaitInput()) (void)!read(STDIN_FILENO, &key, 1);
    sigaction(SIGTSTP, &old_stop, nullptr);
    sigaction(SIGCONT, &old_continue, nullptr);
    return;
  }
  struct termios raw = g_saved_mode;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  g_continued = 0;
  Catch(SIGTSTP, OnTerminalStop, &old_stop);
  Catch(SIGCONT, OnContinue, &old_continue);
  bool flushed = false;
  for (;;) {
    g_continued = 0;
    if (InForeground()) {
      SetMode(raw, flushed ? TCSANOW : TCSAFLUSH);
      flushed = true;
      if (AwaitInput()) {
        (void)!read(STDIN_FILENO, &key, 1);
        break;
      }
      if (errno != EINTR || !g_continued) break;
    } else if (!AwaitForeground()) {
      break;
    }
  }
  // Drops the rest of a key that sends several bytes, such as an arrow.
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved_mode);
  sigaction(SIGTSTP, &old_stop, nullptr);
  sigaction(SIGCONT, &old_continue, nullptr);
}

bool PosixConsole::ErrorIsTerminal() const { return isatty(STDERR_FILENO); }

int PosixConsole::ErrorWidth() const {
  struct winsize size;
  return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

bool PosixConsole::InputIsTerminal() const { return isatty(STDIN_FILENO); }
