// Starting a program on POSIX systems: a concern of POSIX alone, as Windows
// starts each program in subprocess-win32, with CreateProcessW, in a job
// object that holds its memory limit.
#ifndef ANSWERGEN_SPAWN_POSIX_H_
#define ANSWERGEN_SPAWN_POSIX_H_

#include <signal.h>
#include <sys/types.h>

#include <cstdint>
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

#endif  // ANSWERGEN_SPAWN_POSIX_H_
