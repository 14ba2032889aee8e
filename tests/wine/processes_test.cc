// The processes of a run on Windows where the system gives a program no job
// object (Windows 7 inside another program's job): one line says that what
// it starts may outlive it, once a run, and the run goes on. Each call is
// made to fail in turn. And a start that fails with ERROR_INTERNAL_ERROR,
// as wine's does now and then, is tried again. And the console's events,
// which wine does not send when its terminal closes: closing the window
// stops the run and waits, bounded, for its clean-up. Run in an empty
// folder; ends with 1 on a failure.
#include <stdio.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

// What the handler of a console event asked, by fake calls.
std::vector<std::string> g_asked;
DWORD g_run_end = WAIT_OBJECT_0;  // what a wait for the run's end gives

void FakeStop(StopRequest request) {
  const char* names[] = {"none", "interrupt", "terminate", "hang-up", "quit"};
  g_asked.push_back(std::string("stop ") + names[static_cast<int>(request)]);
}

// A wait long enough for the clean-up, within the 5 s Windows gives.
DWORD FakeWait(DWORD milliseconds) {
  g_asked.push_back(milliseconds >= 1000 && milliseconds < 5000
                        ? "wait"
                        : "wait " + std::to_string(milliseconds) + " ms");
  return g_run_end;
}

int ConsoleEventsStopTheRun() {
  int failures = 0;
  using Asked = std::vector<std::string>;
  const struct {
    DWORD event;
    const char* name;
    BOOL handled;
    Asked asked;
  } cases[] = {
      {CTRL_C_EVENT, "Ctrl+C", TRUE, {"stop interrupt"}},
      {CTRL_BREAK_EVENT, "Ctrl+Break", TRUE, {"stop interrupt"}},
      {CTRL_CLOSE_EVENT, "close", TRUE, {"stop hang-up", "wait"}},
      {CTRL_LOGOFF_EVENT, "logoff", TRUE, {"stop terminate", "wait"}},
      {CTRL_SHUTDOWN_EVENT, "shutdown", TRUE, {"stop terminate", "wait"}},
      {7, "unknown", FALSE, {}},
  };
  // The handler returns after its one wait whether the run ended or not.
  for (const DWORD run_end : {DWORD{WAIT_OBJECT_0}, DWORD{WAIT_TIMEOUT}}) {
    g_run_end = run_end;
    for (const auto& c : cases) {
      g_asked.clear();
      const BOOL handled = HandleConsoleEvent(c.event, {FakeStop, FakeWait});
      if (handled != c.handled || g_asked != c.asked) {
        std::string asked;
        for (const std::string& one : g_asked) asked += " [" + one + "]";
        printf("FAIL [%s]: handled %d, asked%s\n", c.name, handled,
               asked.c_str());
        ++failures;
      }
    }
  }
  return failures;
}

// With the real calls: the run is woken by a hang-up, and the handler's
// wait ends with the run's processes.
DWORD g_waited = 0;
DWORD RecordedWait(DWORD milliseconds) {
  g_waited = RunControlCalls().wait_for_run_end(milliseconds);
  return g_waited;
}

DWORD WINAPI CloseTheConsole(void*) {
  ControlCalls calls = RunControlCalls();
  calls.wait_for_run_end = RecordedWait;
  HandleConsoleEvent(CTRL_CLOSE_EVENT, calls);
  return 0;
}

int ClosedConsoleWaitsForTheRunsEnd() {
  int failures = 0;
  HANDLE handler = nullptr;
  {
    Win32Processes processes;
    handler = CreateThread(nullptr, 0, CloseTheConsole, nullptr, 0, nullptr);
    processes.Wait(processes.Now() + 60);
    if (processes.StopRequested() != StopRequest::kHangUp) {
      printf("FAIL [close]: the run was not stopped by a hang-up\n");
      ++failures;
    }
  }
  WaitForSingleObject(handler, INFINITE);
  CloseHandle(handler);
  if (g_waited != WAIT_OBJECT_0) {
    printf("FAIL [close]: the handler's wait ended with %lu, not the run\n",
           g_waited);
    ++failures;
  }
  return failures;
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
  int failures = ConsoleEventsStopTheRun() + ClosedConsoleWaitsForTheRunsEnd();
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
  if (failures == 0)
    printf(
        "ok: a run without job objects goes on; a closed console stops it\n");
  return failures == 0 ? 0 : 1;
}
