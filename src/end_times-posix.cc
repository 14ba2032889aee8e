#include "end_times-posix.h"

#include <errno.h>
#include <stdint.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <system_error>

namespace {

// The C library of this system has no wrapper of its own for it.
int PidDescriptor(pid_t pid) {
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

// What the epoll set carries for the wake descriptor, in place of a key.
constexpr uint64_t kWakeKey = ~uint64_t{0};

}  // namespace

EndTimes::~EndTimes() {
  if (thread_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    const uint64_t one = 1;
    while (write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread_.join();
  }
  for (const auto& [key, fd] : watched_) close(fd);
  if (wake_ >= 0) close(wake_);
  if (epoll_ >= 0) close(epoll_);
}

// The thread is started with the first process: it takes the signals of
// none, as it starts with them all blocked, as the run keeps them. A
// descriptor goes into the epoll set from here, while the thread sleeps on
// it: the set takes it without waking the thread.
std::optional<int> EndTimes::Watch(pid_t pid) {
  if (!thread_.joinable() && !StartThread()) return std::nullopt;
  const int fd = PidDescriptor(pid);
  if (fd < 0) return std::nullopt;
  std::lock_guard<std::mutex> lock(mutex_);
  const int key = next_key_++;
  struct epoll_event event = {};
  event.events = EPOLLIN | EPOLLONESHOT;
  event.data.u64 = static_cast<uint64_t>(key);
  if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) {
    close(fd);
    return std::nullopt;
  }
  watched_[key] = fd;
  return key;
}

bool EndTimes::StartThread() {
  if (epoll_ < 0) epoll_ = epoll_create1(EPOLL_CLOEXEC);
  if (wake_ < 0) wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (epoll_ < 0 || wake_ < 0) return false;
  struct epoll_event event = {};
  event.events = EPOLLIN;
  event.data.u64 = kWakeKey;
  if (epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event) != 0) return false;
  try {
    thread_ = std::thread([this] { Loop(); });
  } catch (const std::system_error&) {
    epoll_ctl(epoll_, EPOLL_CTL_DEL, wake_, nullptr);
    return false;
  }
  return true;
}

// A descriptor closed here leaves the epoll set; an end the thread takes
// after that finds its key gone.
std::optional<double> EndTimes::Take(int key) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = ended_.find(key);
  if (found != ended_.end()) {
    const double ended = found->second;
    ended_.erase(found);
    return ended;
  }
  const auto watched = watched_.find(key);
  if (watched != watched_.end()) {
    close(watched->second);
    watched_.erase(watched);
  }
  return std::nullopt;
}

void EndTimes::Loop() {
  struct epoll_event events[16];
  for (;;) {
    const int ready = epoll_wait(epoll_, events, 16, -1);
    if (ready < 0) continue;
    const double now = clock_();
    std::lock_guard<std::mutex> lock(mutex_);
    if (quit_) return;
    for (int i = 0; i < ready; ++i) {
      if (events[i].data.u64 == kWakeKey) continue;
      const int key = static_cast<int>(events[i].data.u64);
      const auto watched = watched_.find(key);
      if (watched == watched_.end()) continue;  // taken already
      close(watched->second);
      watched_.erase(watched);
      ended_[key] = now;
    }
  }
}
