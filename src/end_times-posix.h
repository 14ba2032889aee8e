// When programs' main processes end, as a thread of its own sees it: a
// concern of POSIX alone, where the run's loop takes an end only when it
// looks, and may be busy then (writing to a terminal that is slow to read,
// say). A solution's wall time runs to its end, not to when the run looked.
#ifndef ANSWERGEN_END_TIMES_POSIX_H_
#define ANSWERGEN_END_TIMES_POSIX_H_

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

class EndTimes {
 public:
  /// Ends are noted on `clock`, which any thread may read.
  explicit EndTimes(std::function<double()> clock) : clock_(std::move(clock)) {}
  ~EndTimes();

  /// Notes the end of the process, a child of this one, when it comes.
  /// Returns the number to take it by (never given again), or nothing
  /// where the system gives no descriptor for it.
  std::optional<int> Watch(pid_t pid);

  /// Returns when the process watched as `key` ended, on the clock, and
  /// stops watching it; nothing where its end was not seen yet.
  std::optional<double> Take(int key);

 private:
  // Makes the epoll set and starts the thread. Returns whether it runs.
  bool StartThread();
  // The thread: sleeps on the epoll set until a process ends or it is
  // woken to quit.
  void Loop();

  std::function<double()> clock_;
  std::mutex mutex_;
  int next_key_ = 0;
  std::map<int, int> watched_;  // the descriptors of those not ended, by key
  std::map<int, double> ended_;
  bool quit_ = false;
  int epoll_ = -1;
  int wake_ = -1;  // an eventfd that wakes the thread to quit
  std::thread thread_;
};

#endif  // ANSWERGEN_END_TIMES_POSIX_H_
