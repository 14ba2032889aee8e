#include "tree-posix.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// How long a killed process may take to die before it is left alone (one in
// the kernel's uninterruptible sleep cannot die until that ends).
constexpr int kPatienceMilliseconds = 2000;

void PauseOneMillisecond() {
  struct timespec pause = {0, 1000000};
  nanosleep(&pause, nullptr);
}

// The children of this process. Programs are started by its main thread,
// and what they leave comes to that thread, the first of the process.
std::vector<pid_t> Children() {
  std::vector<pid_t> children;
  const std::string path =
      "/proc/self/task/" + std::to_string(getpid()) + "/children";
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return children;
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<size_t>(n));
  close(fd);
  const char* at = text.c_str();
  char* end = nullptr;
  for (long pid; (pid = strtol(at, &end, 10)) > 0; at = end)
    children.push_back(static_cast<pid_t>(pid));
  return children;
}

}  // namespace

void EndGroup(pid_t group) {
  if (kill(-group, SIGKILL) != 0) return;  // nothing is left of it
  for (int waited = 0; waited < kPatienceMilliseconds;) {
    int status;
    const pid_t reaped = waitpid(-group, &status, WNOHANG);
    if (reaped > 0 || (reaped < 0 && errno == EINTR)) continue;
    if (kill(-group, SIGKILL) != 0) return;  // all of it is reaped
    // Some are dying, or on their way to this process.
    PauseOneMillisecond();
    ++waited;
  }
}

void EndStrays(const std::set<pid_t>& running, const std::set<pid_t>& groups) {
  // Where nothing runs, any child at all is a stray; none is the usual case.
  int status;
  if (running.empty() && waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD)
    return;
  for (int waited = 0; waited < kPatienceMilliseconds;) {
    std::vector<pid_t> strays;
    for (pid_t child : Children())
      if (!running.count(child) && !groups.count(getpgid(child)))
        strays.push_back(child);
    if (strays.empty()) {
      // One may be on its way here, reparented from a stray that died.
      if (!running.empty() || waitpid(-1, &status, WNOHANG) < 0) return;
      PauseOneMillisecond();
      ++waited;
      continue;
    }
    for (pid_t stray : strays) kill(stray, SIGKILL);
    for (pid_t stray : strays)
      while (waitpid(stray, &status, 0) < 0 && errno == EINTR) {
      }
  }
}
