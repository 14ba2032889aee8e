// A stand-in Python interpreter for the Windows tests, installed as py.exe
// or python.exe: appends its command line to the file named by
// FAKE_PYTHON_LOG, one line. Given -c with code that prints sys.version it
// prints a version line (FAKE_PYTHON_VERSION where that is set); given -c
// other code (the syntax check) it ends with 0, or with FAKE_PYTHON_FAIL set
// prints a syntax error and ends with 1. Else it plays the script, its last
// argument, NAME.PY, without reading it: it reads "a b" from NAME.INP in its
// current folder and writes a + b to NAME.OUT.
#include <stdio.h>
#include <windows.h>

#include <string>

#include "command_log.h"

int wmain(int argc, wchar_t** argv) {
  LogLine(L"FAKE_PYTHON_LOG", GetCommandLineW());
  for (int i = 1; i < argc; ++i) {
    if (std::wstring(argv[i]) != L"-c") continue;
    if (i + 1 < argc && std::wstring(argv[i + 1]).find(L"print(sys.version)") !=
                            std::wstring::npos) {
      wchar_t version[256];
      const DWORD length =
          GetEnvironmentVariableW(L"FAKE_PYTHON_VERSION", version, 256);
      if (length > 0 && length < 256)
        printf("%ls\n", version);
      else
        printf("3.11.2 (stand-in, for the Windows tests)\n");
      return 0;
    }
    if (GetEnvironmentVariableW(L"FAKE_PYTHON_FAIL", nullptr, 0) == 0) return 0;
    fprintf(stderr, "  File \"%ls\", line 1\nSyntaxError: invalid syntax\n",
            argv[argc - 1]);
    return 1;
  }
  if (argc < 2) return 2;
  std::wstring problem = argv[argc - 1];
  problem = problem.substr(problem.find_last_of(L"\\/") + 1);
  problem = problem.substr(0, problem.rfind(L'.'));
  FILE* in = _wfopen((problem + L".INP").c_str(), L"r");
  if (!in) return 3;
  long long a = 0, b = 0;
  const int read = fscanf(in, "%lld %lld", &a, &b);
  fclose(in);
  if (read != 2) return 4;
  FILE* out = _wfopen((problem + L".OUT").c_str(), L"w");
  if (!out) return 5;
  fprintf(out, "%lld\n", a + b);
  fclose(out);
  return 0;
}
