// A stand-in for COMSPEC in the Windows tests: appends the command line it
// was given to the file named by ANSWERGEN_COMSPEC_LOG, then hands the same
// line to the real cmd and ends with its status.
#include <windows.h>

#include <string>

int wmain() {
  const wchar_t* line = GetCommandLineW();
  wchar_t log_name[MAX_PATH * 2];
  if (GetEnvironmentVariableW(L"ANSWERGEN_COMSPEC_LOG", log_name,
                              MAX_PATH * 2)) {
    HANDLE log = CreateFileW(log_name, FILE_APPEND_DATA, FILE_SHARE_READ,
                             nullptr, OPEN_ALWAYS, 0, nullptr);
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, line, -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line, -1, &text[0], size, nullptr, nullptr);
    text.back() = '\n';
    DWORD written;
    WriteFile(log, text.data(), static_cast<DWORD>(text.size()), &written,
              nullptr);
    CloseHandle(log);
  }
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
