// A stand-in solution for the Windows tests: started as P.exe, it reads
// "a b" from P.INP and writes a + b to P.OUT. An a of -1 writes a partial
// answer and ends with status 3; -2 crashes (0xC0000005); -3 never ends.
#include <stdio.h>
#include <windows.h>

#include <string>

int wmain() {
  wchar_t path[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  std::wstring problem(path, length);
  problem = problem.substr(problem.find_last_of(L"\\/") + 1);
  problem = problem.substr(0, problem.size() - 4);  // less ".exe"
  FILE* in = _wfopen((problem + L".INP").c_str(), L"r");
  if (!in) return 2;
  long long a = 0, b = 0;
  const int read = fscanf(in, "%lld %lld", &a, &b);
  fclose(in);
  if (read != 2) return 4;
  if (a == -3) Sleep(INFINITE);
  FILE* out = _wfopen((problem + L".OUT").c_str(), L"w");
  if (!out) return 5;
  if (a == -2) {
    fputs("partial\n", out);
    fflush(out);
    RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0,
                   nullptr);
  }
  if (a == -1) {
    fputs("partial\n", out);
    fclose(out);
    return 3;
  }
  fprintf(out, "%lld\n", a + b);
  fclose(out);
  return 0;
}
