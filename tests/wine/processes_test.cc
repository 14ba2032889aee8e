// The processes of a run on Windows where the system gives a program no job
// object (Windows 7 inside another program's job): one line says that what
// it starts may outlive it, once a run, and the run goes on. Each call is
// made to fail in turn. And a start that fails with ERROR_INTERNAL_ERROR,
// as wine's does now and then, is tried again. Run in an empty folder; ends
// with 1 on a failure.
#include <stdio.h>

#include <fstream>
#include <sstream>
#include <string>

#include "subprocess-win32.h"

namespace {

std::string ReadText(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + 1))
    ++count;
  return count;
}

}  // namespace

// Fails the first start of each two with ERROR_INTERNAL_ERROR.
BOOL WINAPI StartOnSecondTry(LPCWSTR file, LPWSTR line,
                             LPSECURITY_ATTRIBUTES process,
                             LPSECURITY_ATTRIBUTES thread, BOOL inherit,
                             DWORD flags, LPVOID environment, LPCWSTR folder,
                             LPSTARTUPINFOW startup,
                             LPPROCESS_INFORMATION started) {
  static int tries = 0;
  if (++tries % 2 == 1) {
    SetLastError(ERROR_INTERNAL_ERROR);
    return FALSE;
  }
  return CreateProcessW(file, line, process, thread, inherit, flags,
                        environment, folder, startup, started);
}

int wmain() {
  int failures = 0;
  {
    Win32Calls calls;
    calls.create_process = StartOnSecondTry;
    Win32Processes processes(calls);
    const std::unique_ptr<SubprocessSet> programs = NewSubprocessSet(processes);
    Command command;
    command.text = "exit 5";
    const int status = RunToEnd(*programs, command).status;
    if (status != 5) {
      printf("FAIL [ERROR_INTERNAL_ERROR]: status %d, not 5\n", status);
      ++failures;
    }
  }
  const struct {
    const char* call;
    Win32Calls calls;
  } cases[] = {
      {"CreateJobObjectW",
       {CreateProcessW,
        [](LPSECURITY_ATTRIBUTES, LPCWSTR) -> HANDLE {
          SetLastError(ERROR_ACCESS_DENIED);
          return nullptr;
        },
        SetInformationJobObject, AssignProcessToJobObject}},
      {"SetInformationJobObject",
       {CreateProcessW, CreateJobObjectW,
        [](HANDLE, JOBOBJECTINFOCLASS, LPVOID, DWORD) -> BOOL {
          SetLastError(ERROR_INVALID_PARAMETER);
          return FALSE;
        },
        AssignProcessToJobObject}},
      {"AssignProcessToJobObject",
       {CreateProcessW, CreateJobObjectW, SetInformationJobObject,
        [](HANDLE, HANDLE) -> BOOL {
          SetLastError(ERROR_ACCESS_DENIED);
          return FALSE;
        }}},
  };
  for (const auto& c : cases) {
    DeleteFileW(L"err.txt");
    Win32Processes processes(c.calls);
    const std::unique_ptr<SubprocessSet> programs = NewSubprocessSet(processes);
    Command command;
    command.text = "exit 7";
    command.streams = {"out.txt", "err.txt"};
    const int first = RunToEnd(*programs, command).status;
    const int second = RunToEnd(*programs, command).status;
    const std::string error = ReadText("err.txt");
    if (first != 7 || second != 7) {
      printf("FAIL [%s]: statuses %d and %d, not 7\n", c.call, first, second);
      ++failures;
    }
    if (Count(error, "may outlive it") != 1) {
      printf("FAIL [%s]: not one line that says so: %s\n", c.call,
             error.c_str());
      ++failures;
    }
  }
  DeleteFileW(L"out.txt");
  DeleteFileW(L"err.txt");
  if (failures == 0) printf("ok: a run without job objects goes on\n");
  return failures == 0 ? 0 : 1;
}
