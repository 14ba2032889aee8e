// The system calls on which the promise that nothing outlives the run
// rests, gathered in one place so that a test can make each of them fail.
#ifndef ANSWERGEN_CALLS_POSIX_H_
#define ANSWERGEN_CALLS_POSIX_H_

#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>

#include "tree-posix.h"

struct PosixCalls {
  /// Makes the process the subreaper of its descendants. Returns 0, or -1
  /// with errno set.
  int (*become_subreaper)() = [] { return prctl(PR_SET_CHILD_SUBREAPER, 1); };
  /// Lists the children of the process, as Children() does.
  std::optional<std::vector<pid_t>> (*children)() = Children;
  int (*sigaction)(int, const struct sigaction*,
                   struct sigaction*) = ::sigaction;
  int (*sigprocmask)(int, const sigset_t*, sigset_t*) = ::sigprocmask;
  // Each of these returns 0 or an errno, as posix_spawn does.
  int (*spawnattr_setflags)(posix_spawnattr_t*,
                            short) = ::posix_spawnattr_setflags;
  int (*spawnattr_setpgroup)(posix_spawnattr_t*,
                             pid_t) = ::posix_spawnattr_setpgroup;
  int (*spawnattr_setsigmask)(posix_spawnattr_t*,
                              const sigset_t*) = ::posix_spawnattr_setsigmask;
  int (*spawnattr_setsigdefault)(posix_spawnattr_t*, const sigset_t*) =
      ::posix_spawnattr_setsigdefault;
  int (*file_actions_adddup2)(posix_spawn_file_actions_t*, int,
                              int) = ::posix_spawn_file_actions_adddup2;
  int (*file_actions_addchdir)(posix_spawn_file_actions_t*, const char*) =
      ::posix_spawn_file_actions_addchdir_np;
};

#endif  // ANSWERGEN_CALLS_POSIX_H_
