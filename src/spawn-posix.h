// Starting a program on POSIX systems.
#ifndef ANSWERGEN_SPAWN_POSIX_H_
#define ANSWERGEN_SPAWN_POSIX_H_

#include <signal.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "calls-posix.h"

/// How a program starts: in which folder, with which standard streams (-1
/// for the tool's own), in a process group of its own or in the tool's.
struct Child {
  std::string folder;  // "" for the working folder
  int input = -1, output = -1, error = -1;
  bool own_group = false;
  const sigset_t* mask = nullptr;  // its signal mask
};

/// Starts the file with the words as its arguments, SIGPIPE at its default.
/// Returns 0 with *pid set, or an errno; nothing starts unless every
/// attribute of the launch could be set.
int Spawn(const PosixCalls& calls, const std::string& file,
          std::vector<std::string> words, const Child& launch, pid_t* pid);

#endif  // ANSWERGEN_SPAWN_POSIX_H_
