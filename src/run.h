// The run: compile, every test of the range, clean-up, closing message, wait.
#ifndef ANSWERGEN_RUN_H_
#define ANSWERGEN_RUN_H_

#include <string>
#include <vector>

#include "console.h"
#include "disk.h"
#include "exit_status.h"
#include "job.h"
#include "lock.h"
#include "subprocess.h"
#include "system.h"

/// What a run works with: the system it is built for, the programs it runs,
/// the disk, the locks and the console.
struct Platform {
  System system;
  SubprocessSet& programs;
  Disk& disk;
  Locks& locks;
  Console& console;
};

/// Carries out the job on the platform. Returns kExitSuccess only when
/// every test of the range got its answer (checked: agrees).
ExitStatus RunJob(const Job& job, const Platform& platform);

/// Reads the arguments that follow the tool's name and does what they ask.
/// Returns the status the tool ends with.
ExitStatus RunCommandLine(const std::vector<std::string>& args,
                          const Platform& platform);

#endif  // ANSWERGEN_RUN_H_
