// answergen: fills the tests of a programming task with the answers of a
// solution compiled by fpc. The wide entry point keeps every name the file
// system holds intact.

#include <string>
#include <vector>

#include "platform.h"
#include "run.h"
#include "unicode-win32.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(Narrow(argv[i]));
  if (!args.empty() && args[0] == "/?")
    args[0] = "-h";  // help, the Windows way
  std::unique_ptr<Console> console = NewSystemConsole();
  std::unique_ptr<CommandInterpreter> interpreter = NewSystemInterpreter();
  return RunCommandLine(args, *interpreter, *console);
}
