#include "end_times-posix.h"

#include <errno.h>
#include <poll.h>
#include <stdint.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <system_error>
#include <vector>

namespace {

// The C library of this system has no wrapper of its own for it.
int PidDescriptor(pid_t pid) {
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

}  // namespace

EndTimes::~EndTimes() {
  if (thread_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    Wake();
    thread_.join();
  }
  for (const auto& [key, fd] : watched_) close(fd);
  if (wake_ >= 0) close(wake_);
}

// The thread is started with the first process: it takes the signals of
// none, as it starts with them all blocked, as the run keeps them.
std::optional<int> EndTimes::Watch(pid_t pid) {
  const int fd = PidDescriptor(pid);
  if (fd < 0) return std::nullopt;
  if (!thread_.joinable()) {
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    try {
      if (wake_ >= 0) thread_ = std::thread([this] { Loop(); });
    } catch (const std::system_error&) {
    }
    if (!thread_.joinable()) {
      close(fd);
      return std::nullopt;
    }
  }
  int key;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    key = next_key_++;
    watched_[key] = fd;
  }
  Wake();
  return key;
}

std::optional<double> EndTimes::Take(int key) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = ended_.find(key);
  if (found != ended_.end()) {
    const double ended = found->second;
    ended_.erase(found);
    return ended;
  }
  // Its descriptor may be in the thread's sleep: the thread closes it.
  if (watched_.count(key)) {
    forgotten_.insert(key);
    Wake();
  }
  return std::nullopt;
}

void EndTimes::Wake() {
  const uint64_t one = 1;
  while (write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void EndTimes::Loop() {
  std::vector<struct pollfd> fds;
  std::vector<int> keys;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (quit_) return;
      for (int key : forgotten_) {
        close(watched_.at(key));
        watched_.erase(key);
      }
      forgotten_.clear();
      fds.assign(1, {wake_, POLLIN, 0});
      keys.assign(1, -1);
      for (const auto& [key, fd] : watched_) {
        fds.push_back({fd, POLLIN, 0});
        keys.push_back(key);
      }
    }
    if (poll(fds.data(), fds.size(), -1) <= 0) continue;
    const double now = clock_();
    if (fds[0].revents != 0) {
      uint64_t count;
      const ssize_t read_ = read(wake_, &count, sizeof count);
      (void)read_;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::size_t i = 1; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      close(watched_.at(keys[i]));
      watched_.erase(keys[i]);
      if (!forgotten_.erase(keys[i])) ended_[keys[i]] = now;
    }
  }
}
