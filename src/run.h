// The run: compile, every test of the range, clean-up, closing message, wait.
#ifndef ANSWERGEN_RUN_H_
#define ANSWERGEN_RUN_H_

#include <string>
#include <vector>

#include "args.h"
#include "console.h"
#include "disk.h"
#include "exit_status.h"
#include "subprocess.h"

/// Carries out the job with the programs and the disk, reporting on the
/// console. Returns kExitSuccess only when every test of the range got its
/// answer.
ExitStatus RunJob(const Job& job, SubprocessSet& programs, Disk& disk,
                  Console& console);

/// Reads the arguments that follow the tool's name and does what they ask.
/// Returns the status the tool ends with.
ExitStatus RunCommandLine(const std::vector<std::string>& args,
                          SubprocessSet& programs, Disk& disk,
                          Console& console);

#endif  // ANSWERGEN_RUN_H_
