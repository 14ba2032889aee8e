// A stand-in for COMSPEC in the Windows tests: appends the command line it
// was given to the file named by ANSWERGEN_COMSPEC_LOG, then hands the same
// line to the real cmd and ends with its status.
#include <windows.h>

#include <string>

#include "command_log.h"

int wmain() {
  const wchar_t* line = GetCommandLineW();
  LogLine(L"ANSWERGEN_COMSPEC_LOG", line);
  wchar_t cmd[MAX_PATH];
  const UINT length = GetSystemDirectoryW(cmd, MAX_PATH);
  std::wstring path = std::wstring(cmd, length) + L"\\cmd.exe";
  std::wstring copy = line;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!CreateProcessW(path.c_str(), &copy[0], nullptr, nullptr, TRUE, 0,
                      nullptr, nullptr, &startup, &process))
    return 9009;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}
