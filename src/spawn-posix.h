// Starting a program on POSIX systems: a concern of POSIX alone, as Windows
// starts each program in subprocess-win32, with CreateProcessW, in a job
// object that holds its memory limit.
#ifndef ANSWERGEN_SPAWN_POSIX_H_
#define ANSWERGEN_SPAWN_POSIX_H_

#include <signal.h>
#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "calls-posix.h"

/// How a program starts: in which folder, with which standard streams (-1
/// for the tool's own), in a process group of its own or in the tool's.
struct Child {
  std::string folder;  // "" for the working folder
  int input = -1, output = -1, error = -1;
  bool own_group = false;
  const sigset_t* mask = nullptr;  // its signal mask
  std::int64_t memory_limit = 0;   // MiB of address space; 0 for no limit
};

/// Starts the file with the words as its arguments, SIGPIPE at its default,
/// and its address space limited where the launch says so (in its own
/// process, before the file is loaded: never in the tool's). Returns whether
/// it started, with *pid set; where it did not, the errno in *error.
/// Nothing starts unless every attribute of the launch could be set.
bool Spawn(const PosixCalls& calls, const std::string& file,
           std::vector<std::string> words, const Child& launch, pid_t* pid,
           int* error);

/// Starts programs on a thread of its own, so that the run's loop never
/// waits while a program loads (a start waits until the program's file is
/// loaded: a fifth of a millisecond for a small one). The programs are the
/// children of that thread: what they leave behind comes to the process's
/// first thread, as ever, and only there is a stray looked for.
class Spawner {
 public:
  /// On the spawner's thread, `watch` is called with each program that
  /// started and is to be watched, as soon as it has (it returns the number
  /// its end is watched by), and `started` after each start, so that the
  /// run wakes to take it.
  Spawner(const PosixCalls& calls,
          std::function<std::optional<int>(pid_t)> watch,
          std::function<void()> started);
  /// Finishes the starts asked for, then ends the thread.
  ~Spawner();

  /// A start to make: as Spawn's arguments; the descriptors of `owned` are
  /// closed once it is made.
  struct Start {
    int id;
    std::string file;
    std::vector<std::string> words;
    Child how;
    std::vector<int> owned;
    bool watched = false;
  };
  /// A start made: its process, or 0 where it did not start, with the errno
  /// in `error`.
  struct Started {
    int id;
    pid_t pid;
    int error;
    std::optional<int> end;  // what `watch` returned, where it was called
  };

  /// Asks for the start. Returns nothing; or, where no thread can be had,
  /// what it made of it at once.
  std::optional<Started> Ask(Start start);

  /// Returns the starts made since the last call, in order.
  std::vector<Started> Take();

  /// Returns once every start asked for is made.
  void Finish();

 private:
  void Loop();
  Started Make(Start& start);

  PosixCalls calls_;
  std::function<std::optional<int>(pid_t)> watch_;
  std::function<void()> started_;
  std::mutex mutex_;
  std::condition_variable asked_, made_;
  std::deque<Start> queue_;
  std::vector<Started> done_;
  bool making_ = false;  // a start taken from the queue is being made
  bool quit_ = false;
  std::thread thread_;
};

#endif  // ANSWERGEN_SPAWN_POSIX_H_
