// A stand-in solution for the Windows tests: started as P.exe, it reads
// "a b" from P.INP and writes a + b to P.OUT (P is ANSWERGEN_PROBLEM where
// that is set, for a program named otherwise than its task). An a of -1 writes
// a partial answer and ends with status 3; -2 crashes (0xC0000005); -3 makes
// the file "started" and never ends; -4 answers b and leaves a child that
// writes "forked" to P.OUT 150 ms after it ended; -5 writes a partial answer,
// makes it read-only and ends with status 3; -6 prints "waiting for go" on
// standard output and makes the file "started", then once a file "go" is
// in its folder prints "got go", and once a file "end" is there answers b
// (each wait a minute at most); -7 prints b lines on standard output and b
// on standard error, each flushed, then one without a line end on each,
// and answers b; -8 spins and never ends. With FAKE_SOLUTION_OFF_AT set to a
// number, an a of that number writes a + b + 1, one off.
#include <stdio.h>
#include <wchar.h>
#include <windows.h>

#include <string>

namespace {

// Waits until the file is in the current folder, or a minute has passed.
void AwaitFile(const wchar_t* name) {
  for (int waited = 0;
       waited < 60000 && GetFileAttributesW(name) == INVALID_FILE_ATTRIBUTES;
       waited += 10)
    Sleep(10);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  wchar_t path[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  std::wstring problem(path, length);
  problem = problem.substr(problem.find_last_of(L"\\/") + 1);
  problem = problem.substr(0, problem.size() - 4);  // less ".exe"
  wchar_t task[MAX_PATH];
  const DWORD task_length =
      GetEnvironmentVariableW(L"ANSWERGEN_PROBLEM", task, MAX_PATH);
  if (task_length > 0 && task_length < MAX_PATH)
    problem.assign(task, task_length);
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
  if (a == -8) {
    volatile unsigned spin = 0;
    for (;;) spin = spin + 1;
  }
  if (a == -6) {
    printf("waiting for go\n");
    fflush(stdout);
    FILE* started = _wfopen(L"started", L"w");
    if (started) fclose(started);
    AwaitFile(L"go");
    printf("got go\n");
    fflush(stdout);
    AwaitFile(L"end");
    a = 0;
  }
  if (a == -7) {
    for (long long line = 1; line <= b; ++line) {
      printf("line %lld of %lld\n", line, b);
      fflush(stdout);
      fprintf(stderr, "note %lld of %lld\n", line, b);
      fflush(stderr);
    }
    printf("no line end %lld", b);
    fprintf(stderr, "no line end %lld", b);
    a = 0;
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
  wchar_t off[32];
  const DWORD off_length =
      GetEnvironmentVariableW(L"FAKE_SOLUTION_OFF_AT", off, 32);
  if (off_length > 0 && off_length < 32 && wcstoll(off, nullptr, 10) == a) ++b;
  fprintf(out, "%lld\n", a + b);
  fclose(out);
  return 0;
}
