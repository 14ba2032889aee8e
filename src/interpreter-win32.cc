#include "interpreter-win32.h"

#include <windows.h>

#include "unicode-win32.h"

namespace {

// The command interpreter cmd: COMSPEC, else the system's own.
std::wstring CommandInterpreterPath() {
  wchar_t path[MAX_PATH * 2];
  DWORD length = GetEnvironmentVariableW(L"COMSPEC", path, MAX_PATH * 2);
  if (length > 0 && length < MAX_PATH * 2) return std::wstring(path, length);
  length = GetSystemDirectoryW(path, MAX_PATH * 2);
  return std::wstring(path, length) + L"\\cmd.exe";
}

}  // namespace

Invocation Interpret(const std::string& command) {
  return {CommandInterpreterPath(),
          L"cmd /V:OFF /S /C \"" + Widen(command) + L"\""};
}
