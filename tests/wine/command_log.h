// The stand-ins' log of the command lines they were given.
#ifndef ANSWERGEN_TESTS_WINE_COMMAND_LOG_H_
#define ANSWERGEN_TESTS_WINE_COMMAND_LOG_H_

#include <windows.h>

#include <string>

// Appends the line, in UTF-8, as one line to the file named by the
// environment variable, where it is set.
inline void LogLine(const wchar_t* variable, const wchar_t* line) {
  wchar_t name[MAX_PATH * 2];
  if (!GetEnvironmentVariableW(variable, name, MAX_PATH * 2)) return;
  HANDLE log = CreateFileW(name, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                           OPEN_ALWAYS, 0, nullptr);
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

#endif  // ANSWERGEN_TESTS_WINE_COMMAND_LOG_H_
