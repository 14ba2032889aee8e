#include "tree-posix.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>

namespace {

// How long killed processes may take to die before they are left alone.
constexpr double kPatience = 2;

double Seconds() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) +
         static_cast<double>(now.tv_nsec) * 1e-9;
}

// A pause that leaves the signals where they are, so that a program's end
// still wakes the wait that comes after.
void PauseOneMillisecond() {
  struct timespec pause = {0, 1000000};
  nanosleep(&pause, nullptr);
}

// Reaps, without waiting, the children of this process that have ended
// among those that `which` names for waitpid (a pid, or minus a group),
// adding what they spent to `spent`.
void ReapEnded(pid_t which, double* spent) {
  int status;
  struct rusage usage;
  while (wait4(which, &status, WNOHANG, &usage) > 0)
    *spent += ProcessorSeconds(usage);
}

}  // namespace

double ProcessorSeconds(const struct rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) *
             1e-6;
}

// What programs leave comes to the process's first thread, whichever thread
// started them (the spawner's): their strays are listed there, never the
// programs themselves.
std::optional<std::vector<pid_t>> Children() {
  const std::string path =
      "/proc/self/task/" + std::to_string(getpid()) + "/children";
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<size_t>(n));
  close(fd);
  std::vector<pid_t> children;
  const char* at = text.c_str();
  char* end = nullptr;
  for (long pid; (pid = strtol(at, &end, 10)) > 0; at = end)
    children.push_back(static_cast<pid_t>(pid));
  return children;
}

std::map<pid_t, double> EndLeftovers(const std::vector<pid_t>& ended_groups,
                                     const Kept& kept) {
  std::map<pid_t, double> spent;
  // Where nothing runs or was there before, a child at all is a stray; none
  // is the usual case.
  int status;
  const bool alone =
      kept.programs.empty() && kept.others.empty() && !kept.starting;
  if (alone && ended_groups.empty() && waitpid(-1, &status, WNOHANG) < 0 &&
      errno == ECHILD)
    return spent;
  const double give_up = Seconds() + kPatience;
  for (;;) {
    bool left = false;
    for (pid_t group : ended_groups) {
      if (kill(-group, SIGKILL) != 0) continue;  // nothing is left of it
      left = true;
      ReapEnded(-group, &spent[group]);
    }
    for (pid_t child : Children().value_or(std::vector<pid_t>())) {
      const pid_t group = getpgid(child);
      if (kept.programs.count(child) || kept.others.count(child) ||
          kept.groups.count(group))
        continue;
      left = true;
      kill(child, SIGKILL);
      ReapEnded(child, &spent[group < 0 ? 0 : group]);
    }
    if (alone) {
      ReapEnded(-1, &spent[0]);
      // One may be on its way here, reparented from a stray that died.
      left = left || waitpid(-1, &status, WNOHANG) == 0;
    }
    if (!left || Seconds() >= give_up) return spent;
    PauseOneMillisecond();
  }
}
