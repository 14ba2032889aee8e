#include "interpreter-win32.h"

#include <windows.h>

#include "ascii.h"
#include "unicode-win32.h"
#include "words.h"

namespace {

// The command interpreter cmd: COMSPEC, else the system's own.
std::wstring CommandInterpreterPath() {
  wchar_t path[MAX_PATH * 2];
  DWORD length = GetEnvironmentVariableW(L"COMSPEC", path, MAX_PATH * 2);
  if (length > 0 && length < MAX_PATH * 2) return std::wstring(path, length);
  length = GetSystemDirectoryW(path, MAX_PATH * 2);
  return std::wstring(path, length) + L"\\cmd.exe";
}

// Whether the text is one of the tool's own file commands, by its first
// word as cmd reads it.
bool IsFileCommand(const std::string& command) {
  const std::vector<std::string> words = SplitWords(command);
  if (words.empty()) return false;
  for (const char* verb : {"del", "copy", "move"})
    if (EqualsIgnoringCase(words[0], verb)) return true;
  return false;
}

}  // namespace

Invocation Interpret(const std::string& command) {
  const std::wstring options =
      IsFileCommand(command) ? L"/D /V:OFF /S /C" : L"/V:OFF /S /C";
  return {CommandInterpreterPath(),
          L"cmd " + options + L" \"" + Widen(command) + L"\""};
}
