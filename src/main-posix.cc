// answergen: fills the tests of a programming task with the answers of a
// solution compiled by fpc.

#include <string>
#include <vector>

#include "platform.h"
#include "run.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::unique_ptr<Console> console = NewSystemConsole();
  std::unique_ptr<CommandInterpreter> interpreter = NewSystemInterpreter();
  return RunCommandLine(args, *interpreter, *console);
}
