/*
 * A background thread polls one process descriptor per watched child, plus an eventfd, and stamps
 * a child's entry with the time at which its descriptor turns readable. Watch and Ended change the
 * shared map under the mutex and then call Wake, so that the thread rebuilds its poll set. The
 * first Watch starts the thread, and the destructor stops and joins it.
 */
#include "exit_clock-posix.h"

#include <errno.h>
#include <poll.h>
#include <stdint.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <system_error>

ExitClock::~ExitClock() {
  if (thread_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    Wake();
    thread_.join();
  }
  // With the thread joined, no lock is needed. Loop returns on quit_ before it empties closing_,
  // so descriptors may still be left there.
  for (const auto& [pid, watched] : watched_) close(watched.fd);
  for (int fd : closing_) close(fd);
  if (wake_ >= 0) close(wake_);
}

bool ExitClock::Watch(pid_t pid) {
  if (!thread_.joinable()) {
    if (wake_ < 0) wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) return false;
    try {
      thread_ = std::thread(&ExitClock::Loop, this);
    } catch (const std::system_error&) {
      return false;
    }
  }
  // A descriptor of a child that has ended already is readable at once.
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    watched_[pid].fd = fd;
  }
  Wake();
  return true;
}

std::optional<double> ExitClock::Ended(pid_t pid) {
  std::optional<double> ended;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = watched_.find(pid);
    if (found == watched_.end()) return std::nullopt;
    ended = found->second.ended;
    closing_.push_back(found->second.fd);
    watched_.erase(found);
  }
  Wake();
  return ended;
}

void ExitClock::Wake() {
  const uint64_t one = 1;
  while (write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

// Only this thread closes the descriptors it polls, so none of them can be
// another file's by the time it looks.
void ExitClock::Loop() {
  std::vector<pollfd> fds;
  std::vector<pid_t> pids;
  for (;;) {
    // Slot 0 is the eventfd, so fds[k] belongs to pids[k - 1].
    fds.assign(1, pollfd{wake_, POLLIN, 0});
    pids.clear();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (quit_) return;
      for (int fd : closing_) close(fd);
      closing_.clear();
      for (const auto& [pid, watched] : watched_) {
        // An ended process's descriptor stays readable, so polling it again would make the loop
        // spin.
        if (watched.ended) continue;
        fds.push_back(pollfd{watched.fd, POLLIN, 0});
        pids.push_back(pid);
      }
    }
    if (poll(fds.data(), fds.size(), -1) < 0) continue;  // EINTR
    const double now = now_();
    if (fds[0].revents != 0) {
      uint64_t count;
      while (read(wake_, &count, sizeof count) < 0 && errno == EINTR) {
      }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::size_t k = 1; k < fds.size(); ++k) {
      if (fds[k].revents == 0) continue;
      const auto found = watched_.find(pids[k - 1]);
      // Ended may have dropped the pid while poll ran, and Watch may have added a reused one;
      // comparing descriptors keeps a stale event off the new entry.
      if (found != watched_.end() && found->second.fd == fds[k].fd)
        found->second.ended = now;
    }
  }
}
