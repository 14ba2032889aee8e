// answergen: fills the tests of a programming task with the answers of a
// solution. The wide entry point keeps every name the file system holds
// intact.

#include <string>
#include <vector>

#include "console-win32.h"
#include "disk-win32.h"
#include "lock-win32.h"
#include "run.h"
#include "subprocess-win32.h"
#include "unicode-win32.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(Narrow(argv[i]));
  if (!args.empty() && args[0] == "/?")
    args[0] = "-h";  // help, the Windows way
  Win32Console console;
  Win32Disk disk;
  Win32Locks locks;
  Win32Processes processes;
  const std::unique_ptr<SubprocessSet> programs = NewSubprocessSet(processes);
  return RunCommandLine(args,
                        {System::kWindows, *programs, disk, locks, console});
}
