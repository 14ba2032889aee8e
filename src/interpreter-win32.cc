// The Windows command interpreter, reached through the runtime's _wsystem.

#include <stdlib.h>
#include <windows.h>

#include "platform.h"
#include "unicode-win32.h"

namespace {

volatile LONG g_stop = 0;

// Ctrl+C and Ctrl+Break end the program that is running (it shares the
// console) and stop the run; the tool itself goes on to clean up.
BOOL WINAPI OnControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  InterlockedExchange(&g_stop, 1);
  return TRUE;
}

class Win32Interpreter : public CommandInterpreter {
 public:
  Win32Interpreter() {
    // copy and move would otherwise ask before replacing a file.
    _wputenv(L"COPYCMD=/Y");
    SetConsoleCtrlHandler(OnControl, TRUE);
  }

  ~Win32Interpreter() override { SetConsoleCtrlHandler(OnControl, FALSE); }

  int Run(const std::string& command) override {
    // cmd /c drops the first and the last quote of a text that begins with
    // one; an outer pair keeps the text's own.
    const std::string text =
        !command.empty() && command[0] == '"' ? "\"" + command + "\"" : command;
    return _wsystem(Widen(text).c_str());
  }

  bool FileExists(const std::string& name) override {
    const DWORD attributes = GetFileAttributesW(Widen(name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  StopRequest Stop() const override {
    return g_stop ? StopRequest::kInterrupt : StopRequest::kNone;
  }
};

}  // namespace

std::unique_ptr<CommandInterpreter> NewSystemInterpreter() {
  return std::make_unique<Win32Interpreter>();
}
