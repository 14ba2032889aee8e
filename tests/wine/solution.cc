// A stand-in solution for the Windows tests: started as P.exe, it reads
// "a b" from P.INP and writes a + b to P.OUT. An a of -1 writes a partial
// answer and ends with status 3; -2 crashes (0xC0000005); -3 makes the file
// "started" and never ends; -4 answers b and leaves a child that writes
// "forked" to P.OUT 150 ms after it ended; -5 writes a partial answer,
// makes it read-only and ends with status 3.
#include <stdio.h>
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
  wchar_t path[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  std::wstring problem(path, length);
  problem = problem.substr(problem.find_last_of(L"\\/") + 1);
  problem = problem.substr(0, problem.size() - 4);  // less ".exe"
  if (argc > 1 && std::wstring(argv[1]) == L"late") {
    Sleep(150);
    FILE* late = _wfopen((problem + L".OUT").c_str(), L"w");
    if (late) fputs("forked\n", late);
    if (late) fclose(late);
    return 0;
  }
  FILE* in = _wfopen((problem + L".INP").c_str(), L"r");
  if (!in) return 2;
  long long a = 0, b = 0;
  const int read = fscanf(in, "%lld %lld", &a, &b);
  fclose(in);
  if (read != 2) return 4;
  if (a == -3) {
    FILE* started = _wfopen(L"started", L"w");
    if (started) fclose(started);
    Sleep(INFINITE);
  }
  if (a == -4) {
    std::wstring line = L"\"" + std::wstring(path, length) + L"\" late";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child;
    if (!CreateProcessW(path, &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &child))
      return 6;
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    a = 0;
  }
  FILE* out = _wfopen((problem + L".OUT").c_str(), L"w");
  if (!out) return 5;
  if (a == -2) {
    fputs("partial\n", out);
    fflush(out);
    RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0,
                   nullptr);
  }
  if (a == -1 || a == -5) {
    fputs("partial\n", out);
    fclose(out);
    if (a == -5)
      SetFileAttributesW((problem + L".OUT").c_str(), FILE_ATTRIBUTE_READONLY);
    return 3;
  }
  fprintf(out, "%lld\n", a + b);
  fclose(out);
  return 0;
}
