// answergen: fills the tests of a programming task with the answers of a
// solution.

#include <string>
#include <vector>

#include "console-posix.h"
#include "disk-posix.h"
#include "lock-posix.h"
#include "run.h"
#include "subprocess-posix.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  PosixConsole console;
  PosixDisk disk;
  PosixLocks locks;
  PosixProcesses processes(disk);
  const std::unique_ptr<SubprocessSet> programs = NewSubprocessSet(processes);
  return RunCommandLine(args,
                        {System::kPosix, *programs, disk, locks, console});
}
