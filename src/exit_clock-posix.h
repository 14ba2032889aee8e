// When each of the run's processes ended, noted by a thread that does
// nothing else: the run itself may be busy elsewhere (copying a large
// input, say) when a solution ends, and it is the solution's own end that
// its time limit is held to.
#ifndef ANSWERGEN_EXIT_CLOCK_POSIX_H_
#define ANSWERGEN_EXIT_CLOCK_POSIX_H_

#include <sys/types.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class ExitClock {
 public:
  /// Notes ends on the clock `now` gives, which the thread reads.
  explicit ExitClock(std::function<double()> now) : now_(std::move(now)) {}
  ~ExitClock();
  ExitClock(const ExitClock&) = delete;
  ExitClock& operator=(const ExitClock&) = delete;

  /// Watches the child process from now on. Returns whether its end will be
  /// noted: not where the system has no process descriptors (Linux before
  /// 5.3) or no thread can be had.
  bool Watch(pid_t pid);

  /// Returns when the child's end was noted, and stops watching it; nothing
  /// where it was not watched or its end has not been noted yet.
  std::optional<double> Ended(pid_t pid);

 private:
  struct Watched {
    int fd = -1;                  // the process's descriptor
    std::optional<double> ended;  // when it became readable
  };

  // Waits for ends and notes them, until the clock goes.
  void Loop();
  // Wakes the thread to look at what it watches again.
  void Wake();

  const std::function<double()> now_;
  std::mutex mutex_;
  std::map<pid_t, Watched> watched_;
  std::vector<int> closing_;  // descriptors the thread closes at its next look
  bool quit_ = false;
  int wake_ = -1;  // an eventfd that wakes the thread
  std::thread thread_;
};

#endif  // ANSWERGEN_EXIT_CLOCK_POSIX_H_
